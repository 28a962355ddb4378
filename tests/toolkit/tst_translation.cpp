// Qt's own texts follow the user's language: the log's right-click menu is
// Czech for a Czech user and stays English for an English one.
#include "testsupport.h"
#include "platform.h"
#include "toolkit/application.h"
#include "toolkit/form.h"
#include "toolkit/memo.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTest>
#include <memory>

using namespace kel;

namespace {

// The user's setting as a Czech planner has it, before Qt first reads it.
const bool czechUser = [] {
    test::setUserLocaleAtStart(QStringLiteral("cs_CZ.UTF-8"));
    return true;
}();

} // namespace

class TestTranslation : public QObject {
    Q_OBJECT
    std::unique_ptr<TForm> window;
    TMemo *memo = nullptr;

    // The entries of the menu a right click on the log opens.
    QStringList menuEntries()
    {
        QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(10, 10), memo->mapToGlobal(QPoint(10, 10)));
        QApplication::sendEvent(memo->viewport(), &click);
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return {QStringLiteral("<no menu>")};
        QStringList out;
        for (QAction *a : menu->actions())
            if (!a->isSeparator())
                out << a->text().section(u'\t', 0, 0).remove(u'&');
        menu->close();
        return out;
    }

private slots:
    void init()
    {
        window = std::make_unique<TForm>(QStringLiteral("log"), 10, 10, 400, 300);
        memo = new TMemo(window.get(), 8, 8, 321, 161);
        window->Show();
    }
    void cleanup() { window.reset(); }

    void czechUserGetsCzech()
    {
        QCOMPARE(QLocale::system().name(), QStringLiteral("cs_CZ"));
        QVERIFY(TApplication::loadQtTranslation(QLocale::system()));
        const QStringList entries = menuEntries();
        QVERIFY2(entries.contains(QStringLiteral("Zpět")) && entries.contains(QStringLiteral("Kopírovat")) &&
                     entries.contains(QStringLiteral("Vložit")),
                 qPrintable(entries.join(u'|')));
    }

    void englishUserKeepsEnglish()
    {
        TApplication::loadQtTranslation(QLocale(QLocale::English, QLocale::UnitedStates));
        const QStringList entries = menuEntries();
        QVERIFY2(entries.contains(QStringLiteral("Undo")) && entries.contains(QStringLiteral("Copy")) &&
                     entries.contains(QStringLiteral("Paste")),
                 qPrintable(entries.join(u'|')));
    }
};

QTEST_MAIN(TestTranslation)
#include "tst_translation.moc"
