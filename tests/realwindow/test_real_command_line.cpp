// The real program started with a picture file on its command line, on the
// test's own X server: the picture's name in the title bar and its position in
// the counter box at once, then stepping with the keys a user presses while
// the delay box has the focus, and Ctrl+Q to end.
#include "app/main_window.h"
#include "browse/core/browse_rules.h"
#include "browse/core/folder_listing.h"
#include "browse/core/picture_list.h"
#include "platform/controls/t_edit.h"
#include "tests/support/jpeg_fixtures.h"
#include "tests/support/real_window.h"

#include <QRegularExpression>
#include <QtTest>

namespace {

QString fileName(const std::string& path)
{
    return QString::fromStdString(SplitPath(path).fileName);
}

// The counter box as this program draws it with text in it, made in the test's
// own (hidden) window, and where the box sits in the client area.
struct CounterLook {
    QImage image;
    QPoint place;
};

CounterLook counterShowing(const QString& text)
{
    TfrmMain reference;
    reference.ensurePolished();
    reference.Edit2->setText(text);
    return {reference.Edit2->grab().toImage().convertToFormat(QImage::Format_RGB32),
            reference.Edit2->mapTo(&reference, QPoint(0, 0))};
}

// Typed as on the keyboard, into the focused program window.
void press(const RealWindow& program, const QString& keys)
{
    RealWindow::xdotool({"windowfocus", "--sync", program.windowId()});
    RealWindow::xdotool({"key", keys});
}

bool showsCounter(const RealWindow& program, const CounterLook& look)
{
    const QRect box(program.geometry().topLeft() + look.place, look.image.size());
    return program.grabScreen().copy(box).convertToFormat(QImage::Format_RGB32) == look.image;
}

}  // namespace

class RealCommandLineTest : public QObject {
    Q_OBJECT

private slots:
    void opensTheNamedPictureAndStepsWithKeys()
    {
        TempDir dir;
        for (int i = 0; i < 3; ++i)
            dir.Write(QString("c%1.jpg").arg(i).toStdString(), MakeJpeg({.width = 80 + 20 * i, .height = 60}));
        TStringList listed;
        ListFolderPictures(dir.Path() + "/", listed);
        QCOMPARE(listed.Count(), 3);

        const QString first = fileName(listed.Strings(0));
        RealWindow program(QString(), {QString::fromStdString(listed.Strings(0))},
                           "^" + QRegularExpression::escape(first) + "$");
        QVERIFY2(program.started(), "no window titled with the picture's name appeared");
        QVERIFY(RealWindow::waitUntil([&] { return showsCounter(program, counterShowing("1 / 3")); }));

        // The delay box has the focus: Page Down steps all the same.
        press(program, "Page_Down");
        QVERIFY(RealWindow::waitUntil([&] { return program.title() == fileName(listed.Strings(1)); }));
        QVERIFY(RealWindow::waitUntil([&] { return showsCounter(program, counterShowing("2 / 3")); }));
        press(program, "alt+End");
        QVERIFY(RealWindow::waitUntil([&] { return program.title() == fileName(listed.Strings(2)); }));
        QVERIFY(RealWindow::waitUntil([&] { return showsCounter(program, counterShowing("3 / 3")); }));

        press(program, "ctrl+q");
        QCOMPARE(program.waitForExit(kPatience), 0);
    }
};

QTEST_MAIN(RealCommandLineTest)
#include "test_real_command_line.moc"
