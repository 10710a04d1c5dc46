// The view modes at their edges: every command offered in full screen works
// there (fit, actual size, zoom, turn, open), with dragging and the wheel on a
// picture larger than the screen; the context menu opens anywhere over the
// picture area and in full screen; "Turn as the camera did" has a key; --turn
// starts with it on; a window whose contents fit shows no scroll bars; and the
// zoom steps at their ends: with no picture they leave the view as it is, and a
// fitted picture at or below the smallest step stays fitted when zoomed out.
#include "app/command_line.h"
#include "app/main_window.h"
#include "app/open_from_command_line.h"
#include "view/full_screen_view.h"
#include "view/picture_context_menu.h"
#include "view/view_modes.h"
#include "browse/core/picture_list.h"
#include "browse/show_picture.h"
#include "platform/controls/form_client.h"
#include "platform/controls/t_edit.h"
#include "platform/controls/t_image.h"
#include "platform/controls/t_scroll_box.h"
#include "platform/controls/t_spin_edit.h"
#include "platform/picture/jpeg_image.h"
#include "tests/support/exif_fixtures.h"
#include "tests/support/jpeg_fixtures.h"
#include "tests/support/open_dialog_driver.h"

#include <QFileDialog>
#include <QLabel>
#include <QScrollBar>
#include <QtMath>
#include <QtTest>
#include <QtTest/qtestspontaneevent.h>

#include <memory>

class ViewEdgesTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TempDir> folder;
    std::unique_ptr<TfrmMain> window;

    ViewModes& views() { return *window->Views; }
    PictureContextMenu& menu() { return *window->Views->ContextMenu(); }
    TFullScreenView& fullScreen() { return *window->Views->FullScreenView(); }

    std::string show(const std::string& name, const Bytes& jpeg)
    {
        const std::string path = folder->Write(name, jpeg);
        ShowPicture(*window, path);
        return path;
    }

    void press(QWidget* target, QKeySequence key)
    {
        QTest::keySequence(target, key);
        QCoreApplication::processEvents();
    }

    void enterFullScreen()
    {
        press(window.get(), QKeySequence(Qt::Key_F11));
        QVERIFY(QTest::qWaitForWindowExposed(&fullScreen()));
        QTRY_COMPARE(fullScreen().size(), fullScreen().screen()->geometry().size());
    }

    bool scrollBarsShown() const
    {
        return window->Client()->horizontalScrollBar()->isVisible()
            || window->Client()->verticalScrollBar()->isVisible();
    }

    // A zoom step in (> 0) or out where the user looks: by "key", "menu" or "wheel" (Ctrl+wheel).
    void zoom(const QString& by, int step)
    {
        QWidget* looked = views().IsFullScreen() ? static_cast<QWidget*>(&fullScreen()) : window->Edit2;
        if (by == QLatin1String("key")) {
            QTest::keyClick(looked, step > 0 ? Qt::Key_Plus : Qt::Key_Minus);
        } else if (by == QLatin1String("menu")) {
            (step > 0 ? menu().ZoomIn : menu().ZoomOut)->trigger();
        } else {
            QWidget* over = views().IsFullScreen() ? looked : window->Client()->viewport();
            const QPoint at = over->rect().center();
            QWheelEvent event(QPointF(at), QPointF(over->mapToGlobal(at)), QPoint(), QPoint(0, 120 * step),
                              Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
            // As the window system delivers it: up the parents until one takes it.
            QSpontaneKeyEvent::setSpontaneous(&event);
            qApp->notify(over, &event);
        }
        QCoreApplication::processEvents();
    }

    void rightClick(QWidget* target, QPoint at)
    {
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, target->mapToGlobal(at));
        QApplication::sendEvent(target, &event);
    }

