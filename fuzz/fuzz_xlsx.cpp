// The workbook reader on any bytes: it hands out the rows of a sheet or
// refuses the file with an InputError, nothing else, under both decimal
// conventions. (Row numbers are the file's own "r" attributes, whatever
// they say, so they are not checked.) Entries may inflate to 1 MiB here, so
// a zip bomb of a few kilobytes meets the limit instead of the memory
// limit.

#include "batch/io/xlsxinput.h"
#include "fuzz_files.h"

#include <QStringList>
#include <cstddef>
#include <cstdint>

namespace {

using kel::batch::Convention;

void readAll(const QString &path, Convention convention, const QString &what)
{
    kel::batch::XlsxSource source(path, convention, qint64(1) << 20);
    if (source.convention() != convention)
        kel::fuzz::finding("the convention given is not kept", what);
    QStringList record;
    qint64 number = 0;
    while (source.next(record, number))
        record.clear();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString path = kel::fuzz::inputFile(data, size, QStringLiteral("input.xlsx"));
    const QString what = QStringLiteral("workbook of %1 bytes").arg(size);
    for (Convention c : {Convention::DecimalComma, Convention::DecimalPoint})
        kel::fuzz::readsWithoutInputError([&] { readAll(path, c, what); });
    return 0;
}
