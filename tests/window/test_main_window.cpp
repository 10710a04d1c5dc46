// The main window as it is built: places, sizes, texts, focus, scrolling, the
// error report and closing.
#include "app/error_report.h"
#include "app/main_window.h"
#include "app/placement.h"
#include "browse/core/picture_list.h"
#include "browse/show_picture.h"
#include "platform/failures.h"
#include "platform/controls/form_client.h"
#include "platform/controls/t_edit.h"
#include "platform/controls/t_image.h"
#include "platform/controls/t_scroll_box.h"
#include "platform/controls/t_spin_edit.h"
#include "platform/controls/t_timer.h"
#include "platform/controls/t_tool_bar.h"
#include "platform/controls/t_xp_button.h"
#include "tests/support/jpeg_fixtures.h"
#include "tests/support/modal_catcher.h"

#include <QScreen>
#include <QScrollBar>
#include <QtTest>
#include <memory>

namespace {

// Whether the box shows all of its text unscrolled: from the cursor before the
// first character to the one after the last is the text's whole width. (A box
// too narrow scrolls its text to keep the cursor in view.)
bool showsWholeText(QLineEdit* box)
{
    // Returns the x of the cursor's centre, in the box's own coordinates, with the cursor at the
    // given position. The position must be set before the grab, because only the paint settles how
    // far the text is scrolled, and the query must come after it.
    const auto cursorAt = [box](int position) {
        box->setCursorPosition(position);
        box->grab();  // the line edit scrolls its text as it paints
        return box->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
    };
    // The order matters. Going to the start, then to the end, makes a box that is too narrow
    // scroll between the two readings, which shows up in their difference.
    const int first = cursorAt(0);
    const int last = cursorAt(int(box->text().size()));
    const int width = box->fontMetrics().horizontalAdvance(box->text());
    // Both ends must lie inside the box and be a full text width apart, less one pixel for
    // rounding. A text 80 wide in a box 47 wide fails: last is at most 46 and first at least 0, so
    // they are at most 46 apart where 79 is needed. The last term goes back to the start and
    // checks that the text did not move meanwhile.
    return first >= 0 && last < box->width() && last - first >= width - 1 && cursorAt(0) == first;
}

}  // namespace

// Qt Test runs each private slot as a test, apart from init, cleanup and the slots ending in
// _data, which supply the rows for the test of the same name. init and cleanup run around every
// row, so each row gets a new window and may resize, scroll or close it freely.
class MainWindowTest : public QObject {
    Q_OBJECT

private:
    // Owns the window under test; the global frmMain is only a second pointer to it and has to be
    // set and cleared along with it.
    std::unique_ptr<TfrmMain> window;

private slots:
    void init()
    {
        window = std::make_unique<TfrmMain>();
        // Set before the window is shown, so that code which reaches the window through the global
        // finds it from the first event on.
        frmMain = window.get();
        window->show();
        // Keyboard focus exists only in an active window, so the focus, tab and selection checks
        // depend on this wait. If it fails here, Qt Test skips the test function itself.
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
    }

    void cleanup()
    {
        // Cleared first, so that the global does not point to a window that is being destroyed.
        frmMain = nullptr;
        window.reset();
    }

    void placement_data()
    {
        QTest::addColumn<QSize>("desktop");
        QTest::addColumn<QPoint>("expected");
        // Half the room left over on each axis: (1920 - 546) / 2 = 687 and (1080 - 397) / 2 = 341,
        // with the half pixel dropped.
        QTest::newRow("1920x1080") << QSize(1920, 1080) << QPoint(687, 341);
        QTest::newRow("odd remainders dropped") << QSize(1025, 768) << QPoint(239, 185);
        // The two screens count as one desktop, so the window is centred across the seam: (3840 -
        // 546) / 2 = 1647.
        QTest::newRow("two screens side by side") << QSize(3840, 1080) << QPoint(1647, 341);
        QTest::newRow("exactly the window") << QSize(546, 397) << QPoint(0, 0);
        // Each axis is held at 0 by itself. 500 - 546 is negative, so x becomes 0, while y is
        // still centred at (1000 - 397) / 2 = 301.
        QTest::newRow("narrower than the window") << QSize(500, 1000) << QPoint(0, 301);
        QTest::newRow("lower than the window") << QSize(1000, 300) << QPoint(227, 0);
        QTest::newRow("one pixel short") << QSize(545, 396) << QPoint(0, 0);
    }

