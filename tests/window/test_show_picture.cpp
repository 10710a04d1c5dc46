// Showing one file in the picture area: sizes, what is drawn, and every failure
// leaving the shown picture as it was.
#include "app/main_window.h"
#include "browse/show_picture.h"
#include "platform/failures.h"
#include "platform/controls/t_image.h"
#include "platform/controls/t_scroll_box.h"
#include "tests/support/decoding_count.h"
#include "tests/support/jpeg_fixtures.h"

#include <QDir>
#include <QtTest>
#include <memory>

namespace {

// The message of the failure ShowPicture raises, or "" when it succeeds.
QString showFailure(TfrmMain& window, const std::string& path)
{
    // An empty string stands for success, so a failure that carried no message would pass for one.
    // An exception that is not an Exception escapes and ends the test.
    try {
        ShowPicture(window, path);
    } catch (const Exception& failure) {
        return QString::fromStdString(failure.message());
    }
    return {};
}

}  // namespace

class ShowPictureTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TfrmMain> window;
    std::unique_ptr<TempDir> folder;

private slots:
    void init()
    {
        folder = std::make_unique<TempDir>();
        window = std::make_unique<TfrmMain>();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }

    void cleanup()
    {
        // The window goes before the folder, so the files outlive the window that may still be
        // showing one of them.
        window.reset();
        folder.reset();
    }

    void showsUnscaledFromTheTopLeftClippedByTheEdge()
    {
        const Bytes jpeg = MakeJpeg({.width = 640, .height = 480});
        ShowPicture(*window, folder->Write("a.jpg", jpeg));
        QCOMPARE(window->ScrollBox1->size(), QSize(640, 480));
        // The box takes the picture's full size and the image inside it is 4 smaller each way: 640
        // - 4 = 636, 480 - 4 = 476. The picture is not shrunk to fit, so its last 4 columns and
        // rows are cut off.
        QCOMPARE(window->Image1->size(), QSize(636, 476));
        QCOMPARE(window->Image1->Picture().Graphic()->Width(), 640);

        const QImage shown = window->Image1->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const ReferenceDecode reference = DecodeWithLibjpeg(jpeg, false);
        QCOMPARE(shown.size(), QSize(636, 476));
        for (int y = 0; y < shown.height(); y += 7)
            for (int x = 0; x < shown.width(); x += 5) {
                // Rows of the reference are 640 pixels wide, not the 636 shown, with 3 bytes to a
                // pixel: the point (5, 7) starts at (7 * 640 + 5) * 3 = 13455.
                const unsigned char* p = &reference.pixels[size_t(y * 640 + x) * 3];
                QCOMPARE(shown.pixel(x, y), qRgb(p[0], p[1], p[2]));
            }
    }

    void tinyPictureShowsNothing()
    {
        ShowPicture(*window, folder->Write("tiny.jpg", MakeJpeg({.width = 3, .height = 3})));
        // With 3 pixels a side there is less than the edge takes, 3 - 4 = -1, and the image's size
        // stops at 0 instead of going negative.
        QCOMPARE(window->ScrollBox1->size(), QSize(3, 3));
        QCOMPARE(window->Image1->size(), QSize(0, 0));
    }

    void successes_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("jpegData");
        QTest::addColumn<QSize>("box");
        QTest::addColumn<QSize>("picture");
        QTest::newRow("upper-case extension") << "PHOTO.JPG" << true << QSize(40, 30) << QSize(40, 30);
        QTest::newRow(".jpeg") << "b.jpeg" << true << QSize(40, 30) << QSize(40, 30);
        QTest::newRow(".jpe") << "c.jpe" << true << QSize(40, 30) << QSize(40, 30);
        QTest::newRow(".JFIF") << "d.JFIF" << true << QSize(40, 30) << QSize(40, 30);
        // The box gets its 40 x 30 from the file's header while the graphic stays 0 x 0, so the
        // two sizes are compared separately.
        QTest::newRow("no extension: an empty picture of the header's size")
            << "noext" << true << QSize(40, 30) << QSize(0, 0);
        QTest::newRow("trailing dot") << "dot." << true << QSize(40, 30) << QSize(0, 0);
        // The extension has to come from the last part of the path: looking for the last dot in
        // the whole path would find the folder's.
        QTest::newRow("dot only in the folder name") << "dir.jpg/plain" << true << QSize(40, 30) << QSize(0, 0);
        QTest::newRow("empty file: the area vanishes") << "empty.jpg" << false << QSize(0, 0) << QSize(0, 0);
    }

    void successes()
    {
        QFETCH(QString, name);
        QFETCH(bool, jpegData);
        QFETCH(QSize, box);
        QFETCH(QSize, picture);
        // Made for every row, though just the "dir.jpg/plain" row writes into it.
        QDir(QString::fromStdString(folder->Path())).mkpath(QStringLiteral("dir.jpg"));
        const Bytes data = jpegData ? MakeJpeg({.width = 40, .height = 30}) : Bytes{};
        QCOMPARE(showFailure(*window, folder->Write(name.toStdString(), data)), QString());
        QCOMPARE(window->ScrollBox1->size(), box);
        TGraphic* shown = window->Image1->Picture().Graphic();
        QVERIFY(shown);
        QCOMPARE(QSize(shown->Width(), shown->Height()), picture);
    }

    void failuresLeaveEverythingAsItWas_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("message");
        const Bytes jpegBytes = MakeJpeg({.width = 20, .height = 10});
        const QByteArray jpeg(reinterpret_cast<const char*>(jpegBytes.data()), qsizetype(jpegBytes.size()));
        QTest::newRow("text named .jpg") << "notes.jpg" << QByteArray("hello, world\n") << "JPEG error #53";
        QTest::newRow("GIF") << "a.gif" << QByteArray("GIF89a\x01\x00\x01\x00") << "JPEG error #53";
        QTest::newRow("bitmap") << "a.bmp" << QByteArray("BM\x36\x00\x00\x00") << "JPEG error #53";
        // The length is given because the data begins with a zero byte. Without it the array would
        // be empty, and an empty file is shown without a failure.
        QTest::newRow("icon") << "a.ico" << QByteArray("\x00\x00\x01\x00\x01\x00", 6) << "JPEG error #53";
        QTest::newRow("FF D8 alone") << "a.jpg" << QByteArray("\xFF\xD8") << "JPEG error #51";
        // From here on the data is a whole JPEG, so the header is accepted and the extension
        // decides the failure. The "a.bmp" row above fails earlier, with the JPEG error, because
        // its data is a bitmap's.
        QTest::newRow(".png") << "a.png" << jpeg << "Unknown picture file extension (.png)";
        QTest::newRow(".JFI spelled as is") << "a.JFI" << jpeg << "Unknown picture file extension (.JFI)";
        QTest::newRow("JPEG as .bmp") << "a.bmp" << jpeg << "Bitmap image is not valid";
        QTest::newRow("JPEG as .ico") << "a.ico" << jpeg << "Icon image is not valid";
        QTest::newRow("JPEG as .gif") << "a.gif" << jpeg << "Invalid GIF signature";
        QTest::newRow("JPEG as .emf") << "a.emf" << jpeg << "Metafile is not valid";
        QTest::newRow("JPEG as .WMF") << "a.WMF" << jpeg << "Metafile is not valid";
    }

    void failuresLeaveEverythingAsItWas()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, data);
        QFETCH(QString, message);
        ShowPicture(*window, folder->Write("shown.jpg", MakeJpeg({.width = 100, .height = 80})));
        // The pointer is kept, not a copy: the very same graphic object must still be in place
        // after the failure.
        TGraphic* before = window->Image1->Picture().Graphic();

        const Bytes bytes(data.begin(), data.end());
        QCOMPARE(showFailure(*window, folder->Write(name.toStdString(), bytes)), message);
        QCOMPARE(window->Image1->Picture().Graphic(), before);
        // The JPEG rows hold a 20 x 10 picture, so a box resized before the extension was refused
        // would show up here as 20 x 10.
        QCOMPARE(window->ScrollBox1->size(), QSize(100, 80));
    }

    void filesThatCannotBeOpened()
    {
        ShowPicture(*window, folder->Write("shown.jpg", MakeJpeg({.width = 100, .height = 80})));
        const std::string missing = folder->FilePath("missing.jpg");
        QCOMPARE(showFailure(*window, missing),
                 QString("Cannot open file \"%1\". No such file or directory").arg(QString::fromStdString(missing)));
        // A folder with a picture's name gets past any check of the extension, and the failure
        // must give the system's own reason.
        QDir(QString::fromStdString(folder->Path())).mkdir(QStringLiteral("x.jpg"));
        const std::string directory = folder->FilePath("x.jpg");
        QCOMPARE(showFailure(*window, directory),
                 QString("Cannot open file \"%1\". Is a directory").arg(QString::fromStdString(directory)));
        QCOMPARE(window->ScrollBox1->size(), QSize(100, 80));
    }

    void sameFileTwiceDecodesTwice()
    {
        const std::string path = folder->Write("a.jpg", MakeJpeg({.width = 50, .height = 50}));
        ShowPicture(*window, path);
        window->Image1->grab();
        // Counting starts after the first show and its paint, so that first decode is left out.
        const DecodingCount afterFirst(window->Image1->Picture());
        window->Image1->grab();
        // Painting again uses the pixels already decoded.
        QCOMPARE(afterFirst(), 0);
        ShowPicture(*window, path);
        window->Image1->grab();
        // Showing the same path again decodes it anew, although the file has not changed.
        QCOMPARE(afterFirst(), 1);
    }
};

// The test class is declared in a .cpp file, so moc's output for it has to be included after the
// class.
QTEST_MAIN(ShowPictureTest)
#include "test_show_picture.moc"