private slots:
    void init()
    {
        folder = std::make_unique<TempDir>();
        window = std::make_unique<TfrmMain>();
        frmMain = window.get();
        window->show();
        QApplication::setActiveWindow(window.get());
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
    }

    void cleanup()
    {
        frmMain = nullptr;
        window.reset();
        folder.reset();
    }

    // Actual size, fit and zoom act on the full screen's own view while it is on,
    // and leave the window's view as it was.
    void sizeCommandsWorkInFullScreen()
    {
        show("a.jpg", MakeJpeg({.width = 3000, .height = 1000, .colors = JpegColors::RgbQuadrants}));
        enterFullScreen();
        TFullScreenView& view = fullScreen();
        QCOMPARE(views().ShownView(), WindowView::FitToWindow);
        QCOMPARE(view.PictureRect().width(), view.width());

        press(&view, QKeySequence(Qt::CTRL | Qt::Key_0));
        QCOMPARE(views().ShownView(), WindowView::ActualSize);
        QCOMPARE(view.DrawnSize(), QSize(3000, 1000));
        QCOMPARE(views().ZoomFactor(), 1.0);
        QVERIFY(menu().ActualSize->isChecked());
        // Larger than the screen: its middle shows, and it can be dragged.
        QCOMPARE(view.PictureRect().center().x(), view.rect().center().x());
        QVERIFY(view.CanPan());
        QCOMPARE(view.cursor().shape(), Qt::OpenHandCursor);

        press(&view, QKeySequence(Qt::CTRL | Qt::Key_F));
        QCOMPARE(views().ShownView(), WindowView::FitToWindow);
        QCOMPARE(view.PictureRect().width(), view.width());
        QVERIFY(menu().FitToWindow->isChecked());
        const double fitted = views().ZoomFactor();

        QTest::keyClick(&view, Qt::Key_Plus);
        QCOMPARE(views().ShownView(), WindowView::Zoomed);
        QVERIFY(views().ZoomFactor() > fitted);
        QVERIFY(views().FullScreenZoomIndicator()->isVisible());
        QCOMPARE(views().FullScreenZoomIndicator()->text(), menu().ZoomFactor->text().mid(5));
        QTest::keyClick(&view, Qt::Key_Minus);
        QTest::keyClick(&view, Qt::Key_Minus);
        QVERIFY(views().ZoomFactor() < fitted);
        QCOMPARE(view.PictureRect().center(), view.rect().center());

        // The window's own view is as it was.
        QCOMPARE(views().View(), WindowView::ActualSize);
        press(&view, QKeySequence(Qt::Key_Escape));
        QCOMPARE(views().ShownView(), WindowView::ActualSize);
        QCOMPARE(window->ScrollBox1->size(), QSize(3000, 1000));
        QVERIFY(menu().ActualSize->isChecked());
    }

    void fullScreenPansWithTheMouseAndTheWheel()
    {
        show("a.jpg", MakeJpeg({.width = 3000, .height = 2000, .colors = JpegColors::RgbQuadrants}));
        enterFullScreen();
        TFullScreenView& view = fullScreen();
        press(&view, QKeySequence(Qt::CTRL | Qt::Key_0));
        const QRect middle = view.PictureRect();
        QTest::mousePress(&view, Qt::LeftButton, {}, QPoint(100, 100));
        QCOMPARE(view.cursor().shape(), Qt::ClosedHandCursor);
        QTest::mouseMove(&view, QPoint(160, 140));
        QTest::mouseRelease(&view, Qt::LeftButton, {}, QPoint(160, 140));
        QCOMPARE(view.PictureRect().topLeft(), middle.topLeft() + QPoint(60, 40));
        // Dragged far, the picture stops at its edge.
        for (int i = 0; i < 4; ++i) {
            QTest::mousePress(&view, Qt::LeftButton, {}, QPoint(10, 10));
            QTest::mouseMove(&view, QPoint(view.width() - 10, view.height() - 10));
            QTest::mouseRelease(&view, Qt::LeftButton, {}, QPoint(view.width() - 10, view.height() - 10));
        }
        QCOMPARE(view.PictureRect().topLeft(), QPoint(0, 0));
        // The wheel pans down; Ctrl+wheel zooms about the pointer.
        QWheelEvent down(QPointF(50, 50), QPointF(view.mapToGlobal(QPoint(50, 50))), QPoint(), QPoint(0, -120),
                         Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&view, &down);
        QVERIFY(view.PictureRect().top() < 0);
        const QPoint pointer(view.width() / 3, view.height() / 3);
        const QRect before = view.PictureRect();
        QWheelEvent in(QPointF(pointer), QPointF(view.mapToGlobal(pointer)), QPoint(), QPoint(0, 120), Qt::NoButton,
                       Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&view, &in);
        QCOMPARE(views().ZoomFactor(), 1.5);
        const QRect after = view.PictureRect();
        // The picture's point under the pointer stays there.
        const QPointF was = QPointF(pointer - before.topLeft()) / 1.0;
        const QPointF is = QPointF(pointer - after.topLeft()) / 1.5;
        QVERIFY2((was - is).manhattanLength() <= 2,
                 qPrintable(QString("%1,%2 %3,%4").arg(was.x()).arg(was.y()).arg(is.x()).arg(is.y())));
    }

    void turnAndOpenWorkInFullScreen()
    {
        const std::string first = show("a.jpg", MakeJpeg({.width = 1200, .height = 600, .app1 = ExifApp1({6})}));
        folder->Write("b.jpg", MakeJpeg({.width = 500, .height = 400}));
        enterFullScreen();
        TFullScreenView& view = fullScreen();
        const QSize lying = view.DrawnSize();
        press(&view, QKeySequence(Qt::CTRL | Qt::Key_R));
        QVERIFY(views().TurnsAsCamera());
        QVERIFY(view.DrawnSize().height() > view.DrawnSize().width());
        QVERIFY(lying.width() > lying.height());
        press(&view, QKeySequence(Qt::CTRL | Qt::Key_R));
        QVERIFY(!views().TurnsAsCamera());

        // The open dialog opens over the full screen; the picture chosen shows there.
        QWidget* dialogOver = nullptr;
        {
            OpenDialogDriver driver(folder->FilePath("b.jpg"));
            const auto answer = driver.handle;
            driver.handle = [&](QWidget* modal) {
                dialogOver = modal->parentWidget();
                answer(modal);
            };
            QTest::keyClick(&view, Qt::Key_O, Qt::ControlModifier);
            QVERIFY(driver.waitForCount(1));
        }
        QCOMPARE(dialogOver, static_cast<QWidget*>(&view));
        QVERIFY(views().IsFullScreen());
        QCOMPARE(window->windowTitle(), QStringLiteral("b.jpg"));
        QCOMPARE(view.DrawnSize(), QSize(500, 400));
        QCOMPARE(PictureFiles->Count(), 2);
    }

    void contextMenuOpensAnywhereOverThePictureArea()
    {
        show("small.jpg", MakeJpeg({.width = 100, .height = 80}));
        auto* workspace = window->findChild<QFrame*>(QStringLiteral("Workspace"));
        QVERIFY(workspace);
        // Beside the small picture, and below it.
        rightClick(workspace, QPoint(300, 200));
        QTRY_VERIFY(menu().isVisible());
        menu().hide();
        rightClick(workspace, QPoint(20, 150));
        QTRY_VERIFY(menu().isVisible());
        menu().hide();
        // Fitted, around the picture.
        press(window.get(), QKeySequence(Qt::CTRL | Qt::Key_F));
        rightClick(workspace, QPoint(5, 5));
        QTRY_VERIFY(menu().isVisible());
        menu().hide();
        // Full screen, over the picture and over the black around it.
        QApplication::setActiveWindow(window.get());
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        enterFullScreen();
        for (const QPoint at : {fullScreen().rect().center(), QPoint(3, 3)}) {
            rightClick(&fullScreen(), at);
            QTRY_VERIFY(menu().isVisible());
            QVERIFY(menu().FullScreen->isChecked());
            menu().hide();
        }
    }

    void theTurnKeyIsCtrlR()
    {
        show("turned.jpg", MakeJpeg({.width = 240, .height = 120, .app1 = ExifApp1({6})}));
        QCOMPARE(QApplication::focusWidget(), window->SpinEdit1);
        press(QApplication::focusWidget(), QKeySequence(Qt::CTRL | Qt::Key_R));
        QVERIFY(views().TurnsAsCamera());
        QVERIFY(menu().TurnAsCamera->isChecked());
        QCOMPARE(window->ScrollBox1->size(), QSize(120, 240));
        QCOMPARE(menu().TurnAsCamera->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_R));
        press(QApplication::focusWidget(), QKeySequence(Qt::CTRL | Qt::Key_R));
        QVERIFY(!views().TurnsAsCamera());
        QCOMPARE(window->ScrollBox1->size(), QSize(240, 120));
        QCOMPARE(window->SpinEdit1->text(), QStringLiteral("1"));
    }

    void turnOnTheCommandLine()
    {
        const CommandLine line = ParseCommandLine({"--turn", "turned.jpg"});
        QCOMPARE(line.action, CommandLine::Action::Run);
        ApplyCommandLineViews(*window, line);
        QVERIFY(views().TurnsAsCamera());
        show("turned.jpg", MakeJpeg({.width = 240, .height = 120, .app1 = ExifApp1({6})}));
        QCOMPARE(window->ScrollBox1->size(), QSize(120, 240));
        // Without it, nothing is turned.
        TfrmMain plain;
        ApplyCommandLineViews(plain, ParseCommandLine({"turned.jpg"}));
        QVERIFY(!plain.Views->TurnsAsCamera());
        frmMain = window.get();
    }

    // Scroll bars show only where the contents do not fit the client area: once a
    // bar has shown, contents that fit the whole client area take it away again.
    void noScrollBarsOnContentsThatFit()
    {
        show("large.jpg", MakeJpeg({.width = 2000, .height = 1500}));
        QTRY_VERIFY(scrollBarsShown());
        const QSize full = window->Client()->FullSize();
        QVERIFY(full.width() > window->Client()->viewport()->width());
        // As large as the whole client area under the toolbar.
        show("fits.jpg", MakeJpeg({.width = full.width(), .height = full.height() - 24}));
        QCOMPARE(window->ScrollBox1->geometry().bottomRight(), QPoint(full.width() - 1, full.height() - 1));
        QTRY_VERIFY(!scrollBarsShown());
        QCOMPARE(window->Client()->viewport()->size(), full);
        // One pixel wider: the horizontal bar, which takes room from the height: both.
        show("wider.jpg", MakeJpeg({.width = full.width() + 1, .height = full.height() - 24}));
        QTRY_VERIFY(window->Client()->horizontalScrollBar()->isVisible());
        QVERIFY(window->Client()->verticalScrollBar()->isVisible());
        // Only wider: the horizontal bar alone.
        show("strip.jpg", MakeJpeg({.width = full.width() + 100, .height = 100}));
        QTRY_VERIFY(!window->Client()->verticalScrollBar()->isVisible());
        QVERIFY(window->Client()->horizontalScrollBar()->isVisible());
        // The window made larger until the picture fits: no bar.
        show("large.jpg", MakeJpeg({.width = 600, .height = 500}));
        QTRY_VERIFY(scrollBarsShown());
        window->resize(QSize(600, 524) + (window->size() - full));
        QTRY_COMPARE(window->Client()->FullSize(), QSize(600, 524));
        QTRY_VERIFY(!scrollBarsShown());
    }

    void zoomWithoutAPictureLeavesTheView_data()
    {
        QTest::addColumn<bool>("onFullScreen");
        QTest::addColumn<QString>("by");
        for (const bool on : {false, true})
            for (const char* by : {"key", "menu", "wheel"})
                QTest::newRow(qPrintable(QString(on ? "full screen, " : "window, ") + by)) << on << QString(by);
    }
    void zoomWithoutAPictureLeavesTheView()
    {
        QFETCH(bool, onFullScreen);
        QFETCH(QString, by);
        if (onFullScreen)
            enterFullScreen();
        else
            window->Edit2->setFocus(Qt::TabFocusReason);
        const WindowView before = views().ShownView();
        QLabel* indicator = onFullScreen ? views().FullScreenZoomIndicator() : views().WindowZoomIndicator();
        for (const int step : {1, -1, -1}) {
            zoom(by, step);
            QCOMPARE(views().ShownView(), before);
            QVERIFY(!indicator->isVisible());
        }
        // The picture opened next shows in the view the user had.
        show("a.jpg", MakeJpeg({.width = 400, .height = 300}));
        QCOMPARE(views().ShownView(), before);
        if (onFullScreen)
            QCOMPARE(fullScreen().Zoom(), 0.0);
        else
            QCOMPARE(window->ScrollBox1->size(), QSize(400, 300));
        QVERIFY(!indicator->isVisible());
    }

    // A fitted picture at the smallest step or below it: zooming out leaves it
    // fitted, following the window; zooming in goes to the next step above.
    void zoomOutAtTheSmallestStepKeepsFit_data()
    {
        QTest::addColumn<bool>("onFullScreen");
        QTest::addColumn<int>("widths");  // the picture's width in widths of its room
        QTest::newRow("window, at 12.5 %") << false << 8;
        QTest::newRow("window, below 12.5 %") << false << 12;
        QTest::newRow("full screen, at 12.5 %") << true << 8;
        QTest::newRow("full screen, below 12.5 %") << true << 12;
    }
    void zoomOutAtTheSmallestStepKeepsFit()
    {
        QFETCH(bool, onFullScreen);
        QFETCH(int, widths);
        int room = 0;
        if (onFullScreen) {
            enterFullScreen();
            room = qFloor(fullScreen().width() * fullScreen().devicePixelRatioF());
        } else {
            press(window.get(), QKeySequence(Qt::CTRL | Qt::Key_F));
            window->Edit2->setFocus(Qt::TabFocusReason);
            show("strip.jpg", MakeJpeg({.width = 4000, .height = 100}));
            room = window->Image1->width();
        }
        show("wide.jpg", MakeJpeg({.width = widths * room, .height = 100}));
        const double fitted = views().ZoomFactor();
        QCOMPARE(fitted, 1.0 / widths);
        for (const char* by : {"key", "menu", "wheel"}) {
            zoom(by, -1);
            QCOMPARE(views().ShownView(), WindowView::FitToWindow);
            QCOMPARE(views().ZoomFactor(), fitted);
        }
        if (onFullScreen) {
            QCOMPARE(fullScreen().Zoom(), 0.0);
        } else {
            // Still fitted: a smaller window fits it smaller.
            window->resize(window->width() * 2 / 3, window->height());
            QTRY_VERIFY(views().ZoomFactor() < fitted);
            QCOMPARE(views().View(), WindowView::FitToWindow);
        }
        const double above = views().ZoomFactor() < 1.0 / 8 ? 1.0 / 8 : 1.0 / 6;
        zoom("key", 1);
        QCOMPARE(views().ShownView(), WindowView::Zoomed);
        QCOMPARE(views().ZoomFactor(), above);
    }
};

QTEST_MAIN(ViewEdgesTest)
#include "test_view_edges.moc"
