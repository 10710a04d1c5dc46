/*
 * Checks that a delay in seconds becomes unsigned milliseconds: zero and negative delays give 0,
 * and a product too large for 32 bits is held at 4294967295 instead of wrapping.
 */
#include "slideshow/slide_delay.h"

#include <QtTest>
#include <climits>

class SlideDelayTest : public QObject {
    Q_OBJECT

private slots:
    void milliseconds_data()
    {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<uint>("expected");
        QTest::newRow("1") << 1 << 1000u;
        QTest::newRow("300") << 300 << 300000u;
        QTest::newRow("0: no ticks") << 0 << 0u;
        QTest::newRow("negative: no ticks") << -1 << 0u;
        QTest::newRow("most negative") << INT_MIN << 0u;
        // 4294967 * 1000 leaves 295 below the 32-bit maximum; one second more would pass it.
        QTest::newRow("largest that fits") << 4294967 << 4294967000u;
        QTest::newRow("beyond: the longest wait") << 4294968 << 4294967295u;
        QTest::newRow("INT_MAX") << INT_MAX << 4294967295u;
    }

    void milliseconds()
    {
        QFETCH(int, seconds);
        QFETCH(uint, expected);
        QCOMPARE(SlideDelayMilliseconds(seconds), expected);
    }
};

QTEST_MAIN(SlideDelayTest)
#include "test_slide_delay.moc"
