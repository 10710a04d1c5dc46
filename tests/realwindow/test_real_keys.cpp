// The real program started with a folder on its command line, on the test's own
// X server: Right, pressed at once while the delay box has the focus as at every
// start, steps to the next picture and leaves the delay box as it was.
#include "app/main_window.h"
#include "platform/controls/t_edit.h"
#include "platform/controls/t_spin_edit.h"
#include "tests/support/jpeg_fixtures.h"
#include "tests/support/real_window.h"

#include <QElapsedTimer>
#include <QtTest>

namespace {

// How this program draws the counter box with given texts, and where the counter
// and delay boxes sit in the client area, from the test's own (hidden) window.
struct Reference {
    QRect counter;
    QRect delay;
    QList<QImage> counterLooks;
};

Reference referenceFor(const QStringList& counterTexts)
{
    TfrmMain reference;
    reference.ensurePolished();
    const auto placeOf = [&](QWidget* control) { return QRect(control->mapTo(&reference, QPoint(0, 0)), control->size()); };
    Reference out;
    for (const QString& text : counterTexts) {
        reference.Edit2->setText(text);
        out.counterLooks << reference.Edit2->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    // Asked once grabbing has laid the window out.
    out.counter = placeOf(reference.Edit2);
    out.delay = placeOf(reference.SpinEdit1);
    return out;
}

QImage grabOf(const RealWindow& program, const QRect& place)
{
    return program.grabScreen()
        .copy(place.translated(program.geometry().topLeft()))
        .convertToFormat(QImage::Format_RGB32);
}

}  // namespace

class RealKeysTest : public QObject {
    Q_OBJECT

private slots:
    void rightStepsAtOnceFromTheDelayBox()
    {
        TempDir dir;
        for (const char* name : {"k3.jpg", "k1.jpg", "k2.jpg"})
            dir.Write(name, MakeJpeg({.width = 90, .height = 60}));
        RealWindow program(QString(), {QString::fromStdString(dir.Path())}, QStringLiteral("^k1\\.jpg$"));
        QVERIFY2(program.started(), "no window titled with the folder's first picture appeared");

        const Reference reference = referenceFor({QStringLiteral("1 / 3"), QStringLiteral("2 / 3")});
        const auto counterShows = [&](int position) {
            return grabOf(program, reference.counter) == reference.counterLooks.at(position - 1);
        };
        QVERIFY(RealWindow::waitUntil([&] { return counterShows(1); }, 10000));

        // The delay box as it looks with the focus and its text selected, in the
        // active window, in each phase of its blinking cursor.
        RealWindow::xdotool({"windowfocus", "--sync", program.windowId()});
        QList<QImage> delayLooks;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 1500) {
            const QImage look = grabOf(program, reference.delay);
            if (!delayLooks.contains(look))
                delayLooks << look;
            QTest::qWait(50);
        }
        QVERIFY(!delayLooks.isEmpty());

        RealWindow::xdotool({"key", "Right"});
        QVERIFY(RealWindow::waitUntil([&] { return program.title() == QStringLiteral("k2.jpg"); }, 10000));
        QVERIFY(RealWindow::waitUntil([&] { return counterShows(2); }, 10000));
        // Still the selected "1": the key went past the box.
        QVERIFY(RealWindow::waitUntil([&] { return delayLooks.contains(grabOf(program, reference.delay)); }, 5000));

        RealWindow::xdotool({"key", "ctrl+q"});
        QCOMPARE(program.waitForExit(10000), 0);
    }

    // The zoom keys as an X keyboard types them ("+" is Shift+"=" there, and the
    // keypad's own), from the delay box that has the focus at start and takes +
    // and - as signs: a small picture zoomed sits in the middle of the picture
    // area, and Ctrl+0 puts it back at the top-left corner.
    void zoomKeysFromTheKeyboard()
    {
        TempDir dir;
        const std::string path = dir.Write(
            "z.jpg", MakeJpeg({.width = 100, .height = 80, .colors = JpegColors::Solid, .solid = qRgb(220, 30, 30)}));
        RealWindow program(QString(), {QString::fromStdString(path)}, QStringLiteral("^z\\.jpg$"));
        QVERIFY2(program.started(), "no window titled with the picture appeared");
        RealWindow::xdotool({"windowfocus", "--sync", program.windowId()});
        const QRect geometry = program.geometry();
        // The middle of the picture area under the toolbar, and a point of the picture at actual size.
        const QPoint middle = geometry.topLeft() + QPoint(geometry.width() / 2, 24 + (geometry.height() - 24) / 2);
        const QPoint corner = geometry.topLeft() + QPoint(20, 24 + 20);
        const auto red = [](QRgb pixel) { return qRed(pixel) > 180 && qGreen(pixel) < 80 && qBlue(pixel) < 80; };
        const auto shows = [&](QPoint at) { return red(program.grabScreen().pixel(at)); };
        QVERIFY(RealWindow::waitUntil([&] { return shows(corner); }, 10000));
        QVERIFY(!shows(middle));

        for (const char* key : {"equal", "ctrl+plus", "ctrl+minus", "ctrl+KP_Add", "ctrl+KP_Subtract"}) {
            RealWindow::xdotool({"key", key});
            QVERIFY2(RealWindow::waitUntil([&] { return shows(middle) && !shows(corner); }, 10000), key);
            RealWindow::xdotool({"key", "ctrl+0"});
            QVERIFY2(RealWindow::waitUntil([&] { return shows(corner) && !shows(middle); }, 10000), key);
        }
        RealWindow::xdotool({"key", "ctrl+q"});
        QCOMPARE(program.waitForExit(10000), 0);
    }
};

QTEST_MAIN(RealKeysTest)
#include "test_real_keys.moc"
