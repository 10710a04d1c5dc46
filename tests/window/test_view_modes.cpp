// The view modes as the user meets them: actual size as the window always was,
// fit to window following the window's size, full screen on a black ground with
// the slideshow going on, turning as the camera did, the picture area's context
// menu and the keys; what changing the view costs the window (no second decoding,
// no scaling on its thread, no turned or filled copy of a large bitmap).
#include "view/full_screen_view.h"
#include "app/main_window.h"
#include "view/picture_context_menu.h"
#include "view/view_modes.h"
#include "browse/core/picture_list.h"
#include "browse/show_picture.h"
#include "platform/controls/form_client.h"
#include "platform/controls/t_image.h"
#include "platform/controls/t_scroll_box.h"
#include "platform/controls/t_spin_edit.h"
#include "platform/controls/t_timer.h"
#include "platform/controls/t_tool_bar.h"
#include "platform/decoding/background_work.h"
#include "platform/picture/jpeg_image.h"
#include "tests/support/decoding_count.h"
#include "tests/support/exif_fixtures.h"
#include "tests/support/icc_fixtures.h"
#include "tests/support/jpeg_fixtures.h"
#include "tests/support/modal_catcher.h"
#include "tests/support/open_dialog_driver.h"
#include "tests/support/picture_checks.h"
#include "tests/support/posted_events.h"

#include <QScrollBar>
#include <QtTest>

#include <jerror.h>
#include <memory>

namespace {

// Drives a real main window with JPEGs generated into a temporary folder, and checks what the view
// modes do to the box, the image, the menu and the full screen view. Each test starts with a new
// folder and window from init, puts a picture up with show, then changes the view by key, menu
// entry or direct call. Decoding and smooth scaling end later than the calls that start them, so
// pixels are read through shown, which waits by way of settle and waitForDecoding. The last tests
// also count decodings and measure peak memory, and there the order of steps decides what is being
// measured. The four colours are those expected in the quadrants of the test pictures.
constexpr QRgb R = qRgb(255, 0, 0), G = qRgb(0, 255, 0), B = qRgb(0, 0, 255), W = qRgb(255, 255, 255);

}  // namespace

class ViewModesTest : public QObject {
    Q_OBJECT

private:
    // Declared before the window, so that even without cleanup the window would be destroyed while
    // its picture files still exist.
    std::unique_ptr<TempDir> folder;
    std::unique_ptr<TfrmMain> window;

    // Looked up anew at each call, because init replaces the window for each test; a reference
    // kept past cleanup would dangle.
    ViewModes& views() { return *window->Views; }
    PictureContextMenu& menu() { return *window->Views->ContextMenu(); }

    // Does not wait for the decoding: sizes can be checked right after it, but pixels only after
    // waitForDecoding or settle.
    std::string show(const std::string& name, const Bytes& jpeg)
    {
        const std::string path = folder->Write(name, jpeg);
        ShowPicture(*window, path);
        return path;
    }

    // A QVERIFY that fails in a helper returns from the helper only; the failure is recorded, yet
    // the calling test runs on. The event pass at the end lets the window handle what the finished
    // decoding has queued.
    void waitForDecoding()
    {
        auto* picture = window->Image1->Picture().Jpeg();
        QVERIFY(picture);
        QTRY_VERIFY(picture->IsDecoded());
        QCoreApplication::processEvents();
    }

    // The views have drawn the picture as it will stay.
    void settle()
    {
        waitForDecoding();
        // Decoded is not yet drawn: a fitted picture may still be in smooth scaling. Large
        // pictures can take long on a slow machine, hence 30 seconds in place of the default 5.
        QTRY_VERIFY_WITH_TIMEOUT(views().IsSettled(), 30000);
        QCoreApplication::processEvents();
    }

