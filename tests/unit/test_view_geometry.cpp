// The fitted views' sizes: the picture area fitted under the toolbar, and the
// libjpeg scale a fitted picture is decoded at.
#include "view/view_modes.h"
#include "platform/decoding/jpeg_scale.h"

#include <QTest>

class TestViewGeometry : public QObject {
    Q_OBJECT

private slots:
    void fittedBox_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSize>("area");
        QTest::addColumn<QSize>("box");
        // The inside is the area less 4 pixels of edges: 533 x 341 here.
        QTest::newRow("larger, the height decides") << QSize(1600, 1200) << QSize(537, 345) << QSize(458, 345);
        QTest::newRow("portrait") << QSize(1200, 1600) << QSize(537, 345) << QSize(259, 345);
        QTest::newRow("a strip meets the sides") << QSize(3000, 100) << QSize(537, 345) << QSize(537, 21);
        QTest::newRow("smaller: not scaled up, shown whole") << QSize(200, 150) << QSize(537, 345) << QSize(204, 154);
        QTest::newRow("exactly the inside") << QSize(533, 341) << QSize(537, 345) << QSize(537, 345);
        QTest::newRow("one pixel too wide") << QSize(534, 341) << QSize(537, 345) << QSize(537, 344);
        QTest::newRow("never below one pixel") << QSize(100000, 10) << QSize(537, 345) << QSize(537, 5);
        QTest::newRow("empty picture: no area") << QSize(0, 0) << QSize(537, 345) << QSize(0, 0);
        QTest::newRow("area smaller than the edges") << QSize(640, 480) << QSize(3, 2) << QSize(5, 5);
        QTest::newRow("screen pixels at scale 2") << QSize(6000, 4000) << QSize(1074, 690) << QSize(1033, 690);
    }
    void fittedBox()
    {
        QFETCH(QSize, picture);
        QFETCH(QSize, area);
        QFETCH(QSize, box);
        QCOMPARE(FittedBoxSize(picture, area, 4), box);
    }

    void decodeScale_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSize>("shown");
        QTest::addColumn<int>("numerator");
        QTest::newRow("24 MP on a 1920 x 1080 screen") << QSize(6000, 4000) << QSize(1620, 1080) << 3;
        QTest::newRow("24 MP in the designed window") << QSize(6000, 4000) << QSize(511, 341) << 1;
        QTest::newRow("just above an eighth") << QSize(6000, 4000) << QSize(751, 500) << 2;
        QTest::newRow("libjpeg rounds up: 1001 / 8 gives 126") << QSize(1001, 1001) << QSize(126, 126) << 1;
        QTest::newRow("the taller side decides") << QSize(800, 1600) << QSize(100, 401) << 3;
        QTest::newRow("seven eighths") << QSize(800, 800) << QSize(700, 700) << 7;
        QTest::newRow("one pixel less than full") << QSize(800, 800) << QSize(799, 799) << 8;
        QTest::newRow("full size") << QSize(800, 600) << QSize(800, 600) << 8;
        QTest::newRow("nothing shown") << QSize(800, 600) << QSize(0, 0) << 8;
    }
    void decodeScale()
    {
        QFETCH(QSize, picture);
        QFETCH(QSize, shown);
        QFETCH(int, numerator);
        QCOMPARE(JpegScaleNumerator(picture, shown), numerator);
        const QSize decoded = JpegScaledSize(picture, numerator);
        QVERIFY(decoded.width() >= shown.width() && decoded.height() >= shown.height());
    }
};

QTEST_APPLESS_MAIN(TestViewGeometry)
#include "test_view_geometry.moc"
