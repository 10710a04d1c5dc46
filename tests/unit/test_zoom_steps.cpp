// The zoom steps: the factors a photographer expects, from 1/8 to 16 times with
// 100 % among them; stepping from a factor that is a step and from one between
// steps (a fitted picture's); the widgets' limit; the factor as the user reads it;
// and which scroll bars a client area shows for its contents.
#include "view/zoom_steps.h"
#include "platform/controls/form_client.h"
#include "platform/decoding/jpeg_scale.h"

#include <QTest>
#include <QWidget>

#include <algorithm>

class ZoomStepsTest : public QObject {
    Q_OBJECT

private slots:
    void theStepsRunFromAnEighthToSixteenTimes()
    {
        const std::span<const double> steps = ZoomSteps();
        QCOMPARE(steps.front(), 1.0 / 8);
        QCOMPARE(steps.back(), 16.0);
        QVERIFY(std::find(steps.begin(), steps.end(), 1.0) != steps.end());
        for (const double factor : {0.25, 0.5, 2.0, 4.0, 8.0})
            QVERIFY(std::find(steps.begin(), steps.end(), factor) != steps.end());
        // Each step at most twice the one before and at least a quarter more.
        for (std::size_t i = 1; i < steps.size(); ++i) {
            QVERIFY(steps[i] / steps[i - 1] <= 2.0 + 1e-9);
            QVERIFY(steps[i] / steps[i - 1] >= 1.25);
        }
    }

    void steppingFromAStep()
    {
        QCOMPARE(ZoomStepFrom(1, 1, 100), 1.5);
        QCOMPARE(ZoomStepFrom(1, -1, 100), 2.0 / 3);
        QCOMPARE(ZoomStepFrom(1.5, 1, 100), 2.0);
        QCOMPARE(ZoomStepFrom(1, 3, 100), 3.0);
        QCOMPARE(ZoomStepFrom(8, 2, 100), 16.0);
        // At the ends, the factor stays.
        QCOMPARE(ZoomStepFrom(16, 1, 100), 16.0);
        QCOMPARE(ZoomStepFrom(1.0 / 8, -1, 100), 1.0 / 8);
        QCOMPARE(ZoomStepFrom(4, 5, 100), 16.0);
    }

    void steppingFromBetweenSteps()
    {
        // A fitted picture at 23 %: in to 25 %, out to 16.7 %.
        QCOMPARE(ZoomStepFrom(0.23, 1, 100), 0.25);
        QCOMPARE(ZoomStepFrom(0.23, -1, 100), 1.0 / 6);
        // A hair beside a step is that step.
        QCOMPARE(ZoomStepFrom(0.5000000001, 1, 100), 2.0 / 3);
        QCOMPARE(ZoomStepFrom(0.4999999999, -1, 100), 1.0 / 3);
        // Fitted below the smallest step, zooming out changes nothing.
        QCOMPARE(ZoomStepFrom(0.05, -1, 100), 0.05);
        QCOMPARE(ZoomStepFrom(0.05, 1, 100), 0.125);
    }

    void theWidgetsLimitHoldsTheLargestStep()
    {
        // A side of 1,000,000 pixels at most: a 100,000-pixel side goes to 8 times.
        const double most = MostZoomWithin(QSize(100000, 3000), 1000000);
        QCOMPARE(most, 10.0);
        QCOMPARE(ZoomStepFrom(8, 1, most), 8.0);
        QCOMPARE(ZoomStepFrom(4, 1, most), 6.0);
        QCOMPARE(MostZoomWithin(QSize(0, 0), 1000), 16.0);
        // The largest JPEG stays within Qt's widget limit at every step.
        QVERIFY(MostZoomWithin(QSize(65535, 65535), QWIDGETSIZE_MAX - 4096) >= 16);
    }

    void zoomedSizes()
    {
        QCOMPARE(ZoomedSize(QSize(6000, 4000), 1.0 / 3), QSize(2000, 1333));
        QCOMPARE(ZoomedSize(QSize(6000, 4000), 16), QSize(96000, 64000));
        QCOMPARE(ZoomedSize(QSize(3, 2), 1.0 / 8), QSize(1, 1));
        QCOMPARE(ZoomedSize(QSize(0, 10), 2), QSize(0, 0));
        // Below 100 % the picture decodes at the libjpeg scale that covers the zoom.
        QCOMPARE(JpegScaleNumerator(QSize(6000, 4000), ZoomedSize(QSize(6000, 4000), 1.0 / 3)), 3);
        QCOMPARE(JpegScaleNumerator(QSize(6000, 4000), ZoomedSize(QSize(6000, 4000), 0.5)), 4);
        QCOMPARE(JpegScaleNumerator(QSize(6000, 4000), ZoomedSize(QSize(6000, 4000), 1.5)), 8);
    }

    void factorsAsTheUserReadsThem()
    {
        QCOMPARE(ZoomText(1), QStringLiteral("100 %"));
        QCOMPARE(ZoomText(1.0 / 8), QStringLiteral("12.5 %"));
        QCOMPARE(ZoomText(1.0 / 6), QStringLiteral("16.7 %"));
        QCOMPARE(ZoomText(2.0 / 3), QStringLiteral("66.7 %"));
        QCOMPARE(ZoomText(16), QStringLiteral("1600 %"));
        QCOMPARE(ZoomText(0.2349), QStringLiteral("23.5 %"));
    }

    void scrollBarsOnlyWhereTheContentsDoNotFit_data()
    {
        QTest::addColumn<QSize>("range");
        QTest::addColumn<bool>("horizontal");
        QTest::addColumn<bool>("vertical");
        // A client area of 500 x 400; bars 15 wide and 15 high.
        QTest::newRow("fits") << QSize(500, 400) << false << false;
        QTest::newRow("too wide") << QSize(501, 300) << true << false;
        QTest::newRow("too wide, and then too high beside the bar") << QSize(501, 390) << true << true;
        QTest::newRow("too high") << QSize(300, 401) << false << true;
        QTest::newRow("too high, and then too wide beside the bar") << QSize(490, 401) << true << true;
        QTest::newRow("both") << QSize(900, 900) << true << true;
        QTest::newRow("exactly the area beside both bars") << QSize(485, 385) << false << false;
    }
    void scrollBarsOnlyWhereTheContentsDoNotFit()
    {
        QFETCH(QSize, range);
        QFETCH(bool, horizontal);
        QFETCH(bool, vertical);
        const ScrollBarsNeeded needed = NeededScrollBars(range, QSize(500, 400), QSize(15, 15));
        QCOMPARE(needed.horizontal, horizontal);
        QCOMPARE(needed.vertical, vertical);
    }
};

QTEST_MAIN(ZoomStepsTest)
#include "test_zoom_steps.moc"
