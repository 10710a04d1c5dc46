// Zoom and pan in the window: the zoom keys (+, = and -) wherever the focus is
// but in the delay box being edited, Ctrl+wheel about the pointer, the steps from
// 1/8 to 16 times, the picture decoded at the scale that covers the zoom and
// scaled smoothly below 100 %, sharp squares of picture pixels from 200 % on,
// only the part in view scaled (no more memory at 800 % than at 100 %), a zoom
// step drawn at once from the bitmap decoded already and a finer decoding with
// the coarser picture shown meanwhile, dragging a picture larger than the area,
// the scroll bars and wheel as before, the factor shown briefly and in the menu,
// fitted and smaller pictures in the middle of the area, no scroll bar for a moment
// in steps within the room, and the slideshow still waiting for its pictures.
#include "app/main_window.h"
#include "app/slide_pacing.h"
#include "view/picture_context_menu.h"
#include "view/view_modes.h"
#include "view/zoom_indicator.h"
#include "browse/show_picture.h"
#include "platform/controls/form_client.h"
#include "platform/controls/t_edit.h"
#include "platform/controls/t_image.h"
#include "platform/controls/t_scroll_box.h"
#include "platform/controls/t_spin_edit.h"
#include "platform/controls/t_xp_button.h"
#include "platform/decoding/background_work.h"
#include "platform/picture/jpeg_image.h"
#include "tests/support/decoding_count.h"
#include "tests/support/jpeg_fixtures.h"
#include "tests/support/picture_checks.h"

#include <QLabel>
#include <QScrollBar>
#include <QtTest>
#include <QtTest/qtestspontaneevent.h>

#include <memory>

namespace {

constexpr QRgb R = qRgb(255, 0, 0), G = qRgb(0, 255, 0), B = qRgb(0, 0, 255), W = qRgb(255, 255, 255);

// Counts the times the widgets it watches are shown.
struct ShowCount : QObject {
    int shown = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        shown += event->type() == QEvent::Show;
        return false;
    }
};

}  // namespace

class ZoomTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TempDir> folder;
    std::unique_ptr<TfrmMain> window;

    ViewModes& views() { return *window->Views; }
    TFormClient& client() { return *window->Client(); }
    QWidget* viewport() { return client().viewport(); }
    QLabel* indicator() { return views().WindowZoomIndicator(); }

    std::string show(const std::string& name, const Bytes& jpeg)
    {
        const std::string path = folder->Write(name, jpeg);
        ShowPicture(*window, path);
        return path;
    }

    TJPEGImage* picture() { return window->Image1->Picture().Jpeg(); }

    void waitForDecoding()
    {
        QVERIFY(picture());
        QTRY_VERIFY_WITH_TIMEOUT(picture()->IsDecoded(), 30000);
        QCoreApplication::processEvents();
    }

    void settle()
    {
        waitForDecoding();
        QTRY_VERIFY_WITH_TIMEOUT(views().IsSettled(), 30000);
        QCoreApplication::processEvents();
    }

    // A key as the user presses it, on the control with the focus.
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), modifiers);
    }

    // The picture's point (shown picture pixels) under a point of the client's viewport.
    QPointF pictureAt(QPoint inViewport)
    {
        const QPoint origin = window->Image1->mapTo(viewport(), QPoint(0, 0));
        return QPointF(inViewport - origin) / views().ZoomFactor();
    }

    // The middle of the part of the picture area that shows, in the viewport.
    QPoint middleOfWhatShows()
    {
        const QRect area(window->ScrollBox1->mapTo(viewport(), QPoint(0, 0)), window->ScrollBox1->size());
        return (area & viewport()->rect()).center();
    }

    // The room under the toolbar, in the canvas's coordinates.
    QRect room()
    {
        const QSize visible = client().viewport()->size();
        return QRect(QPoint(0, 24), QSize(visible.width(), visible.height() - 24));
    }

    void wheel(QWidget* over, QPoint at, int angle, Qt::KeyboardModifiers modifiers)
    {
        QWheelEvent event(QPointF(at), QPointF(over->mapToGlobal(at)), QPoint(), QPoint(0, angle), Qt::NoButton,
                          modifiers, Qt::NoScrollPhase, false);
        // As the window system delivers it (as QTest delivers keys): it goes up to
        // the parents the pointer is over until one takes it.
        QSpontaneKeyEvent::setSpontaneous(&event);
        qApp->notify(over, &event);
    }

    bool scrollBarsShown()
    {
        return client().horizontalScrollBar()->isVisible() || client().verticalScrollBar()->isVisible();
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
        QCOMPARE(QApplication::focusWidget(), window->SpinEdit1);
        // The delay box takes + and - as signs; the counter box passes them on.
        window->Edit2->setFocus(Qt::TabFocusReason);
    }

    void cleanup()
    {
        frmMain = nullptr;
        window.reset();
        folder.reset();
    }

    void zoomKeysStepThroughTheFactors()
    {
        show("a.jpg", MakeJpeg({.width = 400, .height = 300}));
        QCOMPARE(views().View(), WindowView::ActualSize);
        press(Qt::Key_Plus);
        QCOMPARE(views().View(), WindowView::Zoomed);
        QCOMPARE(views().ZoomFactor(), 1.5);
        // The zoomed picture whole inside the area's edges.
        QCOMPARE(window->ScrollBox1->size(), QSize(604, 454));
        QCOMPARE(window->Image1->size(), QSize(600, 450));
        press(Qt::Key_Plus, Qt::ShiftModifier);  // "+" as most keyboards type it
        QCOMPARE(views().ZoomFactor(), 2.0);
        press(Qt::Key_Minus);
        QCOMPARE(views().ZoomFactor(), 1.5);
        press(Qt::Key_Equal);
        QCOMPARE(views().ZoomFactor(), 2.0);
        press(Qt::Key_Plus, Qt::KeypadModifier);
        QCOMPARE(views().ZoomFactor(), 3.0);
        for (int i = 0; i < 10; ++i)
            press(Qt::Key_Minus, Qt::KeypadModifier);
        QCOMPARE(views().ZoomFactor(), 1.0 / 8);
        QCOMPARE(window->Image1->size(), QSize(50, 38));
        // Ctrl+0 and Ctrl+F as before.
        press(Qt::Key_0, Qt::ControlModifier);
        QCOMPARE(views().View(), WindowView::ActualSize);
        QCOMPARE(window->ScrollBox1->geometry(), QRect(0, 24, 400, 300));
        press(Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(views().View(), WindowView::FitToWindow);
        // From a fitted picture the next step up.
        press(Qt::Key_Plus);
        QCOMPARE(views().ZoomFactor(), 1.5);
        QCOMPARE(window->SpinEdit1->text(), QStringLiteral("1"));
    }

    void zoomKeysActWhereverTheFocusIs_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("outModifiers");
        // The delay box takes "-" as a sign: there Ctrl+"-" zooms out.
        QTest::newRow("delay box") << "SpinEdit1" << int(Qt::ControlModifier);
        QTest::newRow("counter box") << "Edit2" << int(Qt::NoModifier);
        QTest::newRow("slideshow button") << "xpButton1" << int(Qt::NoModifier);
    }
    void zoomKeysActWhereverTheFocusIs()
    {
        QFETCH(QString, control);
        QFETCH(int, outModifiers);
        show("a.jpg", MakeJpeg({.width = 200, .height = 100}));
        auto* focus = window->findChild<QWidget*>(control);
        QVERIFY(focus);
        focus->setFocus(Qt::TabFocusReason);
        press(Qt::Key_Equal);
        QCOMPARE(views().ZoomFactor(), 1.5);
        press(Qt::Key_Minus, Qt::KeyboardModifiers(outModifiers));
        press(Qt::Key_Minus, Qt::KeyboardModifiers(outModifiers));
        QCOMPARE(views().ZoomFactor(), 2.0 / 3);
        press(Qt::Key_Plus, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(views().ZoomFactor(), 1.0);
        QCOMPARE(window->SpinEdit1->text(), QStringLiteral("1"));
        QCOMPARE(QApplication::focusWidget(), focus);
    }

    // "+" and "-" are signs to the delay box, typed whether or not it was being
    // edited (the box has the focus at start); once typed, the box is being edited.
    void theDelayBoxKeepsItsSigns()
    {
        show("a.jpg", MakeJpeg({.width = 200, .height = 100}));
        TSpinEdit* spin = window->SpinEdit1;
        spin->setFocus(Qt::TabFocusReason);
        spin->selectAll();
        press(Qt::Key_Minus);
        press(Qt::Key_5);
        QCOMPARE(spin->text(), QStringLiteral("-5"));
        press(Qt::Key_Left);  // an editing key now
        QCOMPARE(spin->text(), QStringLiteral("-5"));
        press(Qt::Key_Return);
        spin->selectAll();
        press(Qt::Key_Plus, Qt::ShiftModifier);
        QCOMPARE(spin->text(), QStringLiteral("+"));
        press(Qt::Key_Minus, Qt::KeypadModifier);
        QCOMPARE(spin->text(), QStringLiteral("+-"));
        QCOMPARE(views().View(), WindowView::ActualSize);
        // "=" and Ctrl with + or - zoom from the box.
        press(Qt::Key_Equal);
        QCOMPARE(views().ZoomFactor(), 1.5);
        press(Qt::Key_Minus, Qt::ControlModifier);
        QCOMPARE(views().ZoomFactor(), 1.0);
        QCOMPARE(spin->text(), QStringLiteral("+-"));
    }

    void ctrlWheelZoomsAboutThePointer()
    {
        show("a.jpg", MakeJpeg({.width = 1200, .height = 900}));
        const QPoint pointer(300, 200);  // in the viewport, over the picture
        const QPointF before = pictureAt(pointer);
        wheel(window->Image1, window->Image1->mapFrom(viewport(), pointer), 120, Qt::ControlModifier);
        QCOMPARE(views().ZoomFactor(), 1.5);
        const QPointF after = pictureAt(pointer);
        QVERIFY2(qAbs(after.x() - before.x()) <= 1 && qAbs(after.y() - before.y()) <= 1,
                 qPrintable(QString("%1,%2 -> %3,%4").arg(before.x()).arg(before.y()).arg(after.x()).arg(after.y())));
        // Two notches out, then half notches as a fine wheel sends them.
        wheel(window->Image1, window->Image1->mapFrom(viewport(), pointer), -240, Qt::ControlModifier);
        QCOMPARE(views().ZoomFactor(), 2.0 / 3);
        wheel(window->Image1, window->Image1->mapFrom(viewport(), pointer), 60, Qt::ControlModifier);
        QCOMPARE(views().ZoomFactor(), 2.0 / 3);
        wheel(window->Image1, window->Image1->mapFrom(viewport(), pointer), 60, Qt::ControlModifier);
        QCOMPARE(views().ZoomFactor(), 1.0);
        // Over the workspace beside a smaller picture, too.
        wheel(viewport(), QPoint(viewport()->width() - 5, viewport()->height() - 5), -120, Qt::ControlModifier);
        QCOMPARE(views().ZoomFactor(), 2.0 / 3);
    }

    void keysZoomAboutTheMiddleOfWhatShows()
    {
        show("a.jpg", MakeJpeg({.width = 1200, .height = 900}));
        client().horizontalScrollBar()->setValue(100);
        client().verticalScrollBar()->setValue(80);
        const QPoint middle = middleOfWhatShows();
        const QPointF before = pictureAt(middle);
        press(Qt::Key_Plus);
        const QPointF after = pictureAt(middleOfWhatShows());
        QVERIFY2(qAbs(after.x() - before.x()) <= 1 && qAbs(after.y() - before.y()) <= 1,
                 qPrintable(QString("%1,%2 -> %3,%4").arg(before.x()).arg(before.y()).arg(after.x()).arg(after.y())));
    }

    // Back at actual size the picture shows from its top-left corner, whatever
    // the zoom had scrolled to.
    void actualSizeShowsTheTopLeftCorner()
    {
        show("a.jpg", MakeJpeg({.width = 1200, .height = 900}));
        press(Qt::Key_Plus);
        client().horizontalScrollBar()->setValue(client().horizontalScrollBar()->maximum());
        client().verticalScrollBar()->setValue(client().verticalScrollBar()->maximum());
        press(Qt::Key_0, Qt::ControlModifier);
        QCOMPARE(views().View(), WindowView::ActualSize);
        QCOMPARE(client().horizontalScrollBar()->value(), 0);
        QCOMPARE(client().verticalScrollBar()->value(), 0);
        QCOMPARE(window->ScrollBox1->mapTo(viewport(), QPoint(0, 0)), QPoint(0, 24));
    }

    // The scroll bars and the wheel work as they always did.
    void wheelWithoutCtrlScrollsTheZoomedPicture()
    {
        show("a.jpg", MakeJpeg({.width = 400, .height = 300}));
        press(Qt::Key_Plus);
        press(Qt::Key_Plus);
        QVERIFY(client().verticalScrollBar()->isVisible());
        const int before = client().verticalScrollBar()->value();
        wheel(window->Image1, QPoint(50, 50), -120, Qt::NoModifier);
        QVERIFY(client().verticalScrollBar()->value() > before);
        QCOMPARE(views().ZoomFactor(), 2.0);
        client().horizontalScrollBar()->setValue(client().horizontalScrollBar()->maximum());
        QCOMPARE(window->Image1->mapTo(viewport(), QPoint(window->Image1->width(), 0)).x() + 2,
                 viewport()->width());
    }

    void fittedAndSmallerPicturesAreInTheMiddleOfTheArea()
    {
        show("wide.jpg", MakeJpeg({.width = 1600, .height = 400}));
        press(Qt::Key_F, Qt::ControlModifier);
        QRect box = window->ScrollBox1->geometry();
        QVERIFY(qAbs((box.top() - room().top()) - (room().bottom() - box.bottom())) <= 1);
        QCOMPARE(box.left(), 0);  // meets both sides
        QCOMPARE(box.width(), room().width());

        show("tall.jpg", MakeJpeg({.width = 300, .height = 1200}));
        box = window->ScrollBox1->geometry();
        QVERIFY(qAbs((box.left() - room().left()) - (room().right() - box.right())) <= 1);
        QCOMPARE(box.top(), 24);

        // Zoomed smaller than the area: in its middle both ways.
        show("small.jpg", MakeJpeg({.width = 100, .height = 80}));
        press(Qt::Key_Plus);
        QCOMPARE(views().ZoomFactor(), 1.5);
        box = window->ScrollBox1->geometry();
        QCOMPARE(box.size(), QSize(154, 124));
        QVERIFY(qAbs((box.left() - room().left()) - (room().right() - box.right())) <= 1);
        QVERIFY(qAbs((box.top() - room().top()) - (room().bottom() - box.bottom())) <= 1);
        QVERIFY(!scrollBarsShown());

        // Actual size puts it back at the top-left corner, as always.
        press(Qt::Key_0, Qt::ControlModifier);
        QCOMPARE(window->ScrollBox1->geometry(), QRect(0, 24, 100, 80));
    }

    // Steps between two areas that fit the room bring no scroll bar, not even
    // for a moment: one coming and going repaints the whole window.
    void stepsWithinTheRoomBringNoScrollBar()
    {
        // Fits at 100 %; placed where it goes at 66.7 %, its height at 100 % would
        // not, nor the other way round.
        show("tall.jpg", MakeJpeg({.width = 200, .height = room().height() * 9 / 10}));
        QVERIFY(!scrollBarsShown());
        ShowCount bars;
        client().horizontalScrollBar()->installEventFilter(&bars);
        client().verticalScrollBar()->installEventFilter(&bars);
        press(Qt::Key_Minus);
        QCOMPARE(views().ZoomFactor(), 2.0 / 3);
        QCOMPARE(bars.shown, 0);
        press(Qt::Key_Plus);
        QCOMPARE(views().ZoomFactor(), 1.0);
        QCOMPARE(bars.shown, 0);
        QVERIFY(!scrollBarsShown());
    }

    // Below 100 % the picture is scaled smoothly, and a picture shown in that view
    // decodes at the libjpeg scale that covers the zoom.
    void belowFullSizeSmoothAtTheScaleThatCoversTheZoom()
    {
        const Bytes jpeg = MakeJpeg({.width = 1600, .height = 1200});
        show("a.jpg", jpeg);
        waitForDecoding();
        press(Qt::Key_Minus);  // 66.7 %
        press(Qt::Key_Minus);  // 50 %
        QCOMPARE(views().ZoomFactor(), 0.5);
        show("b.jpg", jpeg);
        QCOMPARE(picture()->DecodeScale(), 4);
        settle();
        const QImage image = window->Image1->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(window->Image1->size(), QSize(800, 600));
        // At 50 % libjpeg's half-size decoding is the picture as it shows.
        const QRect visible = window->Image1->visibleRegion().boundingRect();
        QCOMPARE(image.copy(visible), picture()->Bitmap().convertToFormat(QImage::Format_RGB32).copy(visible));
        press(Qt::Key_Minus);  // 33.3 %: from the bitmap there is, no new decoding
        QCOMPARE(picture()->DecodeScale(), 4);
        QCOMPARE(window->Image1->size(), QSize(533, 400));
        settle();
        const QImage third = window->Image1->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QRect shows = window->Image1->visibleRegion().boundingRect();
        const QImage decoded = ReferenceImage(jpeg).convertToFormat(QImage::Format_RGB32);
        const QImage smooth = decoded.scaled(533, 400, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const QImage nearest = decoded.scaled(533, 400, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        const double difference = Compare(third.copy(shows), smooth.copy(shows)).mean;
        const double sampled = Compare(third.copy(shows), nearest.copy(shows)).mean;
        QVERIFY2(difference < 6 && difference < sampled, qPrintable(QString::number(difference)));
    }

    // From 200 % on every picture pixel is a square of screen pixels; at 150 %
    // the pixels are smoothed.
    void aboveTwiceSizeEachPixelIsASharpSquare()
    {
        const Bytes jpeg = MakeJpeg({.width = 60, .height = 40});
        show("a.jpg", jpeg);
        settle();
        const QImage decoded = ReferenceImage(jpeg).convertToFormat(QImage::Format_RGB32);
        for (const double factor : {2.0, 4.0, 8.0}) {
            views().SetZoom(factor);
            settle();
            const QImage image = window->Image1->grab().toImage().convertToFormat(QImage::Format_RGB32);
            const int side = int(factor);
            for (int y = 0; y + 1 < decoded.height() && (y + 1) * side <= image.height(); y += 3)
                for (int x = 0; x + 1 < decoded.width() && (x + 1) * side <= image.width(); x += 3)
                    for (int dy = 0; dy < side; ++dy)
                        for (int dx = 0; dx < side; ++dx)
                            if (image.pixel(x * side + dx, y * side + dy) != decoded.pixel(x, y))
                                QFAIL(qPrintable(QString("at %1: (%2, %3)").arg(factor).arg(x).arg(y)));
        }
        views().SetZoom(1.5);
        settle();
        const QImage image = window->Image1->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // Nearest pixels would repeat every other screen pixel or so; smoothed, few repeat.
        int same = 0, pairs = 0;
        for (int y = 0; y < image.height(); y += 7)
            for (int x = 0; x + 1 < image.width(); ++x, ++pairs)
                same += image.pixel(x, y) == image.pixel(x + 1, y);
        QVERIFY2(same * 5 < pairs, qPrintable(QString("%1 of %2").arg(same).arg(pairs)));
    }

    // A step draws at once from the bitmap decoded already: nothing is decoded
    // again, and enlarged nothing is made in the background either.
    void aZoomStepDrawsFromTheDecodedBitmap()
    {
        show("a.jpg", MakeJpeg({.width = 1600, .height = 1200, .colors = JpegColors::RgbQuadrants}));
        settle();
        const DecodingCount decodings(window->Image1->Picture());
        press(Qt::Key_Plus);
        QVERIFY(views().IsSettled());
        QCOMPARE(BackgroundThreadCount(), 0);
        QVERIFY(Near(window->Image1->grab(QRect(100, 100, 1, 1)).toImage().pixel(0, 0), R));
        // Down: the bitmap's rows drawn unsmoothed at once, the smooth picture after.
        press(Qt::Key_Minus);
        press(Qt::Key_Minus);
        QCOMPARE(views().ZoomFactor(), 2.0 / 3);
        QVERIFY(Near(window->Image1->grab(QRect(100, 100, 1, 1)).toImage().pixel(0, 0), R));
        settle();
        QCOMPARE(decodings(), 0);
    }

    // A zoom that needs a finer decoding than the bitmap has starts it in the
    // background and shows the coarser bitmap enlarged until it is complete.
    void aFinerDecodingFollowsWithTheCoarserPictureShown()
    {
        show("a.jpg", MakeJpeg({.width = 4000, .height = 3000, .colors = JpegColors::RgbQuadrants}));
        press(Qt::Key_F, Qt::ControlModifier);
        settle();
        const int fitted = picture()->DecodeScale();
        QVERIFY(fitted < 8);
        int steps = 0;
        while (picture()->DecodeScale() == fitted && steps++ < 8)
            press(Qt::Key_Plus);
        QVERIFY(picture()->DecodeScale() > fitted);
        // No event has been handled since: the decoding's end cannot have been taken.
        QVERIFY(!picture()->IsDecoded());
        QVERIFY(!picture()->StandIn().isNull());
        QCOMPARE(picture()->StandIn().width(), (4000 * fitted + 7) / 8);
        QVERIFY(!views().IsSettled());
        const QRect visible = window->Image1->visibleRegion().boundingRect();
        const QImage image = window->Image1->grab(visible).toImage();
        // What shows is the picture, its quadrants where they belong.
        const QSize drawn = window->Image1->size();
        for (const auto& [at, colour] : {std::pair{QPoint(drawn.width() / 4, drawn.height() / 4), R},
                                         std::pair{QPoint(3 * drawn.width() / 4, drawn.height() / 4), G},
                                         std::pair{QPoint(drawn.width() / 4, 3 * drawn.height() / 4), B},
                                         std::pair{QPoint(3 * drawn.width() / 4, 3 * drawn.height() / 4), W}})
            if (visible.contains(at))
                QVERIFY(Near(image.pixel(at - visible.topLeft()), colour));
        settle();
        QVERIFY(picture()->StandIn().isNull());
    }

    void dragPansAPictureLargerThanTheArea()
    {
        show("a.jpg", MakeJpeg({.width = 1200, .height = 900}));
        press(Qt::Key_Plus);
        QVERIFY(views().CanPan());
        QCOMPARE(window->Image1->cursor().shape(), Qt::OpenHandCursor);
        QScrollBar* across = client().horizontalScrollBar();
        QScrollBar* down = client().verticalScrollBar();
        across->setValue(200);
        down->setValue(200);
        QTest::mousePress(window->Image1, Qt::LeftButton, {}, window->Image1->mapFrom(viewport(), QPoint(200, 150)));
        QCOMPARE(window->Image1->cursor().shape(), Qt::ClosedHandCursor);
        QTest::mouseMove(window->Image1, window->Image1->mapFrom(viewport(), QPoint(150, 110)));
        QTest::mouseMove(window->Image1, window->Image1->mapFrom(viewport(), QPoint(140, 90)));
        QTest::mouseRelease(window->Image1, Qt::LeftButton, {}, window->Image1->mapFrom(viewport(), QPoint(140, 90)));
        QCOMPARE(across->value(), 260);
        QCOMPARE(down->value(), 260);
        QCOMPARE(window->Image1->cursor().shape(), Qt::OpenHandCursor);

        // A picture that fits cannot be dragged.
        show("small.jpg", MakeJpeg({.width = 120, .height = 90}));
        QVERIFY(!views().CanPan());
        QVERIFY(!window->Image1->testAttribute(Qt::WA_SetCursor));
        QTest::mousePress(window->Image1, Qt::LeftButton, {}, QPoint(50, 50));
        QTest::mouseMove(window->Image1, QPoint(10, 10));
        QTest::mouseRelease(window->Image1, Qt::LeftButton, {}, QPoint(10, 10));
        QVERIFY(!window->Image1->testAttribute(Qt::WA_SetCursor));
    }

    void theFactorShowsBrieflyAndInTheMenu()
    {
        show("a.jpg", MakeJpeg({.width = 400, .height = 300}));
        QVERIFY(!indicator()->isVisible());
        press(Qt::Key_Plus);
        QVERIFY(indicator()->isVisible());
        QCOMPARE(indicator()->text(), QStringLiteral("150 %"));
        // Over the picture area that shows, at its top, in the middle.
        const QRect area(window->ScrollBox1->mapTo(viewport(), QPoint(0, 0)), window->ScrollBox1->size());
        const QRect shows = area & viewport()->rect();
        QVERIFY(shows.contains(indicator()->geometry()));
        QVERIFY(qAbs(indicator()->geometry().center().x() - shows.center().x()) <= 1);
        QCOMPARE(views().ContextMenu()->ZoomFactor->text(), QStringLiteral("Zoom 150 %"));
        press(Qt::Key_F, Qt::ControlModifier);
        const QString fitted = indicator()->text();
        QVERIFY(fitted.endsWith(QStringLiteral(" %")));
        QCOMPARE(views().ContextMenu()->ZoomFactor->text(), QStringLiteral("Zoom ") + fitted);
        // It goes after a second.
        QTRY_VERIFY_WITH_TIMEOUT(!indicator()->isVisible(), 5 * ZoomIndicator::kShownMs);
        QVERIFY(!views().FullScreenZoomIndicator()->isVisible());
    }

    // Only the part in view is scaled: a large picture at 150 % and at 800 % takes
    // no more memory than at its actual size.
    void onlyThePartInViewIsScaled()
    {
        show("large.jpg", MakeJpeg({.width = 4000, .height = 3000, .colors = JpegColors::RgbQuadrants}));
        settle();
        window->Image1->grab(QRect(0, 0, 100, 100));
        if (!ResetPeakMemory() || PeakMemory() < 0)
            QSKIP("the system does not tell a process's peak memory");
        const qint64 before = PeakMemory();
        for (const double factor : {1.5, 3.0, 8.0}) {
            views().SetZoom(factor);
            settle();
            QVERIFY(Near(window->Image1->grab(window->Image1->visibleRegion().boundingRect()).toImage().pixel(5, 5),
                         R));
        }
        QCOMPARE(window->Image1->size(), QSize(32000, 24000));
        // The bitmap is 36 MB; at 150 % a whole smooth copy would be 108 MB.
        const qint64 grown = PeakMemory() - before;
        QVERIFY2(grown < (16 << 20), qPrintable(QString::number(grown >> 20) + " MB"));
    }

    // The slideshow still waits for pictures complete on the screen.
    void zoomedPicturesAreCompleteOnTheScreen()
    {
        show("a.jpg", MakeJpeg({.width = 400, .height = 300}));
        views().SetZoom(3);
        show("b.jpg", MakeJpeg({.width = 3000, .height = 2000, .progressive = true}));
        QVERIFY(!ShownPictureComplete(*window));
        QTRY_VERIFY_WITH_TIMEOUT(ShownPictureComplete(*window), 30000);
        QVERIFY(views().IsSettled());
    }
};

QTEST_MAIN(ZoomTest)
#include "test_zoom.moc"
