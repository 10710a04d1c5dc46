// The real program in a real window on an X server: what a user sees and does.
#include "tests/support/real_window.h"

#include <QtTest>

class RealWindowTest : public QObject {
    Q_OBJECT

private slots:
    void startsCentredWithItsWindowAndEndsWithCodeZero()
    {
        RealWindow program;
        QVERIFY2(program.started(), "the main window did not appear");
        QCOMPARE(program.title(), QStringLiteral("Orlavo"));
        const QRect geometry = program.geometry();
        QCOMPARE(geometry.size(), QSize(546, 397));
        const QSize screen = QGuiApplication::primaryScreen()->size();
        QCOMPARE(geometry.topLeft(), QPoint((screen.width() - 546) / 2, (screen.height() - 397) / 2));

        // The previous and next glyphs: black triangles in the middle of their buttons.
        const QImage shot = program.grabScreen().copy(geometry);
        auto hasBlack = [&](QRect area) {
            for (int y = area.top(); y <= area.bottom(); ++y)
                for (int x = area.left(); x <= area.right(); ++x)
                    if (qGray(shot.pixel(x, y)) < 40)
                        return true;
            return false;
        };
        QVERIFY(hasBlack(QRect(58 + 4, 4, 17, 16)));
        QVERIFY(hasBlack(QRect(83 + 4, 4, 17, 16)));
        // The empty picture area shows the window's face colour inside its edge.
        const QRgb inside = shot.pixel(100, 24 + 100);
        QCOMPARE(inside, shot.pixel(400, 24 + 300));

        program.click(QPoint(25 + 12, 12));  // the exit button
        QCOMPARE(program.waitForExit(10000), 0);
    }
};

QTEST_MAIN(RealWindowTest)
#include "test_real_window.moc"