    // What Image1 shows, in its own pixels.
    QImage shown()
    {
        // A grab before the view has settled could catch a provisional drawing. The conversion to
        // RGB32 matters for the comparisons with ==, as images in different formats do not compare
        // equal.
        settle();
        return window->Image1->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

    QSize clientUnderToolbar() const
    {
        // The box begins where the toolbar ends, so its y is the height to take off. This holds
        // only while the client area is not scrolled down.
        return window->Client()->viewport()->size() - QSize(0, window->ScrollBox1->y());
    }

    bool scrollBarsShown() const
    {
        // A bar with a range above 0 has something to scroll. The range is asked for, not the
        // visibility of the bar.
        return window->Client()->horizontalScrollBar()->maximum() > 0
            || window->Client()->verticalScrollBar()->maximum() > 0;
    }

    // The menu entries' check marks: actual size, fit, full screen, turn.
    QString checks()
    {
        // One character for each entry, in the order of the list: "-x-x" means fitted and turned,
        // not in full screen.
        QString marks;
        for (QAction* action : {menu().ActualSize, menu().FitToWindow, menu().FullScreen, menu().TurnAsCamera})
            marks += action->isChecked() ? QLatin1Char('x') : QLatin1Char('-');
        return marks;
    }

    void press(QWidget* target, QKeySequence key)
    {
        // The event pass lets resizes and updates queued by the key take effect before the caller
        // checks them.
        QTest::keySequence(target, key);
        QCoreApplication::processEvents();
    }

private slots:
    void init()
    {
        folder = std::make_unique<TempDir>();
        window = std::make_unique<TfrmMain>();
        // The application reaches its main window through this global, so it has to point at the
        // new window before a test uses it.
        frmMain = window.get();
        window->show();
        QApplication::setActiveWindow(window.get());
        // Key shortcuts work only in an active window; without this wait the first key of a test
        // could be lost.
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
    }

    void cleanup()
    {
        // The global goes first, so that it never points at a destroyed window, and the folder
        // last, after the window that shows its files.
        frmMain = nullptr;
        window.reset();
        folder.reset();
    }

    void menuEntriesAndTheirChecks()
    {
        // Separators become "|", so that one comparison covers the texts, their order and their
        // grouping.
        QStringList texts;
        for (QAction* action : menu().actions())
            texts << (action->isSeparator() ? QStringLiteral("|") : action->text());
        QCOMPARE(texts, (QStringList{"Zoom 100 %", "|", "Actual size", "Fit to window", "Zoom in", "Zoom out",
                                     "Full screen", "|", "Turn as the camera did",
                                     "Colours as the picture's profile says", "|", "Picture information", "|",
                                     "Copy picture", "Copy path", "Move to trash", "Put back from trash"}));
        // The first entry only tells the zoom factor, so it cannot be chosen.
        QVERIFY(!menu().ZoomFactor->isEnabled());
        QCOMPARE(checks(), QStringLiteral("x---"));
        QCOMPARE(menu().FitToWindow->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F));
        QCOMPARE(menu().ActualSize->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_0));
        QCOMPARE(menu().ZoomIn->shortcut(), QKeySequence(Qt::Key_Plus));
        QCOMPARE(menu().ZoomOut->shortcut(), QKeySequence(Qt::Key_Minus));
        QCOMPARE(menu().FullScreen->shortcut(), QKeySequence(Qt::Key_F11));
        QCOMPARE(menu().TurnAsCamera->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_R));

        // Triggering the entries must change the views themselves, not just the check marks; the
        // keys below then test the opposite direction.
        menu().FitToWindow->trigger();
        QCOMPARE(views().View(), WindowView::FitToWindow);
        menu().TurnAsCamera->trigger();
        QVERIFY(views().TurnsAsCamera());
        QCOMPARE(checks(), QStringLiteral("-x-x"));
        // Changed by keys, the menu follows.
        press(window.get(), QKeySequence(Qt::CTRL | Qt::Key_0));
        QCOMPARE(checks(), QStringLiteral("x--x"));
        menu().TurnAsCamera->trigger();
        QCOMPARE(checks(), QStringLiteral("x---"));
    }

    // The switch converts the shown picture again, in the view it is in; the
    // picture's own pixels come back when it is off, its profile's when it is on.
    void theColourSwitchConvertsTheShownPictureAgain()
    {
        QVERIFY(menu().ManagedColours->isCheckable());
        QVERIFY(menu().ManagedColours->isChecked());
        JpegRecipe recipe;
        // A profile that swaps two channels makes managed and unmanaged pixels clearly different;
        // with an ordinary profile the switch could do nothing and still pass.
        recipe.icc = icc_fixtures::SwappedRedGreen();
        const Bytes jpeg = MakeJpeg(recipe);
        show("tagged.jpg", jpeg);
        // Waits on each call, since the switch has the picture converted again and the bitmap is
        // to be read after that.
        auto bitmap = [this] {
            waitForDecoding();
            return window->Image1->Picture().Jpeg()->Bitmap();
        };
        const ReferenceDecode plain = DecodeWithLibjpeg(jpeg, false);
        // pixels[1] is the green of the first pixel in the plain decoding. The tolerance of 2
        // covers rounding in the colour conversion; with the switch off, no conversion takes place
        // and the match below must be exact.
        const QImage managed = bitmap();
        // Red and green swapped: the first pixel's red is libjpeg's green.
        QVERIFY(std::abs(qRed(managed.pixel(0, 0)) - plain.pixels[1]) <= 2);

        menu().ManagedColours->trigger();
        QVERIFY(!menu().ManagedColours->isChecked());
        const QImage unmanaged = bitmap();
        QCOMPARE(unmanaged.pixel(0, 0), qRgb(plain.pixels[0], plain.pixels[1], plain.pixels[2]));
        // At actual size and unturned, the first pixel of the image is the first pixel of the
        // bitmap, so this shows that the window was redrawn too, not only the bitmap replaced.
        QCOMPARE(shown().pixel(0, 0), unmanaged.pixel(0, 0));
        menu().ManagedColours->trigger();
        QCOMPARE(bitmap().pixel(0, 0), managed.pixel(0, 0));
    }

    void contextMenuOpensOverThePicture()
    {
        show("a.jpg", MakeJpeg({.width = 200, .height = 100}));
        // The image and the box around it are separate widgets, and both have to open the menu. It
        // is hidden after each round, or the second round would find it open already and prove
        // nothing.
        for (QWidget* target : {static_cast<QWidget*>(window->Image1), static_cast<QWidget*>(window->ScrollBox1)}) {
            QVERIFY(!menu().isVisible());
            QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), target->mapToGlobal(QPoint(5, 5)));
            QApplication::sendEvent(target, &event);
            QTRY_VERIFY(menu().isVisible());
            menu().hide();
        }
    }

    void actualSizeIsTheWindowAsItAlwaysWas()
    {
        const Bytes jpeg = MakeJpeg({.width = 640, .height = 480});
        show("a.jpg", jpeg);
        QCOMPARE(window->ScrollBox1->size(), QSize(640, 480));
        QVERIFY(scrollBarsShown());
        const QImage image = shown();
        // The image is 4 pixels smaller than its box each way: 640 - 4 = 636 and 480 - 4 = 476.
        // The box has the picture's size, so the last four columns and rows are cut off, as the
        // copy from the reference shows.
        QCOMPARE(image.size(), QSize(636, 476));
        QCOMPARE(image, ReferenceImage(jpeg).copy(0, 0, 636, 476).convertToFormat(QImage::Format_RGB32));
    }

    void fitToWindowShowsTheWholePicture_data()
    {
        // The cases have either side as the limiting one, and the last needs no scaling at all.
        QTest::addColumn<QSize>("picture");
        QTest::newRow("landscape") << QSize(1600, 1200);
        QTest::newRow("portrait") << QSize(900, 1600);
        QTest::newRow("wide strip") << QSize(3000, 200);
        QTest::newRow("smaller than the window: not scaled up") << QSize(200, 150);
    }
    void fitToWindowShowsTheWholePicture()
    {
        QFETCH(QSize, picture);
        // Fit is chosen before a picture is there, so the picture is fitted from its first display
        // and not changed over from actual size.
        press(window.get(), QKeySequence(Qt::CTRL | Qt::Key_F));
        const Bytes jpeg = MakeJpeg({.width = picture.width(), .height = picture.height()});
        show("a.jpg", jpeg);

        const QSize area = clientUnderToolbar();
        const QSize inside = window->Image1->size();
        // Unlike at actual size, the box is here made 4 pixels larger than the image, so nothing
        // of the picture is cut off.
        QCOMPARE(window->ScrollBox1->size(), inside + QSize(4, 4));
        QVERIFY(!scrollBarsShown());
        // The picture has to fit inside the box's 4 pixels as well; only then is it shown
        // unscaled, and it can be compared exactly.
        if (picture.width() <= area.width() - 4 && picture.height() <= area.height() - 4) {
            QCOMPARE(inside, picture);
            QCOMPARE(shown(), ReferenceImage(jpeg).convertToFormat(QImage::Format_RGB32));
            return;
        }
        // Scaled down to touch the area on one side, proportions kept.
        QVERIFY(inside.width() == area.width() - 4 || inside.height() == area.height() - 4);
        // One side meets the area and neither passes it. The proportions are then compared by
        // cross-multiplying, without division: for a 1600 x 1200 picture, 536 x 402 gives 643200 -
        // 643200 = 0, and one pixel too much in height gives 1600, which is just the limit.
        QVERIFY(inside.width() <= area.width() - 4 && inside.height() <= area.height() - 4);
        // Within a pixel's rounding of the picture's proportions.
        QVERIFY(qAbs(qint64(inside.width()) * picture.height() - qint64(inside.height()) * picture.width())
                <= std::max(picture.width(), picture.height()));
        const QImage smooth = ReferenceImage(jpeg)
                                  .scaled(inside, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                  .convertToFormat(QImage::Format_RGB32);
        // Exact equality cannot be asked for: a fitted picture is decoded at a reduced scale,
        // while the reference is decoded in full and then scaled by Qt.
        const Difference difference = Compare(shown(), smooth);
        QVERIFY2(difference.mean < 6, qPrintable(QString::number(difference.mean)));
    }

    void fitFollowsTheWindowSize()
    {
        show("a.jpg", MakeJpeg({.width = 1600, .height = 1200}));
        views().SetView(WindowView::FitToWindow);
        QList<QSize> boxes;
        // The last size repeats the first, to show that the result depends on the window's size
        // alone and not on the sizes it had before.
        for (const QSize size : {QSize(546, 397), QSize(900, 700), QSize(300, 500), QSize(546, 397)}) {
            window->resize(size);
            QTRY_COMPARE(window->Client()->size(), size);
            // The area meets the client area under the toolbar on one side, without scroll bars.
            QTRY_VERIFY(window->ScrollBox1->width() == clientUnderToolbar().width()
                        || window->ScrollBox1->height() == clientUnderToolbar().height());
            QVERIFY(!scrollBarsShown());
            boxes << window->ScrollBox1->size();
        }
        QCOMPARE(boxes.last(), boxes.first());
        // The box grows with the 900 wide window and shrinks with the 300 wide one; without this,
        // a box that never changed would pass the comparison above.
        QVERIFY(boxes[1].width() > boxes[0].width() && boxes[2].width() < boxes[0].width());
    }

    void actualSizeAgainAfterFitting()
    {
        show("a.jpg", MakeJpeg({.width = 1600, .height = 1200}));
        views().SetView(WindowView::FitToWindow);
        QVERIFY(!scrollBarsShown());
        views().SetView(WindowView::ActualSize);
        QCOMPARE(window->ScrollBox1->size(), QSize(1600, 1200));
        QVERIFY(scrollBarsShown());
    }

    void theChoiceSurvivesTheNextDisplay()
    {
        // Both choices are made with no picture open, so they have to be kept by the views and not
        // by a picture. The first picture carries no orientation and stays 1600 x 1200.
        views().SetView(WindowView::FitToWindow);
        views().SetTurnAsCamera(true);
        show("a.jpg", MakeJpeg({.width = 1600, .height = 1200}));
        const QSize first = window->ScrollBox1->size();
        show("b.jpg", MakeJpeg({.width = 1200, .height = 1600, .app1 = ExifApp1({6})}));
        QCOMPARE(views().View(), WindowView::FitToWindow);
        QCOMPARE(checks(), QStringLiteral("-x-x"));
        // Turned, the tall picture lies like the first one.
        QCOMPARE(window->ScrollBox1->size(), first);
    }

    void turnsAsTheCameraDid_data()
    {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<bool>("fit");
        QTest::addColumn<QList<QRgb>>("quadrants");  // top left, top right, bottom left, bottom right
        // The stored picture has red and green above, blue and white below. A quarter clockwise
        // brings the left column to the top, bottom end first: blue, red above and white, green
        // below.
        QTest::newRow("upside down, actual size") << 3 << false << QList<QRgb>{W, B, G, R};
        QTest::newRow("a quarter clockwise, actual size") << 6 << false << QList<QRgb>{B, R, W, G};
        QTest::newRow("mirrored across the diagonal, fitted") << 5 << true << QList<QRgb>{R, B, G, W};
        QTest::newRow("a quarter anticlockwise, fitted") << 8 << true << QList<QRgb>{G, W, R, B};
    }
    void turnsAsTheCameraDid()
    {
        QFETCH(int, orientation);
        QFETCH(bool, fit);
        QFETCH(QList<QRgb>, quadrants);
        // The fitted cases use a larger picture so that it is likely to need scaling; at actual
        // size a small one is enough.
        const QSize stored = fit ? QSize(1200, 600) : QSize(240, 120);
        const Bytes jpeg = MakeJpeg({.width = stored.width(), .height = stored.height(),
                                     .colors = JpegColors::RgbQuadrants, .app1 = ExifApp1({orientation})});
        views().SetView(fit ? WindowView::FitToWindow : WindowView::ActualSize);
        show("turned.jpg", jpeg);

        // Off: the pixels as stored, exactly as without the option.
        if (!fit) {
            QCOMPARE(window->ScrollBox1->size(), stored);
            QCOMPARE(shown(), ReferenceImage(jpeg).copy(0, 0, 236, 116).convertToFormat(QImage::Format_RGB32));
        }

        views().SetTurnAsCamera(true);
        // Orientations 5 to 8 exchange width and height, so 240 x 120 becomes 120 x 240; 3 keeps
        // the size.
        const QSize turned = orientation >= 5 ? stored.transposed() : stored;
        if (!fit)
            QCOMPARE(window->ScrollBox1->size(), turned);
        const QImage image = shown();
        // At actual size the image lacks the last 4 pixels each way, so the quadrants are measured
        // from the full turned size; fitted, the image holds the whole picture.
        const QSize drawn = fit ? image.size() : turned;
        if (fit)
            QVERIFY(qAbs(double(drawn.width()) / drawn.height() - double(turned.width()) / turned.height()) < 0.05);
        const int w = drawn.width(), h = drawn.height();
        // The centres lie far from the borders between colours, where JPEG compression and scaling
        // mix them.
        const QPoint centres[] = {{w / 4, h / 4}, {3 * w / 4, h / 4}, {w / 4, 3 * h / 4}, {3 * w / 4, 3 * h / 4}};
        for (int i = 0; i < 4; ++i)
            QVERIFY2(Near(image.pixel(centres[i]), quadrants[i]), qPrintable(QString::number(i)));

        // Turning must not alter the stored pixels: switched off, the view is again exactly the
        // one before.
        views().SetTurnAsCamera(false);
        if (!fit)
            QCOMPARE(shown(), ReferenceImage(jpeg).copy(0, 0, 236, 116).convertToFormat(QImage::Format_RGB32));
    }

    void fullScreenShowsThePictureAloneFittedAndCentred()
    {
        show("a.jpg", MakeJpeg({.width = 3000, .height = 1000, .colors = JpegColors::RgbQuadrants}));
        // The same view object exists before, during and after full screen; it is only shown and
        // hidden, so the reference stays good throughout the test.
        TFullScreenView& view = *views().FullScreenView();
        QVERIFY(!view.isVisible());
        press(window.get(), QKeySequence(Qt::Key_F11));
        QVERIFY(view.isVisible());
        QVERIFY(view.isFullScreen());
        // Full screen starts fitted, whatever the window's view; the menu shows it.
        QCOMPARE(checks(), QStringLiteral("-xx-"));
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // The window system may give the final size only after the view is shown; the picture's
        // place is worked out from that size, so it is not read before.
        QTRY_COMPARE(view.size(), view.screen()->geometry().size());

        const QRect picture = view.PictureRect();
        QCOMPARE(picture.center(), view.rect().center());
        // Holds on screens no wider than 3000 pixels, since fitting does not enlarge. At three to
        // one, a view 1920 wide gives a picture 640 high, with black above and below.
        QCOMPARE(picture.width(), view.width());  // the wide picture meets both sides
        QVERIFY(qAbs(picture.height() - view.width() / 3) <= 1);
        settle();
        const QImage screen = view.grab().toImage();
        QCOMPARE(screen.pixel(0, 0), qRgb(0, 0, 0));
        QCOMPARE(screen.pixel(view.width() - 1, view.height() - 1), qRgb(0, 0, 0));
        // Five pixels in from the corners, to keep clear of edges blended by scaling.
        QVERIFY(Near(screen.pixel(picture.left() + 5, picture.top() + 5), R));
        QVERIFY(Near(screen.pixel(picture.right() - 5, picture.bottom() - 5), W));

        // Escape leaves; so does F11 again.
        press(&view, QKeySequence(Qt::Key_Escape));
        QVERIFY(!view.isVisible());
        QCOMPARE(checks(), QStringLiteral("x---"));
        press(window.get(), QKeySequence(Qt::Key_F11));
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        press(&view, QKeySequence(Qt::Key_F11));
        QVERIFY(!view.isVisible());
        QVERIFY(!views().IsFullScreen());
        QCOMPARE(window->ScrollBox1->size(), QSize(3000, 1000));
    }

    void slideshowGoesOnInFullScreen()
    {
        // One picture lies and the other stands, so the shape of the drawn rectangle tells which
        // of them is shown.
        folder->Write("s1.jpg", MakeJpeg({.width = 400, .height = 100}));
        folder->Write("s2.jpg", MakeJpeg({.width = 100, .height = 400}));
        {
            // The driver has to exist before the click, because it answers the dialog that the
            // click opens. Choosing one file lists both pictures of the folder.
            OpenDialogDriver driver(folder->FilePath("s1.jpg"));
            window->ToolButton1->click();
        }
        QCOMPARE(PictureFiles->Count(), 2);
        window->xpButton1Click();
        QVERIFY(window->Timer1->Enabled());
        views().SetFullScreen(true);
        TFullScreenView& view = *views().FullScreenView();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const QRect before = view.PictureRect();

        // The tick is called directly, so the test does not wait for the interval.
        window->Timer1->OnTimer();
        const QRect after = view.PictureRect();
        QVERIFY(views().IsFullScreen());
        QVERIFY(window->Timer1->Enabled());
        // Exactly one of the two rectangles is wider than high. This does not presume which
        // picture came first.
        QCOMPARE(before.width() > before.height(), !(after.width() > after.height()));
        QCOMPARE(after.center(), view.rect().center());

        // The window's stepping keys act in full screen too; Escape only leaves it.
        const int ticked = PictureIndex;
        // The index counts from 1 and there are two pictures, so 3 - ticked is the other one: from
        // 1 the right key leads to 2, from 2 the left key to 1.
        press(&view, QKeySequence(ticked == 1 ? Qt::Key_Right : Qt::Key_Left));
        QCOMPARE(PictureIndex, 3 - ticked);
        QCOMPARE(view.PictureRect(), before);
        press(&view, QKeySequence(Qt::Key_Escape));
        QVERIFY(!views().IsFullScreen());
        QVERIFY(window->Timer1->Enabled());
    }

    // Fitted, a picture decodes only at its scale: its failure is reported once,
    // and not again when the actual size decodes it in full.
    void decodingFailureFittedIsReportedOnce()
    {
        views().SetView(WindowView::FitToWindow);
        // Has to be in place before the picture is shown, since the report opens as a modal
        // window.
        ModalCatcher catcher;
        // 0xD8 is the marker for the start of an image; a second one within the scan data makes
        // libjpeg give up with the error checked below.
        show("damaged.jpg", WithMarkerInScanData(MakeJpeg({.width = 1600, .height = 1200}), 0.5, 0xD8));
        QVERIFY(catcher.waitForCount(1));
        QCOMPARE(catcher.at(0).text, QStringLiteral("JPEG error #%1.").arg(JERR_SOI_DUPLICATE));
        views().SetView(WindowView::ActualSize);
        waitForDecoding();
        // Handles what is still queued before counting; a second report waiting there would
        // otherwise go unseen.
        QVERIFY(HandlePostedEvents());
        QCOMPARE(catcher.count(), 1);
    }

    // A complete bitmap is scaled, not decoded again, and not on the window's
    // thread: the window goes on handling events while the smooth picture is made,
    // and a newer view change drops the work for the older one.
    void fittingACompletePictureScalesItInTheBackground()
    {
        const Bytes jpeg = MakeJpeg({.width = 2400, .height = 1600, .colors = JpegColors::RgbQuadrants,
                                     .app1 = ExifApp1({6})});
        show("large.jpg", jpeg);
        waitForDecoding();
        // Created only after the first decoding is complete, so that any count above 0 comes from
        // the view changes.
        const DecodingCount decodings(window->Image1->Picture());

        views().SetView(WindowView::FitToWindow);
        // Not yet settled right after the call: the call has returned while the smooth picture is
        // still to be made. The turn then comes while that work is outstanding.
        QVERIFY(!views().IsSettled());
        views().SetTurnAsCamera(true);
        QVERIFY(!views().IsSettled());
        const QImage image = shown();
        QCOMPARE(decodings(), 0);
        // Orientation 6 turns 2400 x 1600 into 1600 x 2400.
        QVERIFY(qAbs(double(image.width()) / image.height() - 1600.0 / 2400.0) < 0.02);
        const int w = image.width(), h = image.height();
        const QPoint centres[] = {{w / 4, h / 4}, {3 * w / 4, h / 4}, {w / 4, 3 * h / 4}, {3 * w / 4, 3 * h / 4}};
        const QRgb turned[] = {B, R, W, G};
        for (int i = 0; i < 4; ++i)
            QVERIFY2(Near(image.pixel(centres[i]), turned[i]), qPrintable(QString::number(i)));
        // The dropped work has to end too, not just the work whose result is shown.
        QTRY_COMPARE_WITH_TIMEOUT(BackgroundThreadCount(), 0, 30000);

        // Smooth: the area's mean, next to Qt's own smooth scaling of the same bitmap.
        views().SetTurnAsCamera(false);
        const QImage straight = shown();
        const QImage smooth = ReferenceImage(jpeg)
                                  .scaled(straight.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                  .convertToFormat(QImage::Format_RGB32);
        const Difference difference = Compare(straight, smooth);
        // Stricter than the limit for a picture decoded at a reduced scale, as both images here
        // are scaled from the full bitmap.
        QVERIFY2(difference.mean < 3, qPrintable(QString::number(difference.mean)));
        QCOMPARE(decodings(), 0);
    }

    // A file that ends early and declares a vast size holds a few rows: fitting it
    // reads those, and never makes the repeating rows below them whole.
    void fittingATruncatedFileTouchesOnlyTheRowsItHolds()
    {
        show("short.jpg", WithDeclaredSize(MakeJpeg({.width = 64, .height = 64}), 12000, 12000));
        waitForDecoding();
        // The peak is reset after the decoding, so that only the fitting and the drawing count
        // towards the growth.
        if (!ResetPeakMemory() || PeakMemory() < 0)
            QSKIP("the system does not tell a process's peak memory");
        const qint64 before = PeakMemory();
        views().SetView(WindowView::FitToWindow);
        // Waits for the smooth picture and draws it, which brings the whole cost of fitting into
        // the measurement.
        const QImage image = shown();
        QVERIFY(!image.isNull());
        const qint64 grown = PeakMemory() - before;
        // The bitmap is 432 MB; made whole, it would all be touched.
        QVERIFY2(grown < (64 << 20), qPrintable(QString::number(grown >> 20) + " MB"));
    }

    // At its actual size a turned picture is drawn through a transform: only what
    // shows is drawn, and no turned copy of the whole bitmap is made.
    void turningAtActualSizeMakesNoTurnedCopy()
    {
        show("tall.jpg", MakeJpeg({.width = 4800, .height = 3200, .colors = JpegColors::RgbQuadrants,
                                   .app1 = ExifApp1({6})}));
        waitForDecoding();
        // Draws once before measuring, so that memory taken by the first drawing does not count as
        // the cost of turning.
        window->Image1->grab(QRect(0, 0, 100, 100));
        if (!ResetPeakMemory() || PeakMemory() < 0)
            QSKIP("the system does not tell a process's peak memory");
        const qint64 before = PeakMemory();
        views().SetTurnAsCamera(true);
        QCOMPARE(window->ScrollBox1->size(), QSize(3200, 4800));
        // Settles without calling shown: a grab of the whole image would take about 61 MB at 4
        // bytes a pixel and break the limit by itself. The small grabs below draw just what they
        // need.
        settle();
        const QImage corner = window->Image1->grab(QRect(0, 0, 200, 200)).toImage();
        QVERIFY(Near(corner.pixel(100, 100), B));
        // The sampled pixel is at 3100, 4700 of the turned picture, in its bottom right quadrant,
        // which is the stored top right one.
        const QImage bottom = window->Image1->grab(QRect(3000, 4600, 200, 200)).toImage();
        QVERIFY(Near(bottom.pixel(100, 100), G));
        const qint64 grown = PeakMemory() - before;
        // The bitmap is 46 MB.
        QVERIFY2(grown < (16 << 20), qPrintable(QString::number(grown >> 20) + " MB"));
    }

    void keysLeaveTheSpinBoxAlone()
    {
        show("a.jpg", MakeJpeg({.width = 1600, .height = 1200}));
        // The spin box has the focus and gets the keys first. They must still reach the views, and
        // its text must stay "1".
        QCOMPARE(QApplication::focusWidget(), window->SpinEdit1);
        press(QApplication::focusWidget(), QKeySequence(Qt::CTRL | Qt::Key_F));
        QCOMPARE(views().View(), WindowView::FitToWindow);
        press(QApplication::focusWidget(), QKeySequence(Qt::CTRL | Qt::Key_0));
        QCOMPARE(views().View(), WindowView::ActualSize);
        QCOMPARE(window->SpinEdit1->text(), QStringLiteral("1"));
        QCOMPARE(window->ScrollBox1->size(), QSize(1600, 1200));
    }
};

// Supplies main with a QApplication, which the widgets need. The moc output is included below it
// because the Q_OBJECT class is defined in this source and not in a header.
QTEST_MAIN(ViewModesTest)
#include "test_view_modes.moc"
