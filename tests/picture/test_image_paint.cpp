// The picture control on the offscreen platform: what a paint draws, how often a
// JPEG decodes, and how a decoding failure is reported.
#include "platform/picture/jpeg_image.h"
#include "platform/controls/t_image.h"
#include "tests/support/decoding_count.h"
#include "tests/support/jpeg_fixtures.h"
#include "tests/support/posted_events.h"
#include "tests/support/shown_jpeg.h"

#include <QCoreApplication>
#include <QImage>
#include <QtTest>

#include <jerror.h>

namespace {

const QRgb kBackground = qRgb(1, 2, 3);

// Paints the control into a fresh image of its size, background left alone.
QImage Paint(TImage& control, const QRegion& region = QRegion())
{
    QImage target(control.size(), QImage::Format_RGB32);
    target.fill(kBackground);
    control.render(&target, region.boundingRect().topLeft(), region, QWidget::RenderFlags());
    return target;
}

// A picture whose decoding cannot start for want of memory.
class UnstartableGraphic : public TGraphic {
public:
    void LoadFromBytes(std::shared_ptr<const FileBytes>) override {}
    int Width() const override { return 1; }
    int Height() const override { return 1; }
    void StartDecoding(GraphicEvents) override { throw std::bad_alloc(); }
    void Draw(QPainter&, const QRect&) override {}
};

std::unique_ptr<TGraphic> ChooseClass(const std::string& path)
{
    if (path.ends_with(".unstartable"))
        return std::make_unique<UnstartableGraphic>();
    return std::make_unique<TJPEGImage>();
}

}  // namespace

class ImagePaintTest : public QObject {
    Q_OBJECT
private slots:
    void drawsNothingWithoutAPicture();
    void drawsUnscaledFromTheTopLeftClipped_data();
    void drawsUnscaledFromTheTopLeftClipped();
    void decodesOnceAcrossPaints();
    void reportsADecodingFailureOnceAfterThePaint();
    void dropsTheReportWhenTheControlIsGone();
    void aViewThatFailsToDrawIsReported();
    void aDecodingThatCannotStartStillReplacesThePicture();

private:
    TempDir dir_;
};

void ImagePaintTest::drawsNothingWithoutAPicture()
{
    TImage control;
    control.resize(20, 10);
    QCOMPARE(control.focusPolicy(), Qt::NoFocus);
    const QImage painted = Paint(control);
    QCOMPARE(painted.pixel(0, 0), kBackground);
    QCOMPARE(painted.pixel(19, 9), kBackground);
}

void ImagePaintTest::drawsUnscaledFromTheTopLeftClipped_data()
{
    QTest::addColumn<QSize>("controlSize");
    QTest::addColumn<QRect>("exposed");

    QTest::newRow("smaller than the picture") << QSize(60, 44) << QRect();
    QTest::newRow("larger than the picture") << QSize(90, 70) << QRect();
    QTest::newRow("part exposed") << QSize(60, 44) << QRect(5, 7, 20, 11);
}

void ImagePaintTest::drawsUnscaledFromTheTopLeftClipped()
{
    QFETCH(QSize, controlSize);
    QFETCH(QRect, exposed);

    TImage control;
    control.resize(controlSize);
    control.Picture().LoadFromFile(dir_.Write("picture.jpg", MakeJpeg({64, 48})));
    QTRY_VERIFY(ShownJpeg(control).IsDecoded());
    const QImage painted = Paint(control, exposed.isNull() ? QRegion() : QRegion(exposed));
    const QImage& bitmap = ShownJpeg(control).Bitmap();
    QCOMPARE(bitmap.size(), QSize(64, 48));
    const QRect area = exposed.isNull() ? control.rect() : exposed;
    for (int y = 0; y < controlSize.height(); ++y)
        for (int x = 0; x < controlSize.width(); ++x) {
            const bool drawn = area.contains(x, y) && bitmap.rect().contains(x, y);
            QCOMPARE(painted.pixel(x, y), drawn ? bitmap.pixel(x, y) : kBackground);
        }
}

