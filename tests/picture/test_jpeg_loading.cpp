// Loading a JPEG picture: reading the file, and the header probe's verdicts.
#include "platform/failures.h"
#include "platform/files/available_memory.h"
#include "platform/files/file_bytes.h"
#include "platform/decoding/bitmap_memory.h"
#include "platform/decoding/decode_memory.h"
#include "platform/decoding/pixel_format.h"
#include "platform/picture/jpeg_image.h"
#include "tests/support/checkout_paths.h"
#include "tests/support/jpeg_fixtures.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QtTest>

#include <atomic>

#include <functional>
#include <random>
#include <thread>

#include <fcntl.h>
#include <jerror.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The message of the failure of type Failure that action throws.
template <typename Failure>
QString FailureOf(const std::function<void()>& action)
{
    // An exception of another type is not caught here. It leaves the function and fails the
    // calling test, so the type is checked along with the message.
    try {
        action();
    } catch (const Failure& failure) {
        return QString::fromStdString(failure.message());
    }
    // A text that no expected message equals, so an action that wrongly succeeds shows up in the
    // comparison.
    return QStringLiteral("(no failure)");
}

// Catches the common base class, for tests that care about the message alone. Where the type
// matters as well, FailureOf is called directly with EFOpenError.
QString LoadFailure(const std::string& path)
{
    return FailureOf<Exception>([&] { TJPEGImage().LoadFromFile(path); });
}

QString JpegError(int code)
{
    return QStringLiteral("JPEG error #%1").arg(code);
}

// Both places are filled by one arg call, in a single pass. With two chained calls, a path that
// itself held "%2" would have the reason put inside it.
QString OpenFailure(const std::string& absolutePath, const char* reason)
{
    return QStringLiteral("Cannot open file \"%1\". %2").arg(QString::fromStdString(absolutePath), reason);
}

// Brings a short signature up to 64 bytes, the rest zeros, so that it is the contents and not the
// shortness that get the file refused. A literal passed without a length ends at its first NUL,
// which is why the signatures that need their zero bytes come as a string_view with an explicit
// length.
Bytes WithPadding(std::string_view start)
{
    Bytes data = BytesOf(start);
    data.resize(64, 0);
    return data;
}

// Where the frame header (SOF0) of a baseline fixture begins.
std::size_t FrameHeaderOffset(const Bytes& data)
{
    // Starts past the two-byte start-of-image marker. The bound is on at + 1 because both bytes of
    // the marker are read. A progressive file has another frame marker (FF C2), so this search is
    // for baseline fixtures.
    for (std::size_t at = 2; at + 1 < data.size(); ++at)
        if (data[at] == 0xFF && data[at + 1] == 0xC0)
            return at;
    // Zero stands for "not found": the search begins at 2, so it cannot be a real result.
    return 0;
}

}  // namespace

// Qt Test runs the slots on one object, and a slot with a matching _data slot once for each row of
// its table. The folder is therefore shared by all tests here, and rows write their file under the
// same name again.
class JpegLoadingTest : public QObject {
    Q_OBJECT
private slots:
    void headerFaults_data();
    void headerFaults();
    void headerFacts_data();
    void headerFacts();
    void emptyFileIsAnEmptyPicture();
    void openFailures_data();
    void openFailures();
    void relativePathIsMadeAbsolute();
    void fifoIsRefusedWithoutOpeningIt();
    void readsTheWholeFile();
    void memoryRule_data();
    void memoryRule();

private:
    TempDir dir_;
};

