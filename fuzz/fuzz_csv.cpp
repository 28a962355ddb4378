// The CSV reader on any bytes: it either hands out records or refuses the
// file with an InputError, nothing else (no crash, no other exception, no
// hang). Row numbers grow and start at the header's 1, progress stays
// within the file, and a table it read comes back the same through the
// writer's quoting: what the window saves, it must read again as it was.
// The round trip is checked only where the separator cannot change on the
// way: the reader takes the one the header line has most of, quotes
// included, so a header field holding a separator or a line break is left
// out.

#include "batch/io/csvinput.h"
#include "batch/io/csvwriter.h"
#include "fuzz_files.h"

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <cstddef>
#include <cstdint>

namespace {

using kel::batch::CsvEncoding;
using kel::batch::CsvSource;

struct Table {
    QList<QStringList> records;
    QChar separator;
    CsvEncoding encoding = CsvEncoding::Utf8;
};

Table readAll(const QString &path, const QString &what)
{
    Table table;
    CsvSource source(path);
    table.separator = source.separator();
    table.encoding = source.encoding();
    if (table.separator != u';' && table.separator != u',' && table.separator != u'\t')
        kel::fuzz::finding("a separator the reader never picks", what, QString(table.separator));
    QStringList record;
    qint64 number = 0, last = 0;
    while (source.next(record, number)) {
        if (table.records.isEmpty() ? number != 1 : number <= last)
            kel::fuzz::finding("row numbers do not grow from 1", what,
                               QStringLiteral("%1 after %2").arg(number).arg(last));
        last = number;
        kel::fuzz::checkProgress(source.progress(), what);
        table.records << record;
        record.clear();
    }
    kel::fuzz::checkProgress(source.progress(), what);
    return table;
}

// Records as their fields' UTF-16 code units, for a report.
QString shown(const Table &table)
{
    QStringList out;
    for (const QStringList &record : table.records) {
        QStringList fields;
        for (const QString &field : record) {
            QString units;
            for (QChar c : field)
                units += c.unicode() >= 0x20 && c.unicode() < 0x7F ? QString(c) : QStringLiteral("<%1>").arg(c.unicode(), 4, 16, QChar(u'0'));
            fields << u'[' + units + u']';
        }
        out << fields.join(u' ');
    }
    return QStringLiteral("separator <%1> ").arg(table.separator.unicode(), 2, 16, QChar(u'0')) + out.join(QStringLiteral(" / "));
}

bool separatorKept(const Table &table)
{
    if (table.records.isEmpty())
        return false;
    for (const QString &field : table.records.first())
        for (QChar c : field)
            if (c == u';' || c == u',' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'"')
                return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString path = kel::fuzz::inputFile(data, size, QStringLiteral("input.csv"));
    const QString what = QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)).toHex());
    Table table;
    if (!kel::fuzz::readsWithoutInputError([&] { table = readAll(path, what); }) || !separatorKept(table))
        return 0;

    // Written back as UTF-8 (every text read holds only characters it has)
    // with the separator found.
    const QStringList header = table.records.first();
    const QByteArray written = kel::batch::csvTable(
        header, table.records.size() - 1, [&](qsizetype i) -> const QStringList & { return table.records[i + 1]; },
        table.separator, CsvEncoding::Utf8);
    const QString back = kel::fuzz::inputFile(reinterpret_cast<const std::uint8_t *>(written.constData()),
                                              std::size_t(written.size()), QStringLiteral("back.csv"));
    Table again;
    if (!kel::fuzz::readsWithoutInputError([&] { again = readAll(back, what); }))
        kel::fuzz::finding("the written table is refused", what, QString::fromUtf8(written));
    if (again.separator != table.separator || again.records != table.records)
        kel::fuzz::finding("the written table reads back otherwise", what,
                           QStringLiteral("written (hex): ") + QString::fromLatin1(written.toHex())
                               + QStringLiteral("\n  read: ") + shown(table) + QStringLiteral("\n  read back: ")
                               + shown(again));
    return 0;
}