void ImagePaintTest::decodesOnceAcrossPaints()
{
    TImage control;
    control.resize(40, 40);
    const std::string path = dir_.Write("picture.jpg", MakeJpeg({64, 48}));
    const DecodingCount decodes(control.Picture());
    control.Picture().LoadFromFile(path);
    QTRY_VERIFY(ShownJpeg(control).IsDecoded());
    Paint(control);
    Paint(control, QRegion(10, 10, 5, 5));
    Paint(control);
    QCOMPARE(decodes(), 1);

    // The same file shown again is a new picture, decoded again.
    control.Picture().LoadFromFile(path);
    Paint(control);
    Paint(control);
    QCOMPARE(decodes(), 2);
}

void ImagePaintTest::reportsADecodingFailureOnceAfterThePaint()
{
    TImage control;
    control.resize(64, 256);
    QStringList reports;
    control.OnDrawFailure = [&](const std::string& message) { reports << QString::fromStdString(message); };
    const Bytes damaged = WithMarkerInScanData(MakeJpeg({64, 256}), 0.5, 0xD8);
    control.Picture().LoadFromFile(dir_.Write("damaged.jpg", damaged));

    // Reported from the event loop as soon as the decoder meets it, no paint needed.
    QTRY_COMPARE(reports, QStringList{QStringLiteral("JPEG error #%1").arg(JERR_SOI_DUPLICATE)});
    const QImage painted = Paint(control);
    // The rows decoded before the failure are kept and drawn.
    QCOMPARE(painted.pixel(5, 5), ShownJpeg(control).Bitmap().pixel(5, 5));

    Paint(control);
    QVERIFY(HandlePostedEvents());
    QCOMPARE(reports.size(), 1);
}

void ImagePaintTest::dropsTheReportWhenTheControlIsGone()
{
    int reports = 0;
    {
        TImage control;
        control.resize(16, 16);
        control.OnDrawFailure = [&](const std::string&) { ++reports; };
        control.Picture().LoadFromFile(
            dir_.Write("damaged.jpg", WithMarkerInScanData(MakeJpeg({16, 16}), 0.5, 0xD8)));
        Paint(control);
    }
    QCoreApplication::sendPostedEvents();
    QCOMPARE(reports, 0);
}

void ImagePaintTest::aViewThatFailsToDrawIsReported()
{
    TImage control;
    control.resize(16, 16);
    QStringList reports;
    control.OnDrawFailure = [&](const std::string& message) { reports << QString::fromStdString(message); };
    control.Picture().LoadFromFile(dir_.Write("a.jpg", MakeJpeg({16, 16})));
    control.SetView([](QPainter&, const QRect&) -> bool { throw std::bad_alloc(); });
    Paint(control);
    QTRY_COMPARE(reports, QStringList{QStringLiteral("Out of memory")});
}

// The old picture is gone before the new one starts decoding: when that start
// fails, the new one is held all the same (views following the held picture
// never keep the old one) and the failure is reported as a decoding's is.
void ImagePaintTest::aDecodingThatCannotStartStillReplacesThePicture()
{
    TPicture::UseClasses(&ChooseClass);
    TImage control;
    control.resize(16, 16);
    QStringList reports;
    control.OnDrawFailure = [&](const std::string& message) { reports << QString::fromStdString(message); };
    control.Picture().LoadFromFile(dir_.Write("a.jpg", MakeJpeg({16, 16})));
    const std::string path = dir_.Write("b.unstartable", Bytes{1, 2, 3});
    control.Picture().LoadFromFile(path);
    QVERIFY(dynamic_cast<UnstartableGraphic*>(control.Picture().Graphic()));
    QCOMPARE(control.Picture().Path(), path);
    QTRY_COMPARE(reports, QStringList{QStringLiteral("Out of memory")});
    Paint(control);
}

QTEST_MAIN(ImagePaintTest)
#include "test_image_paint.moc"