void JpegLoadingTest::headerFaults_data()
{
    QTest::addColumn<Bytes>("data");
    QTest::addColumn<QString>("message");

    const Bytes jpeg = MakeJpeg({});
    // The two cuts further down are measured from here. Cutting at frame leaves only the segments
    // before the header. Cutting at frame + 7 keeps the marker (2 bytes), the length (2), the
    // precision (1) and the height (2), so the data end just before the width.
    const std::size_t frame = FrameHeaderOffset(jpeg);
    // None of the rows down to the single FF byte begins with the full FF D8 marker, and they
    // share one error number whatever format they come from. The rows after them do begin with it
    // and fail later, each for what is lacking next.
    QTest::newRow("text") << BytesOf("Just some notes, not a picture.\n") << JpegError(53);
    QTest::newRow("GIF") << WithPadding("GIF89a\x10\0\x10\0") << JpegError(53);
    QTest::newRow("bitmap") << WithPadding("BM6\0\0\0\0\0\0\0") << JpegError(53);
    QTest::newRow("icon") << WithPadding(std::string_view("\0\0\1\0\1\0", 6)) << JpegError(53);
    QTest::newRow("metafile") << WithPadding("\xD7\xCD\xC6\x9A") << JpegError(53);
    QTest::newRow("enhanced metafile") << WithPadding(std::string_view("\1\0\0\0", 4)) << JpegError(53);
    QTest::newRow("one byte FF") << BytesOf("\xFF") << JpegError(53);
    QTest::newRow("start marker alone") << BytesOf("\xFF\xD8") << JpegError(51);
    QTest::newRow("start and end markers") << BytesOf("\xFF\xD8\xFF\xD9") << JpegError(51);
    QTest::newRow("cut before the frame header") << Truncated(jpeg, frame) << JpegError(JERR_NO_IMAGE);
    QTest::newRow("cut inside the frame header") << Truncated(jpeg, frame + 7) << JpegError(JERR_BAD_LENGTH);
    QTest::newRow("12-bit samples")
        << ReadFileBytes(CorpusDir() + "/libjpeg-turbo/monkey12.jpg") << JpegError(JERR_BAD_PRECISION);
}

void JpegLoadingTest::headerFaults()
{
    QFETCH(Bytes, data);
    QFETCH(QString, message);
    // An empty file loads without a failure, as emptyFileIsAnEmptyPicture shows, so a fixture that
    // came out empty would test a different path.
    QVERIFY(!data.empty());
    QCOMPARE(LoadFailure(dir_.Write("picture.jpg", data)), message);
}

void JpegLoadingTest::headerFacts_data()
{
    QTest::addColumn<JpegRecipe>("recipe");
    QTest::addColumn<bool>("grayscale");
    QTest::addColumn<bool>("progressive");

    QTest::newRow("baseline") << JpegRecipe{640, 480} << false << false;
    // Neither side is a multiple of the 8-pixel block: the size reported must be the declared one,
    // not one rounded up to whole blocks.
    QTest::newRow("odd size") << JpegRecipe{37, 1} << false << false;
    QTest::newRow("progressive") << JpegRecipe{50, 30, JpegColors::Rgb, true} << false << true;
    QTest::newRow("grayscale") << JpegRecipe{20, 70, JpegColors::Grayscale} << true << false;
    QTest::newRow("progressive grayscale") << JpegRecipe{20, 70, JpegColors::Grayscale, true} << true << true;
    // Four components must count as colour, not as grayscale.
    QTest::newRow("Adobe CMYK") << JpegRecipe{16, 16, JpegColors::AdobeCmyk} << false << false;
}

void JpegLoadingTest::headerFacts()
{
    QFETCH(JpegRecipe, recipe);
    QFETCH(bool, grayscale);
    QFETCH(bool, progressive);

    TJPEGImage image;
    image.LoadFromFile(dir_.Write("picture.jpg", MakeJpeg(recipe)));
    QCOMPARE(image.Width(), recipe.width);
    QCOMPARE(image.Height(), recipe.height);
    QCOMPARE(image.IsGrayscale(), grayscale);
    QCOMPARE(image.IsProgressive(), progressive);
    // Loading reads the header only.
    QVERIFY(image.Bitmap().isNull());
    // The decoding comes into being at the first Draw, so none may exist after loading alone.
    QVERIFY(!image.Decoding());
}

void JpegLoadingTest::emptyFileIsAnEmptyPicture()
{
    TJPEGImage image;
    image.LoadFromFile(dir_.Write("empty.jpg", {}));
    QCOMPARE(image.Width(), 0);
    QCOMPARE(image.Height(), 0);

    QImage target(8, 8, QImage::Format_RGB32);
    // A colour the drawing would have to change: if Draw painted anything over the corner, black
    // included, the last check would see it.
    target.fill(Qt::red);
    QPainter painter(&target);
    image.Draw(painter, target.rect());
    // Painting is over before the target's pixel is read.
    painter.end();
    QVERIFY(!image.Decoding());
    QCOMPARE(target.pixel(0, 0), qRgb(255, 0, 0));
}