    void placement()
    {
        QFETCH(QSize, desktop);
        QFETCH(QPoint, expected);
        QCOMPARE(PlaceWindow(desktop, TfrmMain::kDesignedSize), expected);
    }

    void clientInsideTheFrame_data()
    {
        QTest::addColumn<QSize>("desktop");
        QTest::addColumn<QMargins>("frame");
        QTest::addColumn<QRect>("client");
        QTest::newRow("no frame") << QSize(1280, 1024) << QMargins() << QRect(367, 313, 546, 397);
        // The outer window would stand at (367, 313). The frame's left and top margins move the
        // client to (368, 333), and the margins on both sides come off its size: 546 - 1 - 1 = 544
        // and 397 - 20 - 5 = 372.
        QTest::newRow("title bar and borders") << QSize(1280, 1024) << QMargins(1, 20, 1, 5) << QRect(368, 333, 544, 372);
        // The hold at 0 applies to the outer edge, not to the client: x is 0 + 4, y is 301 + 30,
        // and the size is 546 - 8 by 397 - 34.
        QTest::newRow("frame on a narrow desktop") << QSize(500, 1000) << QMargins(4, 30, 4, 4) << QRect(4, 331, 538, 363);
    }

    void clientInsideTheFrame()
    {
        // The frame's outer edges are where PlaceWindow puts the window.
        QFETCH(QSize, desktop);
        QFETCH(QMargins, frame);
        QFETCH(QRect, client);
        QCOMPARE(PlaceClient(desktop, TfrmMain::kDesignedSize, frame), client);
    }

    void windowAtStart()
    {
        QCOMPARE(window->windowTitle(), QStringLiteral("Orlavo"));
        // The designed size is that of the window with its frame, so this compares the frame
        // geometry and not the client's.
        QCOMPARE(window->frameGeometry().size(), QSize(546, 397));
        const QSize desktop = QGuiApplication::primaryScreen()->virtualGeometry().size();
        QCOMPARE(window->frameGeometry().topLeft(), PlaceWindow(desktop, QSize(546, 397)));
        // The list must exist even before a picture is opened; the index is then 0 although the
        // list has no entry 0.
        QVERIFY(PictureFiles);
        QCOMPARE(PictureFiles->Count(), 0);
        QCOMPARE(PictureIndex, 0);
        QVERIFY(!window->Timer1->Enabled());
        QCOMPARE(window->Timer1->Interval(), 1000u);
        QVERIFY(!window->Client()->horizontalScrollBar()->isVisible());
        QVERIFY(!window->Client()->verticalScrollBar()->isVisible());
    }

    // The program's own start shows the window before building its inside: once
    // built, it is the window a test makes and shows, widget for widget, with the
    // focus in the delay box and its text selected.
    void windowShownWhileBuiltIsTheSameWindow()
    {
        // Turns a window into lines of text, so that two windows can be compared after the first
        // is gone. The window's position is left out here and checked on its own further down.
        // Child windows are skipped; every other widget gives its class, name and, if shown, its
        // place in its parent.
        const auto describe = [](QWidget& top) {
            QStringList widgets{QStringLiteral("window %1 %2x%3")
                                    .arg(top.isVisible())
                                    .arg(top.frameGeometry().width())
                                    .arg(top.frameGeometry().height())};
            // Where a hidden widget would be is worked out when it shows.
            for (const QWidget* widget : top.findChildren<QWidget*>())
                if (!widget->isWindow())
                    widgets << QString::fromLatin1(widget->metaObject()->className()) + ' ' + widget->objectName()
                            + (widget->isVisibleTo(&top) ? QStringLiteral(" shown at %1,%2 %3x%4")
                                                               .arg(widget->x())
                                                               .arg(widget->y())
                                                               .arg(widget->width())
                                                               .arg(widget->height())
                                                         : QStringLiteral(" hidden"));
            return widgets;
        };
        // Taken from the window that init made and showed in the usual way, before that window is
        // destroyed.
        const QStringList expected = describe(*window);
        window.reset();
        window = std::make_unique<TfrmMain>(TfrmMain::Showing::WhileBuilt);
        frmMain = window.get();
        // There is no call to show() here: the constructor must have shown the window itself.
        QVERIFY(window->isVisible());
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        QCOMPARE(describe(*window), expected);
        QCOMPARE(window->frameGeometry().topLeft(),
                 PlaceWindow(QGuiApplication::primaryScreen()->virtualGeometry().size(), TfrmMain::kDesignedSize));
        QCOMPARE(QApplication::focusWidget(), window->SpinEdit1);
        QCOMPARE(window->SpinEdit1->selectedText(), QStringLiteral("1"));
    }

