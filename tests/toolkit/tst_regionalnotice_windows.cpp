#include "platform.h"
#include "common/numbers.h"
#include "toolkit/application.h"

#include <QTest>

#include <windows.h>

using namespace kel;

namespace {

// What the control panel does once the user has changed the regional
// settings: tells every top-level window, "intl" naming what changed.
void announce(const wchar_t *what)
{
    DWORD_PTR result = 0;
    SendMessageTimeoutW(HWND_BROADCAST, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(what), SMTO_ABORTIFHUNG, 5000,
                        &result);
}

} // namespace

// Windows announces a change of the regional settings to the windows, not
// as Qt's locale change: the program reads the separator again on the
// system's own notice, and only on that one.
class TestRegionalNotice : public QObject {
    Q_OBJECT

private slots:
    void noticeRereadsTheSeparator_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QChar>("separator");
        QTest::addColumn<QString>("shown");
        QTest::newRow("point to comma") << QStringLiteral("en_US") << QStringLiteral("cs_CZ") << QChar(u',') << QStringLiteral("12,5");
        QTest::newRow("comma to point") << QStringLiteral("cs_CZ") << QStringLiteral("en_US") << QChar(u'.') << QStringLiteral("12.5");
    }

    void noticeRereadsTheSeparator()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(QChar, separator);
        QFETCH(QString, shown);
        const test::LocaleSettings first(before, QString(), QString());
        announce(L"intl");
        const QChar old = decimalSeparator();
        QVERIFY(old != separator);

        const test::LocaleSettings second(after, QString(), QString());
        // Another notice (here: of the environment) is not one of the
        // regional settings.
        announce(L"Environment");
        QCOMPARE(decimalSeparator(), old);
        announce(L"intl");
        QCOMPARE(decimalSeparator(), separator);
        QCOMPARE(floatToStr(12.5L), shown);
    }
};

int main(int argc, char **argv)
{
    TApplication app(argc, argv);
    TestRegionalNotice test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_regionalnotice_windows.moc"