// The paths are made here because Qt Test fills the table before it runs the rows. The first three
// reasons are the system's texts for ENOENT, EISDIR and ENOTDIR. The last has no errno behind it:
// /dev/null can be opened, so it has to be refused for its file type.
void JpegLoadingTest::openFailures_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("message");

    const std::string missing = dir_.FilePath("missing.jpg");
    const std::string folder = dir_.FilePath("folder.jpg");
    mkdir(folder.c_str(), 0755);
    const std::string file = dir_.Write("file.jpg", MakeJpeg({}));

    const std::string underFile = file + "/a.jpg";
    QTest::newRow("missing") << QString::fromStdString(missing) << OpenFailure(missing, "No such file or directory");
    QTest::newRow("folder") << QString::fromStdString(folder) << OpenFailure(folder, "Is a directory");
    QTest::newRow("under a file") << QString::fromStdString(underFile) << OpenFailure(underFile, "Not a directory");
    QTest::newRow("device") << QStringLiteral("/dev/null") << OpenFailure("/dev/null", "Not a regular file");
}

void JpegLoadingTest::openFailures()
{
    QFETCH(QString, path);
    QFETCH(QString, message);
    QCOMPARE(FailureOf<EFOpenError>([&] { TJPEGImage().LoadFromFile(path.toStdString()); }), message);
}

void JpegLoadingTest::relativePathIsMadeAbsolute()
{
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(QString::fromStdString(dir_.Path())));
    // The system's own answer is used, since it has symbolic links resolved and the folder's path
    // as first given may not. With a null buffer getcwd allocates the result, which is why it is
    // freed below.
    char* current = getcwd(nullptr, 0);
    const std::string folder(current);
    std::free(current);

    // No folder "sub" exists, and the expected message still contains "sub/..": the path is put
    // behind the current folder but not shortened. From /tmp/t it becomes /tmp/t/sub/../gone.jpg.
    const QString message = LoadFailure("sub/../gone.jpg");
    // The current folder belongs to the whole process. It is put back before the comparison,
    // because a failing QCOMPARE returns from the function at once.
    QDir::setCurrent(previous);
    QCOMPARE(message, OpenFailure(folder + "/sub/../gone.jpg", "No such file or directory"));
}

// A FIFO would block a reading open until some writer came. It must be refused
// from its status alone, never opened: inotify sees every open of it. A writer
// waits on the FIFO meanwhile, so even a faulty blocking open returns and the test
// fails instead of hanging.
void JpegLoadingTest::fifoIsRefusedWithoutOpeningIt()
{
    const std::string fifo = dir_.FilePath("x.jpg");
    QCOMPARE(mkfifo(fifo.c_str(), 0644), 0);
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    QVERIFY(watch >= 0);
    // The watch has to be in place before the load, since inotify reports only what happens after
    // it was added.
    QVERIFY(inotify_add_watch(watch, fifo.c_str(), IN_OPEN) >= 0);
    std::thread writer([&] {
        // Blocks until someone opens the FIFO for reading. While it waits the open is not
        // complete, so it raises no event of its own on the watch.
        const int fd = open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd >= 0)
            close(fd);
    });

    const QString message = FailureOf<EFOpenError>([&] { TJPEGImage().LoadFromFile(fifo); });
    pollfd events{watch, POLLIN, 0};
    // With a timeout of 0 the call returns at once with the number of ready descriptors: 0 when no
    // open was seen, 1 when an event is queued.
    const int opened = poll(&events, 1, 0);

    // Release the writer: this open of ours comes after the check above.
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    // The join must follow the open above, or the writer would wait for a reader for ever. The
    // reader is closed only after it, so that a writer thread that starts late still finds one.
    writer.join();
    close(reader);
    close(watch);

    // The comparisons wait until the thread is joined: a failing one returns, and destroying a
    // std::thread that is still joinable ends the program.
    QCOMPARE(message, OpenFailure(fifo, "Not a regular file"));
    QCOMPARE(opened, 0);
}

// Whole, over several of the read's chunks; a read asked to stop ends unread.
void JpegLoadingTest::readsTheWholeFile()
{
    // An odd size, so the last chunk of a read in even-sized chunks is a partial one. Random bytes
    // make a chunk that is repeated, skipped or misplaced visible, and the fixed seed gives the
    // same data on each run.
    Bytes data(20'000'003);
    std::mt19937 random(7);
    for (unsigned char& byte : data)
        byte = static_cast<unsigned char>(random());
    const std::string big = dir_.Write("big.bin", data);
    std::atomic<bool> stop{false};
    const FileBytes read = ReadPictureFile(big, &stop);
    QCOMPARE(read.size(), data.size());
    // Relies on the size check before it: std::equal reads as many bytes from the second range as
    // the first one has.
    QVERIFY(std::equal(data.begin(), data.end(), read.data()));

    QVERIFY(ReadPictureFile(dir_.Write("empty.bin", {})).empty());

    stop.store(true);
    // The flag is set before the call, so the read must notice it without having delivered the
    // file.
    QVERIFY_THROWS_EXCEPTION(ReadStopped, ReadPictureFile(big, &stop));
}

