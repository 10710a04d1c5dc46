// The real program on the test's own X server: Ctrl+I puts the picture
// information panel on the screen, dark over the right edge of a white picture
// under the toolbar, and Ctrl+I takes it away again, the picture showing whole.
#include "tests/support/jpeg_fixtures.h"
#include "tests/support/real_window.h"

#include <QtTest>

class RealInformationTest : public QObject {
    Q_OBJECT
private slots:
    void ctrlIShowsThePanelOnTheScreen()
    {
        TempDir dir;
        const std::string path = dir.Write(
            "w.jpg", MakeJpeg({.width = 1200, .height = 900, .colors = JpegColors::Solid, .solid = qRgb(255, 255, 255)}));
        RealWindow program(QString(), {QString::fromStdString(path)}, QStringLiteral("^w\\.jpg$"));
        QVERIFY2(program.started(), "no window titled with the picture appeared");
        RealWindow::xdotool({"windowfocus", "--sync", program.windowId()});
        const QRect geometry = program.geometry();
        // Inside the panel's right edge, a little below its top, where it holds no text.
        const QPoint inPanel = geometry.topLeft() + QPoint(geometry.width() - 30, 24 + 8 + 3);
        const QPoint left = geometry.topLeft() + QPoint(20, 24 + 40);
        const auto level = [&](QPoint at) { return qGray(program.grabScreen().pixel(at)); };
        QVERIFY(RealWindow::waitUntil([&] { return level(inPanel) > 240 && level(left) > 240; }, 10000));

        RealWindow::xdotool({"key", "ctrl+i"});
        QVERIFY2(RealWindow::waitUntil([&] { return level(inPanel) < 120; }, 10000),
                 qPrintable(QString::number(level(inPanel))));
        // Semi-opaque: darker than the picture, not black.
        QVERIFY(level(inPanel) > 20);
        QVERIFY(level(left) > 240);

        RealWindow::xdotool({"key", "ctrl+i"});
        QVERIFY(RealWindow::waitUntil([&] { return level(inPanel) > 240; }, 10000));
        RealWindow::xdotool({"key", "ctrl+q"});
        QCOMPARE(program.waitForExit(10000), 0);
    }
};

QTEST_MAIN(RealInformationTest)
#include "test_real_information.moc"
