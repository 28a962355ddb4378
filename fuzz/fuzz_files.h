#pragma once

// Shared by the fuzz targets of the table readers: they open files by name,
// so each input goes to a file of its own temporary folder first. The
// folder lives under TMPDIR (or /tmp), which is all a fuzz run may write.

#include "batch/engine/inputerror.h"
#include "fuzz_support.h"

#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>

namespace kel::fuzz {

// The input written to a file named name in the run's folder; the same
// file is written again for every input, so a long run leaves one file.
inline QString inputFile(const std::uint8_t *data, std::size_t size, const QString &name)
{
    static QTemporaryDir dir;
    if (!dir.isValid())
        finding("no temporary folder", dir.path());
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write(reinterpret_cast<const char *>(data), qint64(size)) != qint64(size))
        finding("the input cannot be written", path, file.errorString());
    return path;
}

// Runs f; false when it stopped with an InputError, the readers' one way to
// refuse a file. Any other exception escapes and ends the run as a finding.
template <typename F>
bool readsWithoutInputError(F &&f)
{
    try {
        f();
        return true;
    } catch (const batch::InputError &) {
        return false;
    }
}

// A reader's report of where it is must stay within the file.
inline void checkProgress(double fraction, const QString &what)
{
    if (!(fraction >= 0.0 && fraction <= 1.0))
        finding("progress outside 0 to 1", what, QString::number(fraction));
}

} // namespace kel::fuzz