void JpegLoadingTest::memoryRule_data()
{
    QTest::addColumn<Bytes>("data");
    QTest::addColumn<bool>("eightBit");
    QTest::addColumn<qulonglong>("needed");  // libjpeg's large buffers plus the bitmap

    // A multiple of 16, the side of a 4:2:0 unit (20000 = 1250 x 16), so the block counts below
    // are exact and need no rounding up.
    constexpr int side = 20000;
    const qulonglong rgbBitmap = BitmapByteCount(side, side, QImage::Format_RGB888);
    // 4:2:0: 2500 x 2500 luma blocks and twice 1250 x 1250 chroma blocks, 128 bytes each.
    const qulonglong coefficients = (2500ULL * 2500 + 2 * 1250ULL * 1250) * 128;
    // The two-pass quantiser keeps the picture at 3 bytes a pixel and a histogram.
    const qulonglong quantiser = 3ULL * side * side + 32 * 64 * 32 * 2;
    // Followed by as many bytes as such a picture could take, so that the file is
    // not refused for declaring far more than it holds.
    const auto declaring = [](Bytes data) {
        // Only the declared size changes. The scan data remain those of a small picture, which is
        // enough because loading stops at the header.
        data = WithDeclaredSize(std::move(data), side, side);
        data.resize(data.size() + 2'000'000);
        return data;
    };
    const Bytes baseline = declaring(MakeJpeg({64, 48}));
    const Bytes progressive = declaring(MakeJpeg({64, 48, JpegColors::Rgb, true}));
    const Bytes gray = declaring(MakeJpeg({64, 48, JpegColors::Grayscale}));
    // A baseline picture is decoded row by row and needs no store of coefficients, so the bitmap
    // alone counts. A progressive one, in the next row, must keep every coefficient until its
    // scans are read.
    QTest::newRow("baseline: the bitmap") << baseline << false << rgbBitmap;
    QTest::newRow("progressive: coefficients and bitmap") << progressive << false << coefficients + rgbBitmap;
    QTest::newRow("8-bit colour: quantiser and bitmap")
        << baseline << true << quantiser + BitmapByteCount(side, side, QImage::Format_Indexed8);
    // Gray output takes one byte a pixel even with the 8-bit setting off, and adds no large buffer
    // to the bitmap.
    QTest::newRow("grayscale: one-pass quantiser") << gray << false
                                                   << qulonglong(BitmapByteCount(side, side, QImage::Format_Indexed8));
}

// A picture shows when libjpeg's working memory and its bitmap fit the available
// memory less the reserve, to the byte; otherwise the load refuses it before
// allocating anything large.
void JpegLoadingTest::memoryRule()
{
    QFETCH(Bytes, data);
    QFETCH(bool, eightBit);
    QFETCH(qulonglong, needed);
    SetJpegOutputIs8Bit(eightBit);
    const std::string path = dir_.Write("large.jpg", data);

    // The first figure is the least that is enough; the second, one byte lower, must be refused. A
    // wrong term in the estimate, however small, breaks one of the two.
    OverrideAvailableMemory(kMemoryReserve + needed);
    TJPEGImage fits;
    fits.LoadFromFile(path);
    QCOMPARE(fits.Width(), 20000);
    // The load has only done the sum. No bitmap is allocated, so the test itself does not need the
    // gigabytes it talks about.
    QVERIFY(fits.Bitmap().isNull());

    OverrideAvailableMemory(kMemoryReserve + needed - 1);
    QCOMPARE(LoadFailure(path), QStringLiteral("Out of memory"));
    // The override and the 8-bit setting both outlive this call, so they are put back for the
    // tests that follow.
    OverrideAvailableMemory(std::nullopt);
    SetJpegOutputIs8Bit(false);
}

QTEST_MAIN(JpegLoadingTest)
#include "test_jpeg_loading.moc"
