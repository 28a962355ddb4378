#pragma once

// Reading a PDF back as a person would read it, through poppler's tools
// (Debian's poppler-utils, installed by scripts/deps.sh).

#include "platform.h"

#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTest>

namespace kel::test {

// Whether the tools can be started here. A missing tool fails the test
// where the set-up installs the tools, and skips it elsewhere; a test that
// reads a PDF back begins with `if (!test::pdfToolsReady()) return;`.
inline bool pdfToolsReady()
{
    for (const char *tool : {"pdftotext", "pdfinfo", "pdffonts"}) {
        if (!QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            continue;
        const QByteArray name(tool);
        if (pdfToolsExpected())
            QTest::qFail(QByteArray(name + " is missing (bash scripts/deps.sh)").constData(), __FILE__, __LINE__);
        else
            QTest::qSkip(QByteArray(name + " is not on this system: the PDF is not read back").constData(), __FILE__,
                         __LINE__);
        return false;
    }
    return true;
}

// The standard output of a poppler tool, or a test failure when it is
// missing or fails.
inline QString popplerOutput(const QString &tool, const QStringList &arguments)
{
    QProcess process;
    process.start(tool, arguments);
    if (!process.waitForStarted(10000)) {
        QTest::qFail(qPrintable(tool + QStringLiteral(" is missing (bash scripts/deps.sh)")), __FILE__, __LINE__);
        return {};
    }
    process.waitForFinished(30000);
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        QTest::qFail(qPrintable(tool + QStringLiteral(" failed: ") + QString::fromUtf8(process.readAllStandardError())),
                     __FILE__, __LINE__);
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The text of each page, as `pdftotext -layout` lays it out.
inline QStringList pdfPages(const QString &path)
{
    QStringList pages = popplerOutput(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")})
                            .split(u'\f');
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast(); // the form feed after the last page
    return pages;
}

// One field of `pdfinfo`, e.g. "Pages" or "Page size".
inline QString pdfInfo(const QString &path, const QString &field)
{
    const QStringList lines = popplerOutput(QStringLiteral("pdfinfo"), {path}).split(u'\n');
    for (const QString &line : lines)
        if (line.startsWith(field + u':'))
            return line.mid(field.size() + 1).trimmed();
    return {};
}

// The rows of `pdffonts` below its heading: one font each.
inline QStringList pdfFonts(const QString &path)
{
    QStringList rows = popplerOutput(QStringLiteral("pdffonts"), {path}).split(u'\n', Qt::SkipEmptyParts);
    return rows.mid(2);
}

} // namespace kel::test
