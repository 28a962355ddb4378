/*
 * Checks the Windows-1250 encoder against the system's converter, one code point at a time, and
 * then against fixed strings, which still run where the system has no such converter.
 */
#include "modelsupport.h"
#include "platform.h"
#include "common/win1250.h"

#include <QTest>

using namespace kel;

class TestWin1250 : public QObject {
    Q_OBJECT

private slots:
    // The built-in table must agree with the system's converter on every
    // character of the code page.
    void tableAgreesWithTheSystemConverter()
    {
        for (char32_t cp = 1; cp < 0x2200; ++cp) {
            // Surrogates are not characters on their own, so neither side is asked about them.
            if (cp >= 0xD800 && cp < 0xE000)
                continue;
            QByteArray out;
            const test::SystemEncoding system = test::systemWindows1250(cp, out);
            if (system == test::SystemEncoding::NoConverter)
                QSKIP("no WINDOWS-1250 converter on this system");
            const bool systemFits = system == test::SystemEncoding::Encoded;
            QVERIFY2(systemFits == fitsWindows1250(cp), qPrintable(QString::number(cp, 16)));
            if (systemFits)
                QCOMPARE(toWindows1250(QString::fromUcs4(&cp, 1)), out.left(1));
        }
    }

    void encodesCzechLettersAsSingleBytes()
    {
        QCOMPARE(toWindows1250(QStringLiteral("žčťůŽ€\r\n")), QByteArray("\x9E\xE8\x9D\xF9\x8E\x80\r\n"));
        // ñ is not in the code page; the emoji is two UTF-16 units but must give one question
        // mark, not two.
        QCOMPARE(keepWindows1250(QStringLiteral("añ\U0001F600")), QStringLiteral("a??"));
    }
};

QTEST_GUILESS_MAIN(TestWin1250)
#include "tst_win1250.moc"
