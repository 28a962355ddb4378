#include "testsupport.h"
#include "common/win1250.h"

#include <QTest>
#include <cerrno>
#include <iconv.h>

using namespace kel;

class TestWin1250 : public QObject {
    Q_OBJECT

private slots:
    // The built-in table must agree with the system's converter on every
    // character of the code page.
    void tableAgreesWithTheSystemConverter()
    {
        iconv_t cd = iconv_open("WINDOWS-1250", "UTF-8");
        if (cd == iconv_t(-1))
            QSKIP("no WINDOWS-1250 converter on this system");
        for (char32_t cp = 1; cp < 0x2200; ++cp) {
            if (cp >= 0xD800 && cp < 0xE000)
                continue;
            QByteArray utf8 = QString::fromUcs4(&cp, 1).toUtf8();
            char out[8];
            char *in = utf8.data();
            size_t inLeft = utf8.size();
            char *o = out;
            size_t outLeft = sizeof out;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            const bool systemFits = iconv(cd, &in, &inLeft, &o, &outLeft) != size_t(-1);
            QVERIFY2(systemFits == fitsWindows1250(cp), qPrintable(QString::number(cp, 16)));
            if (systemFits)
                QCOMPARE(toWindows1250(QString::fromUcs4(&cp, 1)), QByteArray(out, 1));
        }
        iconv_close(cd);
    }

    void encodesCzechLettersAsSingleBytes()
    {
        QCOMPARE(toWindows1250(QStringLiteral("žčťůŽ€\r\n")), QByteArray("\x9E\xE8\x9D\xF9\x8E\x80\r\n"));
        QCOMPARE(keepWindows1250(QStringLiteral("añ\U0001F600")), QStringLiteral("a??"));
    }
};

QTEST_GUILESS_MAIN(TestWin1250)
#include "tst_win1250.moc"
