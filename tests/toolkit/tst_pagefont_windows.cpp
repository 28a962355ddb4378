#include "pdftext.h"
#include "shell/resultspages.h"

#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QTemporaryDir>
#include <QTest>

using namespace kel;

// The PDF as Windows' own font engine makes it: there a family whose
// regular and bold faces share one unique name (Liberation Sans, which the
// tests' Wine has from the host) came out bold on every line. The body
// lines must be set in a regular face, the title in a bold one.
class TestPageFont : public QObject {
    Q_OBJECT

private slots:
    void bodyLinesUseARegularFace()
    {
        if (!test::pdfToolsReady())
            return;
        if (!QFontDatabase::hasFamily(QStringLiteral("Liberation Sans")))
            qInfo("Liberation Sans is not installed: the PDF is checked without the family that merged its faces");
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("výsledky.pdf"));
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(resultsPdf(ResultsPages::of(
                {QStringLiteral("Horní Ves: Množství BRO je: 20 tun."), QStringLiteral("Horní Ves: Počet nádob: 12")},
                {QStringLiteral("Horní Ves")}, QDateTime(QDate(2026, 12, 24), QTime(9, 30)))));
        }
        QStringList regular;
        QStringList bold;
        for (const QString &row : test::pdfFonts(path)) {
            // "ABCDEF+Family-Style": the subset tag goes, the face stays.
            const QString face = row.section(u' ', 0, 0).section(u'+', -1);
            (face.contains(QStringLiteral("Bold"), Qt::CaseInsensitive) ? bold : regular) << face;
        }
        QVERIFY2(!regular.isEmpty(), qPrintable(QStringLiteral("only bold faces: ") + bold.join(u' ')));
        QVERIFY2(!bold.isEmpty(), qPrintable(QStringLiteral("no bold face for the title: ") + regular.join(u' ')));
        QVERIFY(test::pdfPages(path).value(0).contains(QStringLiteral("Horní Ves: Množství BRO je: 20 tun.")));
    }
};

int main(int argc, char **argv)
{
    // The windows platform, not the offscreen one of the other tests: its
    // font engine is the one that names the faces in the PDF. Under Wine's
    // null display driver it needs no screen either.
    qputenv("QT_QPA_PLATFORM", "windows");
    QApplication app(argc, argv);
    TestPageFont test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_pagefont_windows.moc"
