// The view geometry both views share, at the screen scale factors people use
// (1, 1.25, 1.5, 2): zoom steps, zooming about the pointer, fitting, the pan's
// limits and the full screen's room.
#include "view/view_geometry.h"
#include "view/zoom_steps.h"

#include <QTest>

#include <cmath>

namespace {

constexpr double kScales[] = {1, 1.25, 1.5, 2};

// The picture is in its own pixels, the room and the frame in widget pixels; the frame is the
// width of one edge. A widget length times the scale, or a picture length times the factor, is a
// length in screen pixels.
ViewGeometry Geometry(double scale, QSize picture, QSize room, int frame = 0)
{
    ViewGeometry geometry;
    geometry.SetScale(scale);
    geometry.SetPicture(picture);
    geometry.SetRoom(room);
    geometry.SetFrame(frame);
    return geometry;
}

// Puts the scale into the row's name, so that a failure tells which scale it came from and rows
// added in a loop stay distinct.
QByteArray Row(const char* name, double scale)
{
    return QByteArray(name) + " at " + QByteArray::number(scale);
}

// Where the picture's point `point` (picture pixels) shows in the room, at `scale`.
QPointF Shows(const ViewGeometry& geometry, double scale, QPointF point)
{
    // The factor takes picture pixels to screen pixels and the division takes those to widget
    // pixels: at factor 3 and scale 1.5, a point 100 pixels into the picture shows 200 widget
    // pixels from its left edge.
    return QPointF(geometry.PictureRect().topLeft()) + point * geometry.Factor() / scale;
}

QPointF PointUnder(const ViewGeometry& geometry, double scale, QPointF at)
{
    // The inverse of Shows: the picture point that lies under a place in the room.
    return (at - QPointF(geometry.PictureRect().topLeft())) * scale / geometry.Factor();
}

}  // namespace

