// The zip reader on any bytes: it reads entries or refuses the file with an
// InputError (no zip, a damaged entry, an entry inflating past the limit),
// nothing else. An entry comes out the same pushed (read), pulled (open,
// readSome, close) and whole (readAll), and never beyond the limit. The
// limit is small here so that a zip bomb of a few kilobytes reaches it.

#include "batch/io/zip.h"
#include "fuzz_files.h"

#include <QByteArray>
#include <QStringList>
#include <cstddef>
#include <cstdint>

namespace {

constexpr qint64 entryLimit = qint64(1) << 20;

// The names an XLSX reader asks for, and a few that the dictionary and the
// seeds hold.
const QStringList &names()
{
    static const QStringList all = {
        QStringLiteral("xl/workbook.xml"),       QStringLiteral("xl/_rels/workbook.xml.rels"),
        QStringLiteral("xl/sharedStrings.xml"),  QStringLiteral("xl/worksheets/sheet1.xml"),
        QStringLiteral("xl/worksheets/sheet2.xml"), QStringLiteral("[Content_Types].xml"),
        QStringLiteral("a"),                     QStringLiteral(""),
    };
    return all;
}

void readEntry(kel::batch::ZipReader &zip, const QString &name, const QString &what)
{
    if (!zip.has(name))
        return;
    QByteArray pushed;
    zip.read(name, [&](QByteArrayView piece) {
        pushed += piece;
        return true;
    });
    if (pushed.size() > entryLimit)
        kel::fuzz::finding("an entry beyond the limit", what, name);

    QByteArray pulled;
    zip.open(name);
    for (QByteArray piece = zip.readSome(); !piece.isEmpty(); piece = zip.readSome()) {
        pulled += piece;
        if (zip.entryProgress() != pulled.size())
            kel::fuzz::finding("progress is not what was inflated", what, name);
        if (pulled.size() > entryLimit)
            kel::fuzz::finding("an entry beyond the limit, pulled", what, name);
    }
    zip.close();

    const QByteArray whole = zip.readAll(name);
    if (pulled != pushed || whole != pushed)
        kel::fuzz::finding("an entry differs by the way it is read", what,
                           QStringLiteral("%1: %2, %3, %4 bytes").arg(name).arg(pushed.size()).arg(pulled.size()).arg(whole.size()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString path = kel::fuzz::inputFile(data, size, QStringLiteral("input.zip"));
    const QString what = QStringLiteral("zip of %1 bytes").arg(size);
    // Each name by a fresh reader, so that one damaged entry does not hide
    // the others.
    for (const QString &name : names())
        kel::fuzz::readsWithoutInputError([&] {
            kel::batch::ZipReader zip(path, entryLimit);
            readEntry(zip, name, what);
        });
    // And all of them by one reader, as the workbook reader goes.
    kel::fuzz::readsWithoutInputError([&] {
        kel::batch::ZipReader zip(path, entryLimit);
        for (const QString &name : names())
            readEntry(zip, name, what);
    });
    return 0;
}
