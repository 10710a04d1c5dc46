// On a screen scaled by 2 the window and its controls double, while a picture
// stays unscaled: one picture pixel on one screen pixel.
#include "app/main_window.h"
#include "browse/show_picture.h"
#include "platform/controls/form_client.h"
#include "platform/controls/t_image.h"
#include "platform/controls/t_scroll_box.h"
#include "platform/controls/t_xp_button.h"
#include "tests/support/jpeg_fixtures.h"

#include <QScrollBar>
#include <QtTest>

class HighDpiTest : public QObject {
    Q_OBJECT

private slots:
    void pictureStaysOnePixelPerScreenPixel()
    {
        TfrmMain window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.devicePixelRatioF(), 2.0);
        QCOMPARE(window.xpButton1->width(), 88);  // controls keep their layout size

        TempDir folder;
        const Bytes jpeg = MakeJpeg({.width = 1400, .height = 900});
        ShowPicture(window, folder.Write("wide.jpg", jpeg));
        QCOMPARE(window.ScrollBox1->size() * 2, QSize(1400, 900));

        const QImage shown = window.Image1->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(shown.size(), QSize(1400 - 8, 900 - 8));  // inside the box's 2-unit edge
        const ReferenceDecode reference = DecodeWithLibjpeg(jpeg, false);
        for (int y = 0; y < shown.height(); y += 7)
            for (int x = 0; x < shown.width(); x += 5) {
                const unsigned char* p = &reference.pixels[size_t(y * 1400 + x) * 3];
                QCOMPARE(shown.pixel(x, y), qRgb(p[0], p[1], p[2]));
            }

        // The window scrolls over the picture's extent in screen pixels.
        QScrollBar* horizontal = window.Client()->horizontalScrollBar();
        QTRY_VERIFY(horizontal->isVisible());
        QCOMPARE(horizontal->maximum(), 700 - window.Client()->viewport()->width());
    }
};

int main(int argc, char** argv)
{
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication application(argc, argv);
    HighDpiTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_high_dpi.moc"