    void toolbarItems_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("left");
        QTest::addColumn<int>("width");
        // Items stand edge to edge, so each left is the sum of the widths before it: 25, 50, 58,
        // 83, 108, 116, 163, 251, 332, 380. A changed width therefore moves every later row of
        // this table.
        QTest::newRow("open") << "ToolButton1" << 0 << 25;
        QTest::newRow("exit") << "ToolButton5" << 25 << 25;
        QTest::newRow("gap") << "ToolButton2" << 50 << 8;
        QTest::newRow("previous") << "ToolButton27" << 58 << 25;
        QTest::newRow("next") << "ToolButton25" << 83 << 25;
        QTest::newRow("gap 2") << "ToolButton3" << 108 << 8;
        QTest::newRow("counter") << "Edit2" << 116 << 47;
        QTest::newRow("slideshow") << "xpButton1" << 163 << 88;
        QTest::newRow("label") << "Label1" << 251 << 81;
        QTest::newRow("delay") << "SpinEdit1" << 332 << 48;
        QTest::newRow("closing gap") << "ToolButton4" << 380 << 8;
    }

    void toolbarItems()
    {
        QFETCH(QString, name);
        QFETCH(int, left);
        QFETCH(int, width);
        // Only direct children count: an item wrapped in another container would have an x
        // relative to that container, and the numbers in the table would no longer mean a place in
        // the toolbar.
        auto* item = window->ToolBar1->findChild<QWidget*>(name, Qt::FindDirectChildrenOnly);
        QVERIFY2(item, qPrintable(name));
        QVERIFY(item->isVisible());
        QCOMPARE(item->x(), left);
        QCOMPARE(item->width(), width);
        QCOMPARE(item->height(), 22);
        // The toolbar is 23 high and the items 22, which leaves a single unit to spare.
        QVERIFY(item->y() >= 0 && item->y() + item->height() <= window->ToolBar1->height());
    }

    // The counter box shows its whole text, up to "99999 / 99999": a text too wide
    // for the designed box widens it and moves the items after it right; while
    // the text fits, the toolbar is the designed one.
    void counterShowsItsWholeText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("designed");
        QTest::newRow("at start") << "0/0" << true;
        QTest::newRow("short") << "3 / 12" << true;
        QTest::newRow("150 pictures") << "150 / 150" << false;
        QTest::newRow("1200 pictures") << "1200 / 1200" << false;
        QTest::newRow("widest") << "99999 / 99999" << false;
    }

    void counterShowsItsWholeText()
    {
        QFETCH(QString, text);
        QFETCH(bool, designed);
        TEdit* counter = window->Edit2;
        // Setting the text is all the test does; the box has to widen and the row has to move in
        // answer to it.
        counter->setText(text);
        QVERIFY2(showsWholeText(counter), qPrintable(text));
        // The box grows to the right only, so its own left edge stays put.
        QCOMPARE(counter->x(), 116);
        if (designed)
            QCOMPARE(counter->width(), 47);
        else
            QVERIFY(counter->width() > 47);
        // How far the box has outgrown its designed width. It is 0 in the designed rows, so the
        // same four checks then demand exactly the designed places.
        const int shift = counter->width() - 47;
        QCOMPARE(window->xpButton1->geometry(), QRect(163 + shift, 1, 88, 22));
        QCOMPARE(window->Label1->geometry(), QRect(251 + shift, 1, 81, 22));
        QCOMPARE(window->SpinEdit1->geometry(), QRect(332 + shift, 1, 48, 22));
        QCOMPARE(window->ToolButton4->geometry(), QRect(380 + shift, 1, 8, 22));

        // Back to a short text, back to the designed row.
        counter->setText(QStringLiteral("1 / 1"));
        // Checked without a wait: the row must be laid out again by the time setText returns.
        QCOMPARE(counter->width(), 47);
        QCOMPARE(window->xpButton1->x(), 163);
    }

    void toolButtonsShowGlyphsOnly()
    {
        for (TToolButton* button : {window->ToolButton1, window->ToolButton5, window->ToolButton27, window->ToolButton25}) {
            QVERIFY(!button->icon().isNull());
            QVERIFY(button->text().isEmpty());
            QVERIFY(button->toolTip().isEmpty());
            QVERIFY(button->shortcut().isEmpty());
            // A tool button must not take the focus on a click, or the focus would leave the box
            // the user was typing in.
            QCOMPARE(button->focusPolicy(), Qt::NoFocus);
            QVERIFY(button->isEnabled());
        }
        // Searches the whole tree below the window, so a tooltip on a nested widget fails too.
        for (QWidget* widget : window->findChildren<QWidget*>())
            QVERIFY2(widget->toolTip().isEmpty(), qPrintable(widget->objectName()));
    }

    void componentsAndTexts()
    {
        QCOMPARE(window->ToolBar1->geometry(), QRect(0, 0, window->Client()->viewport()->width(), 23));
        QCOMPARE(window->Edit2->text(), QStringLiteral("0/0"));
        QVERIFY(window->Edit2->isReadOnly());
        QCOMPARE(window->xpButton1->Caption(), QStringLiteral("Start Slideshow"));
        QCOMPARE(window->Label1->text(), QStringLiteral("Delay in seconds"));
        QVERIFY(window->Label1->alignment() & Qt::AlignHCenter);
        QCOMPARE(window->SpinEdit1->text(), QStringLiteral("1"));
        QCOMPARE(window->SpinEdit1->Value(), 1);
        QCOMPARE(window->SpinEdit1->MinValue(), 1);
        QCOMPARE(window->SpinEdit1->MaxValue(), 300);
        QCOMPARE(window->ScrollBox1->geometry(), QRect(0, 24, 537, 345));
        // The picture lies inside the box's edge of 2 units on every side: 537 - 4 = 533 and 345 -
        // 4 = 341.
        QCOMPARE(window->Image1->geometry(), QRect(2, 2, 533, 341));
        QCOMPARE(window->Image1->parentWidget(), window->ScrollBox1);
        QVERIFY(window->Image1->Picture().Graphic() == nullptr);
        for (const char* name : {"ToolBar1", "ToolButton1", "ToolButton5", "ToolButton2", "ToolButton27",
                                 "ToolButton25", "ToolButton3", "Edit2", "xpButton1", "Label1", "SpinEdit1",
                                 "ToolButton4", "ScrollBox1", "Image1"})
            QVERIFY2(window->findChild<QWidget*>(name), name);
        // These are looked up as plain objects, since a search for QWidget would pass over
        // anything that is not a widget.
        for (const char* name : {"XPMenu1", "OpenPictureDialog1", "Timer1"})
            QVERIFY2(window->findChild<QObject*>(name), name);
    }

    void focusAndTabOrder()
    {
        QCOMPARE(QApplication::focusWidget(), window->SpinEdit1);
        QCOMPARE(window->SpinEdit1->selectedText(), QStringLiteral("1"));
        // Starts from the delay box, so the first step already wraps round to the counter; the
        // last step wraps a second time.
        const QList<QWidget*> forward{window->Edit2, window->xpButton1, window->SpinEdit1, window->Edit2};
        for (QWidget* expected : forward) {
            // The key goes to whichever widget has the focus at that moment, so one wrong step
            // fails at once instead of being hidden by the next.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), expected);
        }
        // Continues from the counter, where the forward walk ended, so Backtab has to wrap to the
        // delay box first.
        const QList<QWidget*> backward{window->SpinEdit1, window->xpButton1, window->Edit2};
        for (QWidget* expected : backward) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
            QCOMPARE(QApplication::focusWidget(), expected);
        }
        for (QWidget* never : std::initializer_list<QWidget*>{window->ToolButton1, window->ToolButton5,
                                                              window->ToolButton27, window->ToolButton25,
                                                              window->ScrollBox1, window->Image1})
            QCOMPARE(never->focusPolicy(), Qt::NoFocus);
    }

    void counterBoxIsSelectableButNotEditable()
    {
        window->Edit2->setFocus();
        window->Edit2->selectAll();
        QCOMPARE(window->Edit2->selectedText(), QStringLiteral("0/0"));
        // Everything is selected at this point, so an editable box would have its text replaced by
        // the typed digits, and Backspace would then shorten it.
        QTest::keyClicks(window->Edit2, "12");
        QTest::keyClick(window->Edit2, Qt::Key_Backspace);
        QCOMPARE(window->Edit2->text(), QStringLiteral("0/0"));
    }

    void wholeClientScrollsWithThePictureArea()
    {
        TFormClient* client = window->Client();
        window->ScrollBox1->SetWidth(2000);
        window->ScrollBox1->SetHeight(1500);
        // The scroll range is brought up to date through the event loop, hence the wait. Once one
        // bar is there, the other must be too.
        QTRY_VERIFY(client->horizontalScrollBar()->isVisible());
        QVERIFY(client->verticalScrollBar()->isVisible());
        QCOMPARE(client->horizontalScrollBar()->maximum(), 2000 - client->viewport()->width());
        // The height to scroll over includes the 24 units above the picture area, because the
        // toolbar is part of what scrolls.
        QCOMPARE(client->verticalScrollBar()->maximum(), 24 + 1500 - client->viewport()->height());
        client->verticalScrollBar()->setValue(100);
        QCOMPARE(window->ToolBar1->mapTo(window.get(), QPoint(0, 0)).y(), -100);
        // Both move by the same 100, which puts the picture area at -76; a toolbar fixed in place
        // would have stayed at 0.
        QCOMPARE(window->ScrollBox1->mapTo(window.get(), QPoint(0, 0)).y(), 24 - 100);

        window->ScrollBox1->SetWidth(300);
        window->ScrollBox1->SetHeight(200);
        QTRY_VERIFY(!client->horizontalScrollBar()->isVisible());
        QVERIFY(!client->verticalScrollBar()->isVisible());
        // The view was scrolled down by 100 before the area shrank. With nothing left to scroll,
        // it has to return to the top by itself.
        QCOMPARE(window->ToolBar1->mapTo(window.get(), QPoint(0, 0)).y(), 0);
    }

    void clientIsTheFaceColourWhereNoPictureCoversIt()
    {
        // The toolbar is drawn in the face colour; the workspace and the empty
        // picture area, inside their sunken edges, must be the same colour.
        const QRgb face = window->ToolBar1->palette().color(QPalette::Window).rgb();
        auto allFace = [&](const QRect& area) {
            // Grabbed anew on each call, so the same helper serves before and after the picture is
            // shown. Areas must be given in the window's coordinates.
            const QImage shot = window->grab().toImage();
            for (int y = area.top(); y <= area.bottom(); ++y)
                for (int x = area.left(); x <= area.right(); ++x)
                    if (shot.pixel(x, y) != face)
                        return false;
            // An empty area has no pixel to compare and would pass without proving anything, so it
            // counts as a failure.
            return !area.isEmpty();
        };
        auto* workspace = window->findChild<QFrame*>(QStringLiteral("Workspace"));
        QVERIFY(workspace);
        // The inside of the sunken edge, moved from the workspace's own coordinates to those of
        // the grabbed window.
        const QRect inside = workspace->contentsRect().translated(workspace->mapTo(window.get(), QPoint()));
        // Right of the picture area and below it, for its size at the time.
        auto rightOf = [&](const QRect& box) { return QRect(QPoint(box.right() + 1, inside.top()), inside.bottomRight()); };
        // QRect's bottom() is the last row inside the box, so the row after it is the first one
        // below. For a box at y 24 and 80 high that is 103 + 1 = 104.
        auto below = [&](const QRect& box) { return QRect(QPoint(inside.left(), box.bottom() + 1), inside.bottomRight()); };

        const QRect empty = window->ScrollBox1->geometry();
        QVERIFY(allFace(window->ScrollBox1->contentsRect().translated(empty.topLeft())));
        QVERIFY(allFace(rightOf(empty)));
        QVERIFY(allFace(below(empty)));

        TempDir folder;
        ShowPicture(*window, folder.Write("small.jpg", MakeJpeg({.width = 100, .height = 80})));
        const QRect small = window->ScrollBox1->geometry();
        // The box shrinks to the picture's size, its edge included, which uncovers workspace that
        // the larger empty area used to hide.
        QCOMPARE(small, QRect(0, 24, 100, 80));
        QVERIFY(allFace(rightOf(small)));
        QVERIFY(allFace(below(small)));
    }

    void toolbarScrollsAcrossTheWholeClientWidth()
    {
        // Narrower than the picture area: the window scrolls sideways, and the
        // items at the toolbar's right end come into view with the rest.
        window->resize(300, 300);
        TFormClient* client = window->Client();
        QTRY_VERIFY(client->horizontalScrollBar()->isVisible());
        QScrollBar* across = client->horizontalScrollBar();
        across->setValue(across->maximum());
        // The toolbar keeps the picture area's width of 537 instead of shrinking to the window's
        // 300, so its right end can be reached by scrolling.
        QCOMPARE(window->ToolBar1->width(), 537);
        QCOMPARE(window->ToolBar1->mapTo(window.get(), QPoint(0, 0)).x(), -across->maximum());
        QCOMPARE(window->SpinEdit1->geometry().topLeft(), QPoint(332, 1));

        // A point well inside the delay box, at half its height of 22, taken after scrolling so
        // that it is the place on the window where the user would now click.
        const QPoint spinBox = window->SpinEdit1->mapTo(window.get(), QPoint(10, 11));
        QVERIFY(client->viewport()->geometry().contains(spinBox));
        QWidget* underThePointer = window->childAt(spinBox);
        // childAt returns the innermost widget, which may be a part of the delay box instead of
        // the box itself.
        QVERIFY(underThePointer == window->SpinEdit1 || window->SpinEdit1->isAncestorOf(underThePointer));
        window->Edit2->setFocus();
        // The click goes to the native window, not to the widget, so Qt has to find the target
        // from the scrolled position. The focus was put in the counter beforehand, so that its
        // arrival in the delay box is due to this click.
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, spinBox);
        QTRY_COMPARE(QApplication::focusWidget(), window->SpinEdit1);
    }

    void onlyTheWidthOverflows()
    {
        // One unit too wide is the smallest overflow. The horizontal bar takes some height from
        // the viewport, but 24 + 10 units still fit, so it must not bring up the vertical bar.
        window->ScrollBox1->SetWidth(window->Client()->viewport()->width() + 1);
        window->ScrollBox1->SetHeight(10);
        QTRY_VERIFY(window->Client()->horizontalScrollBar()->isVisible());
        QVERIFY(!window->Client()->verticalScrollBar()->isVisible());
    }

    void errorReport_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("expected");
        // Together with the next row this fixes the rule for the ending: a full stop is added
        // after the number, but not after a closing parenthesis.
        QTest::newRow("JPEG error gets a full stop") << "jpeg" << "JPEG error #53.";
        QTest::newRow("list index ends in a parenthesis") << "list" << "List index out of bounds (0)";
        QTest::newRow("allocation failure") << "memory" << "Out of memory.";
    }

    void errorReport()
    {
        QFETCH(QString, kind);
        QFETCH(QString, expected);
        // Must exist before the guarded call, because the report is modal and comes up while
        // RunGuarded is still running.
        ModalCatcher catcher;
        // RunGuarded has to catch all three kinds of exception itself; one that escaped would fail
        // the test before the checks below.
        RunGuarded([&] {
            if (kind == "jpeg")
                throw EJPEG(53);
            if (kind == "list")
                throw EStringListError(0);
            // Reached for the "memory" row, the only kind not thrown above.
            throw std::bad_alloc();
        });
        QCOMPARE(catcher.count(), 1);
        QCOMPARE(catcher.at(0).title, QStringLiteral("Orlavo"));
        QCOMPARE(catcher.at(0).icon, QMessageBox::Critical);
        QCOMPARE(catcher.at(0).text, expected);
        QCOMPARE(catcher.at(0).buttons, QStringList{QStringLiteral("OK")});
    }

    // The open dialog and the error report appear over the window, wherever it
    // was moved, and stay on its screen.
    void dialogsAppearOverTheWindow_data()
    {
        QTest::addColumn<QPoint>("windowAt");
        QTest::newRow("left") << QPoint(0, 100);
        QTest::newRow("right, low") << QPoint(250, 200);
    }

    void dialogsAppearOverTheWindow()
    {
        QFETCH(QPoint, windowAt);
        window->move(windowAt);
        const QRect screen = window->screen()->availableGeometry();
        QList<QRect> shown;
        ModalCatcher catcher;
        // The frame is recorded before closing, while the dialog still stands where the user would
        // see it. Closing it lets the modal call return and the test go on.
        catcher.handle = [&shown](QWidget* dialog) {
            shown << dialog->frameGeometry();
            dialog->close();
        };
        // The open dialog comes first and the error report second; the checks below rely on that
        // order.
        window->ToolButton1Click();
        ShowErrorReport("Broken.");
        QCOMPARE(shown.size(), 2);
        QCOMPARE(catcher.at(0).className, QStringLiteral("QFileDialog"));
        const QPoint middle = window->frameGeometry().center();
        for (const QRect& dialog : shown) {
            QVERIFY2(screen.contains(dialog), qPrintable(QString("%1,%2 %3x%4").arg(dialog.x()).arg(dialog.y())
                                                             .arg(dialog.width()).arg(dialog.height())));
            // Centred, unless the screen's edge holds it back.
            if (dialog.width() < screen.width() - 2 * std::abs(middle.x() - screen.center().x()))
                QVERIFY(std::abs(dialog.center().x() - middle.x()) <= 1);
            // A dialog fits centred only if it is lower than the screen less twice the distance
            // between the two middles. On a screen 600 high, a window at y 200 has its middle at
            // 398 and the screen at 299, so dialogs under 600 - 198 = 402 must be centred; higher
            // ones may be pushed back. The one pixel allows for halves dropped by center().
            if (dialog.height() < screen.height() - 2 * std::abs(middle.y() - screen.center().y()))
                QVERIFY(std::abs(dialog.center().y() - middle.y()) <= 1);
        }
        // The error report gets no such exception sideways: it must be centred over the window in
        // both rows.
        QVERIFY(std::abs(shown[1].center().x() - middle.x()) <= 1);
    }

    void exitButtonClosesAtOnce()
    {
        ModalCatcher catcher;
        window->ToolButton5->click();
        // The button's handler runs inside click(), so the window must be hidden already. It must
        // still exist as well, since the test owns it and cleanup destroys it.
        QVERIFY(!window->isVisible());
        // No dialog came up on the way, so closing asks for no confirmation.
        QCOMPARE(catcher.count(), 0);
    }
};

// Provides main() with the application object and runs the class above. The .moc file included
// after it is needed because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(MainWindowTest)
#include "test_main_window.moc"
