// The real program in a real window on an X server: what a user sees and does.
#include "tests/support/jpeg_fixtures.h"
#include "tests/support/real_window.h"

#include <QGuiApplication>
#include <xcb/xcb.h>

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
        // The empty picture area, and the workspace right of it and below it, show
        // the window's face colour: the colour of the toolbar right of its items.
        // Looked at until the window has drawn itself.
        auto showsItsFace = [&] {
            const QImage shot = program.grabScreen().copy(geometry);
            auto hasBlack = [&](QRect area) {
                for (int y = area.top(); y <= area.bottom(); ++y)
                    for (int x = area.left(); x <= area.right(); ++x)
                        if (qGray(shot.pixel(x, y)) < 40)
                            return true;
                return false;
            };
            const QRgb face = shot.pixel(450, 12);
            for (const QPoint inside : {QPoint(100, 24 + 100), QPoint(400, 24 + 300), QPoint(541, 200), QPoint(300, 385)})
                if (shot.pixel(inside) != face)
                    return false;
            return hasBlack(QRect(58 + 4, 4, 17, 16)) && hasBlack(QRect(83 + 4, 4, 17, 16));
        };
        QVERIFY(RealWindow::waitUntil(showsItsFace));

        program.click(QPoint(25 + 12, 12));  // the exit button
        QCOMPARE(program.waitForExit(kPatience), 0);
    }

    // Where the window system uncovers part of the window (a window over it gone,
    // the window made larger), it shows the face colour at once, before the
    // program paints there: the window has a background of its own. The test
    // clears part of the window over a red picture, as the server does where a
    // window is uncovered, without telling the program (no exposure).
    void uncoveredAreaShowsTheFaceColourAtOnce()
    {
        TempDir dir;
        const std::string path = dir.Write(
            "red.jpg", MakeJpeg({.width = 300, .height = 200, .colors = JpegColors::Solid, .solid = qRgb(220, 30, 30)}));
        RealWindow program(QString(), {QString::fromStdString(path)}, QStringLiteral("^red\\.jpg$"));
        QVERIFY2(program.started(), "no window titled with the picture appeared");
        const QRect geometry = program.geometry();
        const QPoint inPicture = geometry.topLeft() + QPoint(100, 24 + 100);
        const auto red = [](QRgb pixel) { return qRed(pixel) > 180 && qGreen(pixel) < 80 && qBlue(pixel) < 80; };
        QVERIFY(RealWindow::waitUntil([&] { return red(program.grabScreen().pixel(inPicture)); }));
        const QRgb face = program.grabScreen().pixel(geometry.topLeft() + QPoint(450, 12));
        QVERIFY(!red(face));

        auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        QVERIFY(x11 && x11->connection());
        xcb_connection_t* connection = x11->connection();
        xcb_clear_area(connection, 0, xcb_window_t(program.windowId().toULong()), 50, 24 + 50, 150, 100);
        // The grab goes through the same connection, after the clearing.
        const QImage shot = program.grabScreen();
        QCOMPARE(shot.pixel(inPicture), face);
        QVERIFY(red(shot.pixel(geometry.topLeft() + QPoint(20, 24 + 20))));
        program.click(QPoint(25 + 12, 12));  // the exit button
        QCOMPARE(program.waitForExit(kPatience), 0);
    }

    void underAWindowManagerTheFrameHasTheDesignedSizeAndIsCentred()
    {
        WindowManager openbox;
        QVERIFY2(openbox.running(), "openbox did not start");
        RealWindow program;
        QVERIFY2(program.started(), "the main window did not appear");
        const QSize screen = QGuiApplication::primaryScreen()->size();
        const QRect designed(QPoint((screen.width() - 546) / 2, (screen.height() - 397) / 2), QSize(546, 397));
        // At its place and size from the moment it shows: no jump once the frame is known.
        QCOMPARE(program.outerFrame(), designed);
        // The manager's frame is part of the designed size: the client is smaller.
        const QRect frame = program.outerFrame();
        const QRect client = program.geometry();
        QVERIFY(client.width() < frame.width() && client.height() < frame.height());
        QCOMPARE(program.title(), QStringLiteral("Orlavo"));
        // Typed again until the program has gone: a busy window manager has been
        // seen to lose the first one.
        int status = -1;
        QVERIFY(RealWindow::waitUntil([&] {
            program.key(QStringLiteral("alt+F4"));
            status = program.waitForExit(1000);
            return status != -1;
        }));
        QCOMPARE(status, 0);
    }
};

QTEST_MAIN(RealWindowTest)
#include "test_real_window.moc"
