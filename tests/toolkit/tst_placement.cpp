/*
 * Checks window placement at two levels: fitFrame as plain rectangle arithmetic over a table of
 * cases, then FramePlacement on a real widget that is placed, shown and resized in that order. The
 * widget test compares the centre of the outer frame, so title bar and borders count too.
 */
#include "toolkit/placement.h"

#include <QTest>
#include <QWidget>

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
        // Both edges overrun, so x becomes 800 - 761 = 39 and y becomes 600 - 428 = 172; the size
        // stays.
        QTest::newRow("main window at 2x") << QRect(252, 174, 761, 428) << half << QRect(39, 172, 761, 428);
        // Each axis is judged alone: 397 + 482 = 879 passes 800, but 220 + 374 = 594 fits, so y
        // stays.
        QTest::newRow("economy at 2x") << QRect(397, 220, 482, 374) << half << QRect(318, 220, 482, 374);
        QTest::newRow("BRO step 2 at 2x") << QRect(340, 144, 607, 341) << half << QRect(193, 144, 607, 341);
        QTest::newRow("containers step 2 at 2x") << QRect(396, 225, 486, 410) << half << QRect(314, 190, 486, 410);
        QTest::newRow("panel on the left and top")
            << QRect(10, 5, 300, 200) << QRect(48, 32, 1552, 1168) << QRect(48, 32, 300, 200);
        QTest::newRow("larger than the area: shrunk to it")
            << QRect(252, 174, 761, 428) << QRect(0, 0, 640, 400) << QRect(0, 0, 640, 400);
        // The area need not start at zero: the right edge, 1700 + 761 = 2461, is within 1600 +
        // 1024 = 2624.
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

    // A message box lays itself out again once it is shown, after it was
    // centred: the centre must follow its final size, not the first one.
    void aMovedOnlyWindowIsCentredAgainAfterItsSizeChanges()
    {
        QWidget box;
        box.resize(200, 80);
        const QPoint centre(800, 600);
        FramePlacement placement(&box, [&](const QMargins &margins) {
            // Reads the size at each call, so a later call centres the box as it is then.
            QRect frame(QPoint(), box.size().grownBy(margins));
            frame.moveCenter(centre);
            return frame;
        }, false);
        placement.place();
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QCOMPARE(box.frameGeometry().center(), centre);
        box.resize(240, 100);
        // Retries while events run, since the move may follow only after resize() has returned.
        QTRY_COMPARE(box.frameGeometry().center(), centre);
        // Centring again must not bring back the earlier size.
        QCOMPARE(box.size(), QSize(240, 100));
    }
};

QTEST_MAIN(TestPlacement)
#include "tst_placement.moc"
