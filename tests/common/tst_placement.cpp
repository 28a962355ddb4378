/*
 * Checks fitFrame() from a table: a row gives a designed window frame, the available screen area
 * and the frame expected back. The data function fills the table, and the test function of the
 * same name runs once per row. The rows cover frames that fit, frames that stick out of the area,
 * and one that is larger than the area.
 */
#include "common/placement.h"

#include <QTest>

using namespace kel;

class TestPlacement : public QObject {
    Q_OBJECT

private slots:
    // Outer frames against available screen areas; the 800 x 600 area is a
    // 1600 x 1200 screen at twice the scale.
    void windowsStayOnTheScreen_data()
    {
        QTest::addColumn<QRect>("designed");
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QRect>("placed");
        const QRect big(0, 0, 1600, 1200);
        const QRect half(0, 0, 800, 600);
        QTest::newRow("fits: designed place") << QRect(252, 174, 761, 428) << big << QRect(252, 174, 761, 428);
        // Moved, not shrunk: 252 + 761 = 1013 passes the right edge at 800, so x becomes 800 - 761
        // = 39; 174 + 428 = 602 passes the bottom, so y becomes 600 - 428 = 172.
        QTest::newRow("main window at 2x") << QRect(252, 174, 761, 428) << half << QRect(39, 172, 761, 428);
        QTest::newRow("economy at 2x") << QRect(397, 220, 482, 374) << half << QRect(318, 220, 482, 374);
        QTest::newRow("BRO step 2 at 2x") << QRect(340, 144, 607, 341) << half << QRect(193, 144, 607, 341);
        QTest::newRow("containers step 2 at 2x") << QRect(396, 225, 486, 410) << half << QRect(314, 190, 486, 410);
        QTest::newRow("panel on the left and top")
            << QRect(10, 5, 300, 200) << QRect(48, 32, 1552, 1168) << QRect(48, 32, 300, 200);
        QTest::newRow("larger than the area: shrunk to it")
            << QRect(252, 174, 761, 428) << QRect(0, 0, 640, 400) << QRect(0, 0, 640, 400);
        QTest::newRow("second screen to the right")
            << QRect(1700, 174, 761, 428) << QRect(1600, 0, 1024, 768) << QRect(1700, 174, 761, 428);
    }
    void windowsStayOnTheScreen()
    {
        QFETCH(QRect, designed);
        QFETCH(QRect, available);
        QFETCH(QRect, placed);
        QCOMPARE(fitFrame(designed, available), placed);
    }
};

QTEST_GUILESS_MAIN(TestPlacement)
#include "tst_placement.moc"