class TestViewZoomAndPan : public QObject {
    Q_OBJECT

private slots:
    void zoomSteps_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<int>("view");  // WindowView; Zoomed at `from`
        QTest::addColumn<double>("from");
        QTest::addColumn<int>("steps");
        QTest::addColumn<int>("expectedView");
        QTest::addColumn<double>("expected");
        // The views go into the table as plain ints, since its columns are declared as int.
        const int actual = int(WindowView::ActualSize), fit = int(WindowView::FitToWindow),
                  zoomed = int(WindowView::Zoomed);
        for (double s : kScales) {
            QTest::newRow(Row("in from actual size", s)) << s << QSize(800, 600) << actual << 1.0 << 1 << zoomed << 1.5;
            QTest::newRow(Row("out from actual size", s)) << s << QSize(800, 600) << actual << 1.0 << -1 << zoomed
                                                          << 2.0 / 3;
            QTest::newRow(Row("three notches in", s)) << s << QSize(800, 600) << zoomed << 1.0 << 3 << zoomed << 3.0;
            QTest::newRow(Row("in at the largest step", s)) << s << QSize(80, 60) << zoomed << 16.0 << 1 << zoomed
                                                            << 16.0;
            QTest::newRow(Row("out at the smallest step", s)) << s << QSize(800, 600) << zoomed << 0.125 << -1
                                                              << zoomed << 0.125;
            // 6000 x 4000 fitted into 1000 x 800 widget pixels.
            const double fitted = std::floor(1000 * s) / 6000;
            // The comparison is strict, so a step equal to the fitted factor would not count: at
            // scale 1.5 that factor is exactly 0.25. Taking the first match as the nearest relies
            // on the steps being in ascending order.
            QTest::newRow(Row("in from fit: the next step above", s))
                << s << QSize(6000, 4000) << fit << fitted << 1 << zoomed
                << *std::find_if(ZoomSteps().begin(), ZoomSteps().end(), [&](double z) { return z > fitted; });
            // The fitted factor is about 0.017 at scale 1 and 0.033 at scale 2, already below the
            // smallest step of 0.125. Zooming out must not jump up to that step, nor leave the
            // fitted view.
            QTest::newRow(Row("out from fit at the smallest step stays fitted", s))
                << s << QSize(60000, 4000) << fit << std::floor(1000 * s) / 60000 << -1 << fit
                << std::floor(1000 * s) / 60000;
            QTest::newRow(Row("no picture: the view stays", s)) << s << QSize(0, 0) << fit << 1.0 << 1 << fit << 1.0;
        }
    }
    void zoomSteps()
    {
        QFETCH(double, scale);
        QFETCH(QSize, picture);
        QFETCH(int, view);
        QFETCH(double, from);
        QFETCH(int, steps);
        QFETCH(int, expectedView);
        QFETCH(double, expected);
        ViewGeometry geometry = Geometry(scale, picture, QSize(1000, 800));
        // A zoomed view is entered through ZoomTo, which also sets its factor; the other views
        // work out their own.
        if (WindowView(view) == WindowView::Zoomed)
            geometry.ZoomTo(from);
        else
            geometry.SetView(WindowView(view));
        // Confirms the starting factor, so that a wrong start is not taken for a wrong step.
        QVERIFY(qAbs(geometry.Factor() - from) < 1e-9);
        // The result tells whether there was a picture to zoom, not whether the factor changed: at
        // the largest and smallest steps it is still true.
        QCOMPARE(geometry.ZoomSteps(steps), !picture.isEmpty());
        QCOMPARE(int(geometry.View()), expectedView);
        QVERIFY2(qAbs(geometry.Factor() - expected) < 1e-9, qPrintable(QString::number(geometry.Factor())));
    }

    void zoomIsHeldToItsEnds()
    {
        for (double s : kScales) {
            ViewGeometry geometry = Geometry(s, QSize(800, 600), QSize(1000, 800));
            // Factors beyond the ends are brought to the nearest end, not refused: 100 becomes the
            // largest zoom and 0.01 the smallest.
            geometry.ZoomTo(100);
            QCOMPARE(geometry.Factor(), LargestZoom());
            geometry.ZoomTo(0.01);
            QCOMPARE(geometry.Factor(), SmallestZoom());
            // A widget cannot be larger than Qt allows: a long strip zooms less.
            ViewGeometry strip = Geometry(s, QSize(4000000, 10), QSize(1000, 800));
            strip.ZoomTo(16);
            // At 16 the strip would be 64000000 pixels wide, while 1 << 24 is 16777216, so the
            // factor has to end below about 4.2.
            QVERIFY(strip.DrawnSize().width() < (1 << 24));
        }
    }

    // The picture's point under the pointer stays under it, whether the picture
    // has a frame (the window's) or not (full screen), wherever it was panned.
    void zoomAboutThePointer_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<int>("frame");
        QTest::addColumn<QPoint>("pan");
        QTest::addColumn<QPointF>("pointer");
        QTest::addColumn<int>("steps");
        for (double s : kScales)
            for (int frame : {0, 2}) {
                const QByteArray framed = frame ? " framed" : "";
                QTest::newRow(Row("in at the top-left" + framed, s))
                    << s << frame << QPoint(0, 0) << QPointF(3, 4) << 1;
                QTest::newRow(Row("in in the middle, panned" + framed, s))
                    << s << frame << QPoint(700, 300) << QPointF(500, 400) << 2;
                // A pan of 5000 is more than the picture's own 4000 x 3000 pixels, so this asks
                // for the far corner at every scale.
                QTest::newRow(Row("in at the bottom-right" + framed, s))
                    << s << frame << QPoint(5000, 5000) << QPointF(997, 795) << 1;
                QTest::newRow(Row("out in the middle" + framed, s))
                    << s << frame << QPoint(500, 300) << QPointF(480, 390) << -1;
            }
    }
    void zoomAboutThePointer()
    {
        QFETCH(double, scale);
        QFETCH(int, frame);
        QFETCH(QPoint, pan);
        QFETCH(QPointF, pointer);
        QFETCH(int, steps);
        // 4000 x 3000 at 100 % is larger than the room at every scale, and stays so
        // a step out.
        ViewGeometry geometry = Geometry(scale, QSize(4000, 3000), QSize(1000, 800), frame);
        geometry.ZoomTo(1);
        geometry.SetPan(pan);
        // Taken before the zoom, while the old factor and pan still hold.
        const QPointF point = PointUnder(geometry, scale, pointer);
        geometry.ZoomSteps(steps, pointer);
        // If the factor had not changed, the check below would pass without testing anything.
        QVERIFY(geometry.Factor() != 1);
        const QPointF now = Shows(geometry, scale, point);
        // One widget pixel of slack, because the picture's rectangle lies on whole pixels.
        QVERIFY2(qAbs(now.x() - pointer.x()) <= 1 && qAbs(now.y() - pointer.y()) <= 1,
                 qPrintable(QStringLiteral("%1, %2").arg(now.x()).arg(now.y())));
    }

    // Without a pointer, the middle of what shows stays in the middle.
    void zoomKeepsTheMiddle()
    {
        for (double s : kScales) {
            ViewGeometry geometry = Geometry(s, QSize(4000, 3000), QSize(1000, 800));
            geometry.ZoomTo(1);
            geometry.CentrePan();
            // (500, 400) is the middle of the 1000 x 800 room.
            const QPointF middle = PointUnder(geometry, s, QPointF(500, 400));
            geometry.ZoomSteps(1);
            const QPointF shows = Shows(geometry, s, middle);
            QVERIFY(qAbs(shows.x() - 500) <= 1 && qAbs(shows.y() - 400) <= 1);
        }
    }

    void fit_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSize>("room");
        QTest::addColumn<int>("frame");
        for (double s : kScales) {
            QTest::newRow(Row("landscape, the width decides", s)) << s << QSize(6000, 2000) << QSize(1000, 800) << 0;
            QTest::newRow(Row("portrait, the height decides", s)) << s << QSize(3000, 4000) << QSize(1000, 800) << 0;
            QTest::newRow(Row("framed", s)) << s << QSize(6000, 4000) << QSize(537, 345) << 2;
            // At scale 1 the height would be 10 * 533 / 100000, about 0.05, and is held at one
            // pixel.
            QTest::newRow(Row("a strip keeps a pixel", s)) << s << QSize(100000, 10) << QSize(537, 345) << 2;
            QTest::newRow(Row("smaller: never scaled up", s)) << s << QSize(200, 150) << QSize(1000, 800) << 0;
            QTest::newRow(Row("odd room", s)) << s << QSize(1601, 1203) << QSize(333, 251) << 1;
        }
    }
    void fit()
    {
        QFETCH(double, scale);
        QFETCH(QSize, picture);
        QFETCH(QSize, room);
        QFETCH(int, frame);
        ViewGeometry geometry = Geometry(scale, picture, room, frame);
        geometry.SetView(WindowView::FitToWindow);
        const QSize drawn = geometry.DrawnSize();
        // The edges round up and the room rounds down, so the inside is never overstated. A room
        // 333 wide at scale 1.25 with a frame of 1 is 416 screen pixels less 3, which leaves 413.
        const int edges = int(std::ceil(2 * frame * scale));
        const QSize inside(int(std::floor(room.width() * scale)) - edges,
                           int(std::floor(room.height() * scale)) - edges);
        QVERIFY(drawn.width() <= picture.width() && drawn.height() <= picture.height());
        QVERIFY(drawn.width() <= inside.width() && drawn.height() <= inside.height());
        QVERIFY(drawn.width() >= 1 && drawn.height() >= 1);
        // A picture too large on either side must fill the inside on at least one; otherwise it is
        // drawn at its own size.
        if (picture.width() > inside.width() || picture.height() > inside.height())
            QVERIFY(drawn.width() == inside.width() || drawn.height() == inside.height());
        else
            QCOMPARE(drawn, picture);
        // Proportions within the rounding of the shorter side.
        const double across = double(picture.height()) * drawn.width() / picture.width();
        QVERIFY(drawn.height() == 1 || qAbs(across - drawn.height()) <= 1);
        // The fitted box shows whole, in the room's middle: nothing to pan.
        QVERIFY(!geometry.CanPan());
        const QRect box = geometry.BoxRect();
        QVERIFY(QRect(QPoint(0, 0), room).contains(box));
        // QRect::right() is the last column inside, hence the extra 1. An odd remainder cannot be
        // split evenly: a box 200 wide in a room of 333 has 66 on the left and 67 on the right.
        QVERIFY(qAbs(box.left() - (room.width() - box.right() - 1)) <= 1);
        QVERIFY(qAbs(box.top() - (room.height() - box.bottom() - 1)) <= 1);
        // Its decoding is the smallest eighth not below it.
        const int eighths = geometry.DecodeScale();
        // Rounds up as libjpeg does: a side of 1001 at one eighth gives 126.
        const auto decoded = [&](int m, int side) { return (side * m + 7) / 8; };
        QVERIFY(decoded(eighths, picture.width()) >= drawn.width());
        QVERIFY(decoded(eighths, picture.height()) >= drawn.height());
        // One eighth less must fall short on at least one side, or the picture would be decoded
        // larger than needed.
        QVERIFY(eighths == 1 || decoded(eighths - 1, picture.width()) < drawn.width()
                || decoded(eighths - 1, picture.height()) < drawn.height());
    }

    void panLimits_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QPoint>("drag");
        for (double s : kScales) {
            // The picture moves with the drag, so this row and the next push it against opposite
            // corners. 90000 is beyond the range at every scale.
            QTest::newRow(Row("dragged far right and down", s)) << s << QSize(4000, 3000) << QPoint(90000, 90000);
            QTest::newRow(Row("dragged far left and up", s)) << s << QSize(4000, 3000) << QPoint(-90000, -90000);
            // Only the width can be panned here; the height, at most 300 widget pixels, must stay
            // centred whatever the drag.
            QTest::newRow(Row("wider only", s)) << s << QSize(4000, 300) << QPoint(-90000, -90000);
            QTest::newRow(Row("smaller than the room", s)) << s << QSize(300, 200) << QPoint(-500, 700);
        }
    }
    void panLimits()
    {
        QFETCH(double, scale);
        QFETCH(QSize, picture);
        QFETCH(QPoint, drag);
        const QSize room(1000, 800);
        ViewGeometry geometry = Geometry(scale, picture, room);
        geometry.ZoomTo(1);
        // The drag starts from the middle, so both directions have some way to go before they meet
        // a limit.
        geometry.CentrePan();
        geometry.PanBy(drag);
        const QSize range = geometry.ScrollRange();
        const QPoint pan = geometry.Pan();
        QVERIFY(pan.x() >= 0 && pan.x() <= range.width() && pan.y() >= 0 && pan.y() <= range.height());
        // A side larger than the room covers it, in widget and in screen pixels;
        // a smaller one sits in the middle and does not move.
        const QRect shown = geometry.PictureRect();
        const QRect screen = geometry.ScreenPictureRect();
        const QSize screenRoom(int(std::floor(room.width() * scale)), int(std::floor(room.height() * scale)));
        // Checks one axis: the first three values are in widget pixels, the last three in screen
        // pixels. A QVERIFY that fails in here leaves only the lambda, so the other axis is still
        // checked.
        const auto check = [&](int start, int extent, int side, int screenStart, int drawn, int screenSide) {
            if (extent > side) {
                QVERIFY(start <= 0 && start + extent >= side);
                // The screen's pixels are checked on their own, since rounding between the two
                // units could leave an uncovered line at an edge that the widget's numbers do not
                // show.
                QVERIFY(screenStart <= 0 && screenStart + drawn >= screenSide);
            } else {
                // Whole-number halving: a side of 240 in a room of 1000 starts at 380.
                QCOMPARE(start, (side - extent) / 2);
            }
        };
        check(shown.x(), shown.width(), room.width(), screen.x(), screen.width(), screenRoom.width());
        check(shown.y(), shown.height(), room.height(), screen.y(), screen.height(), screenRoom.height());
        QCOMPARE(geometry.CanPan(), shown.width() > room.width() || shown.height() > room.height());
    }

    // The picture goes with the pointer that drags it.
    void dragMovesThePicture()
    {
        for (double s : kScales) {
            ViewGeometry geometry = Geometry(s, QSize(4000, 3000), QSize(1000, 800), 2);
            geometry.ZoomTo(1);
            geometry.CentrePan();
            const QRect before = geometry.PictureRect();
            // Small enough to stay clear of the limits: even at scale 2 the middle is about 500
            // pixels from them across and 350 down. The move must therefore be exact.
            geometry.PanBy(QPoint(30, -20));
            QCOMPARE(geometry.PictureRect(), before.translated(30, -20));
        }
    }

    // Full screen: the room is the screen in widget pixels; the fitted picture
    // fills its screen pixels on one side, in its middle, and keeps the place it
    // was panned to when the screen's size changes.
    void fullScreenRoom_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<QSize>("screen");  // in screen pixels
        QTest::addColumn<QSize>("drawn");
        QTest::addColumn<int>("eighths");
        for (double s : kScales)
            QTest::newRow(Row("24 MP on 1920 x 1080", s)) << s << QSize(1920, 1080) << QSize(1620, 1080) << 3;
        QTest::newRow("24 MP on 2560 x 1440 at 1.25") << 1.25 << QSize(2560, 1440) << QSize(2160, 1440) << 3;
        // 3/8 of 6000 x 4000 is 2250 x 1500, less than the 2700 x 1800 drawn, so this row needs
        // 4/8.
        QTest::newRow("24 MP on 2880 x 1800 at 1.5") << 1.5 << QSize(2880, 1800) << QSize(2700, 1800) << 4;
    }
    void fullScreenRoom()
    {
        QFETCH(double, scale);
        QFETCH(QSize, screen);
        QFETCH(QSize, drawn);
        QFETCH(int, eighths);
        const QSize room(int(screen.width() / scale), int(screen.height() / scale));
        ViewGeometry geometry = Geometry(scale, QSize(6000, 4000), room);
        geometry.SetView(WindowView::FitToWindow);
        QCOMPARE(geometry.DrawnSize(), drawn);
        QCOMPARE(geometry.DecodeScale(), eighths);
        const QRect rect = geometry.ScreenPictureRect();
        QVERIFY(qAbs(rect.center().x() - (screen.width() - 1) / 2) <= 2);
        // The height decides in every row, so the picture starts at the top edge and only its
        // sides leave room.
        QCOMPARE(rect.top(), 0);

        geometry.ZoomTo(1);
        geometry.CentrePan();
        // Moves the view off the middle, so that a resize which merely centred the picture again
        // would fail.
        geometry.PanBy(QPoint(-100, 50));
        // Must be taken before the room changes, as it depends on the room's size and on the pan.
        const QPointF middle = PointUnder(geometry, scale, QPointF(room.width() / 2.0, room.height() / 2.0));
        geometry.ResizeRoom(room - QSize(200, 100));
        const QSize smaller = room - QSize(200, 100);
        const QPointF after = PointUnder(geometry, scale, QPointF(smaller.width() / 2.0, smaller.height() / 2.0));
        // The difference is in picture pixels. At 100 % one widget pixel covers as many of them as
        // the scale, so this allows two widget pixels.
        QVERIFY(qAbs(after.x() - middle.x()) <= 2 * scale && qAbs(after.y() - middle.y()) <= 2 * scale);
    }

    void wheelNotches_data()
    {
        QTest::addColumn<QList<int>>("angles");
        QTest::addColumn<QList<int>>("notches");
        QTest::newRow("whole notches") << QList<int>{120, -240} << QList<int>{1, -2};
        // A notch is 120, so the third turn completes one and the fourth leaves 40 over.
        QTest::newRow("a high-resolution wheel") << QList<int>{40, 40, 40, 40} << QList<int>{0, 0, 1, 0};
        // 90 + 90 gives one notch and leaves 60, which the turn back by 60 uses up without a
        // notch.
        QTest::newRow("the rest is kept across turns") << QList<int>{90, 90, -60} << QList<int>{0, 1, 0};
        QTest::newRow("back the other way") << QList<int>{-60, -60, 30} << QList<int>{0, -1, 0};
    }
    void wheelNotches()
    {
        QFETCH(QList<int>, angles);
        QFETCH(QList<int>, notches);
        // One object takes all the turns of a row, because it carries the rest from one call to
        // the next. It needs no picture or room for this.
        ViewGeometry geometry;
        for (int i = 0; i < angles.size(); ++i)
            QCOMPARE(geometry.WheelNotches(angles[i]), notches[i]);
    }
};

// The geometry is plain arithmetic without a widget, so no application object is made.
QTEST_APPLESS_MAIN(TestViewZoomAndPan)
#include "test_view_zoom_and_pan.moc"
