// Files of a few hundred bytes that declare pictures of up to 65500 x 65500: whatever
// their kind and however their data ends, showing one stays within a bounded memory
// and processor time (each is shown in a child process, measured by the system),
// and wherever a row is drawn it is the row a plain libjpeg decoding makes.
#include "platform/controls/t_image.h"
#include "platform/failures.h"
#include "platform/files/available_memory.h"
#include "platform/decoding/background_work.h"
#include "platform/decoding/pixel_format.h"
#include "platform/picture/jpeg_image.h"
#include "tests/support/jpeg_fixtures.h"
#include "tests/support/shown_jpeg.h"

#include <QApplication>
#include <QPainter>
#include <QtTest>

#include <chrono>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

extern char** environ;

namespace {

// Far above what these files may cost, far below what they cost before the
// decoding was held to their data: a structural bound, not a timing.
constexpr long kResidentLimitKiB = 1024 * 1024;
constexpr double kProcessorLimitSeconds = 20;

enum class Ending {
    RunsOut,      // the file stops in the first scan's data
    EndMarker,    // ... followed by an end marker
    StrayMarker,  // ... followed by some other marker and its bytes
};

enum class Way {
    Shown,  // in the picture control, decoding in the background
    Drawn,  // drawn without the control at its bottom rows, decoding at the Draw
};

enum ChildResult { kShown = 0, kRefused = 1, kReported = 2, kFailedOtherwise = 3, kTimedOut = 4 };

// Offset of the first marker that ends the first scan's data.
std::size_t FirstScanEnd(const Bytes& data)
{
    std::size_t at = ScanDataOffset(data);
    while (at + 1 < data.size()
           && !(data[at] == 0xFF && data[at + 1] != 0x00 && (data[at + 1] < 0xD0 || data[at + 1] > 0xD7)))
        ++at;
    return at;
}

Bytes Ended(const Bytes& whole, Ending ending)
{
    const std::size_t scan = ScanDataOffset(whole);
    std::size_t cut = scan + (FirstScanEnd(whole) - scan) / 2;
    while (cut > scan && whole[cut - 1] == 0xFF)
        --cut;  // never in the middle of a stuffed byte or a marker
    Bytes data = Truncated(whole, cut);
    if (ending == Ending::EndMarker)
        data.insert(data.end(), {0xFF, 0xD9});
    else if (ending == Ending::StrayMarker)
        data.insert(data.end(), {0xFF, 0xE5, 0x00, 0x06, 'j', 'u', 'n', 'k', 0xFF, 0xD9});
    return data;
}

// The same picture, arithmetic-coded (libjpeg transcodes its coefficients).
Bytes ArithmeticCoded(const Bytes& data)
{
    struct Trap {
        jpeg_error_mgr manager;
        std::jmp_buf jump;
    };
    jpeg_decompress_struct in{};
    jpeg_compress_struct out{};
    Trap trap;
    in.err = out.err = jpeg_std_error(&trap.manager);
    trap.manager.error_exit = [](j_common_ptr info) { std::longjmp(reinterpret_cast<Trap*>(info->err)->jump, 1); };
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    if (setjmp(trap.jump)) {
        jpeg_destroy_decompress(&in);
        jpeg_destroy_compress(&out);
        std::free(buffer);
        return {};
    }
    jpeg_create_decompress(&in);
    jpeg_create_compress(&out);
    jpeg_mem_src(&in, data.data(), static_cast<unsigned long>(data.size()));
    jpeg_read_header(&in, TRUE);
    jvirt_barray_ptr* coefficients = jpeg_read_coefficients(&in);
    jpeg_mem_dest(&out, &buffer, &size);
    jpeg_copy_critical_parameters(&in, &out);
    out.arith_code = TRUE;
    jpeg_write_coefficients(&out, coefficients);
    jpeg_finish_compress(&out);
    jpeg_finish_decompress(&in);
    jpeg_destroy_compress(&out);
    jpeg_destroy_decompress(&in);
    Bytes result(buffer, buffer + size);
    std::free(buffer);
    return result;
}

// Every component sampled in full, whatever the data was coded for: the data then
// decodes as something else, which is all a hostile file needs.
Bytes Full444(Bytes data)
{
    for (std::size_t at = 2; at + 9 < data.size(); ++at)
        if (data[at] == 0xFF && (data[at + 1] == 0xC0 || data[at + 1] == 0xC2)) {
            for (int i = 0; i < data[at + 9]; ++i)
                data[at + 11 + 3 * i] = 0x11;
            break;
        }
    return data;
}

// WithDeclaredSize for every frame type, arithmetic coding's too.
Bytes Declaring(Bytes data, int side)
{
    for (std::size_t at = 2; at + 8 < data.size(); ++at)
        if (data[at] == 0xFF && data[at + 1] >= 0xC0 && data[at + 1] <= 0xCB && data[at + 1] != 0xC4
            && data[at + 1] != 0xC8) {
            for (int i : {5, 7}) {
                data[at + i] = static_cast<unsigned char>(side >> 8);
                data[at + i + 1] = static_cast<unsigned char>(side);
            }
            break;
        }
    return data;
}

struct Measured {
    int result = -1;
    long peakKiB = 0;
    double cpuSeconds = 0;
};

// Shows the file in a child process of this program (see main) and measures it.
Measured ShowInChild(const std::string& path, Way way, bool eightBit)
{
    const QByteArray self = QCoreApplication::applicationFilePath().toLocal8Bit();
    const std::string wayArg = way == Way::Shown ? "shown" : "drawn";
    const std::string bits = eightBit ? "8" : "24";
    char* argv[] = {const_cast<char*>(self.constData()), const_cast<char*>("--show"), const_cast<char*>(path.c_str()),
                    const_cast<char*>(wayArg.c_str()), const_cast<char*>(bits.c_str()), nullptr};
    pid_t pid = 0;
    Measured measured;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv, environ) != 0)
        return measured;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid)
        return measured;
    measured.result = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    measured.peakKiB = usage.ru_maxrss;
    measured.cpuSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    return measured;
}

// The child: shows one file and answers with a ChildResult.
int ShowHere(int argc, char** argv)
{
    QApplication app(argc, argv);
    const std::string path = argv[2];
    const bool shown = std::strcmp(argv[3], "shown") == 0;
    SetJpegOutputIs8Bit(std::strcmp(argv[4], "8") == 0);
    // The bitmap's address space (up to 12.9 GB, touched only where rows are made)
    // passes the memory rule on any machine.
    OverrideAvailableMemory(std::uint64_t{16} << 30);
    try {
        if (shown) {
            TImage control;
            control.resize(546, 397);
            QStringList reports;
            control.OnDrawFailure = [&](const std::string& message) { reports << QString::fromStdString(message); };
            control.Picture().LoadFromFile(path);
            QImage target(control.size(), QImage::Format_RGB32);
            control.render(&target);
            const auto& picture = ShownJpeg(control);
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
            while (!picture.IsDecoded()) {
                if (std::chrono::steady_clock::now() > deadline)
                    return kTimedOut;
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            }
            control.render(&target);
            QCoreApplication::processEvents();
            return reports.isEmpty() ? kShown : kReported;
        }
        TJPEGImage picture;
        picture.LoadFromFile(path);
        QImage target(546, 397, QImage::Format_RGB32);
        QPainter painter(&target);
        picture.Draw(painter, QRect(0, std::max(0, picture.Height() - 397), 546, 397));
        return kShown;
    } catch (const EOutOfMemory&) {
        return kRefused;
    } catch (const Exception& failure) {
        std::fprintf(stderr, "%s\n", failure.message().c_str());
        return shown ? kFailedOtherwise : kReported;
    }
}

Bytes Base(const QString& kind)
{
    if (kind == "grayscale")
        return MakeJpeg({64, 48, JpegColors::Grayscale, false, 0, 0, 50});
    if (kind == "CMYK")
        return MakeJpeg({64, 48, JpegColors::AdobeCmyk, false, 0, 0, 50});
    if (kind == "restart interval 17")
        return MakeJpeg({64, 48, JpegColors::Rgb, false, 0, 17, 50});
    if (kind == "restart interval 1")
        return MakeJpeg({64, 48, JpegColors::Rgb, false, 0, 1, 50});
    if (kind == "4:4:4")
        return Full444(MakeJpeg({64, 48, JpegColors::Rgb, false, 0, 0, 50}));
    if (kind == "arithmetic")
        return ArithmeticCoded(MakeJpeg({64, 48, JpegColors::Rgb, false, 0, 0, 50}));
    if (kind == "arithmetic, restart interval 17")
        return ArithmeticCoded(MakeJpeg({64, 48, JpegColors::Rgb, false, 0, 17, 50}));
    if (kind == "progressive")
        return MakeJpeg({64, 48, JpegColors::Rgb, true, 0, 0, 50});
    if (kind == "progressive grayscale")
        return MakeJpeg({64, 48, JpegColors::Grayscale, true, 0, 0, 50});
    if (kind == "progressive, 100 scans")
        return MakeJpeg({64, 48, JpegColors::Rgb, true, 100, 0, 50});
    return MakeJpeg({64, 48, JpegColors::Rgb, false, 0, 0, 50});
}

const char* EndingName(Ending ending)
{
    switch (ending) {
    case Ending::RunsOut:
        return "data runs out";
    case Ending::EndMarker:
        return "end marker";
    case Ending::StrayMarker:
        return "stray marker";
    }
    return "?";
}

}  // namespace

Q_DECLARE_METATYPE(Way)

class SmallFilesHugePicturesTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { SetJpegOutputIs8Bit(false); }
    void boundedWhateverTheKindAndEnding_data();
    void boundedWhateverTheKindAndEnding();
    void rowsAreThoseOfAPlainDecoding_data();
    void rowsAreThoseOfAPlainDecoding();

private:
    TempDir dir_;
};

void SmallFilesHugePicturesTest::boundedWhateverTheKindAndEnding_data()
{
    QTest::addColumn<Bytes>("data");
    QTest::addColumn<Way>("way");
    QTest::addColumn<bool>("eightBit");
    const QStringList kinds{"baseline",
                            "4:4:4",
                            "grayscale",
                            "CMYK",
                            "restart interval 17",
                            "restart interval 1",
                            "arithmetic",
                            "arithmetic, restart interval 17",
                            "progressive",
                            "progressive grayscale",
                            "progressive, 100 scans"};
    for (const QString& kind : kinds) {
        const Bytes base = Base(kind);
        QVERIFY(!base.empty());
        for (const Ending ending : {Ending::RunsOut, Ending::EndMarker, Ending::StrayMarker})
            for (const int side : {40000, 65500}) {
                const Bytes data = Ended(Declaring(base, side), ending);
                QVERIFY(data.size() < 64 * 1024);
                const QString name = QStringLiteral("%1, %2, %3").arg(kind, EndingName(ending)).arg(side);
                QTest::newRow(qPrintable(name)) << data << Way::Shown << false;
                if (side == 65500 && ending != Ending::StrayMarker)
                    QTest::newRow(qPrintable(name + ", drawn at its bottom")) << data << Way::Drawn << false;
                if (side == 40000 && !kind.contains("grayscale"))
                    QTest::newRow(qPrintable(name + ", 8-bit")) << data << Way::Shown << true;
            }
    }
}

// Shown or refused with "Out of memory", never more than the bounds.
void SmallFilesHugePicturesTest::boundedWhateverTheKindAndEnding()
{
    QFETCH(Bytes, data);
    QFETCH(Way, way);
    QFETCH(bool, eightBit);
    const Measured measured = ShowInChild(dir_.Write("huge.jpg", data), way, eightBit);
    qDebug("result %d, peak %ld MiB, %.2f s", measured.result, measured.peakKiB / 1024, measured.cpuSeconds);
    QVERIFY2(measured.result == kShown || measured.result == kRefused, qPrintable(QString::number(measured.result)));
    QVERIFY2(measured.peakKiB < kResidentLimitKiB, qPrintable(QString::number(measured.peakKiB)));
    QVERIFY2(measured.cpuSeconds < kProcessorLimitSeconds, qPrintable(QString::number(measured.cpuSeconds)));
}

void SmallFilesHugePicturesTest::rowsAreThoseOfAPlainDecoding_data()
{
    QTest::addColumn<Bytes>("data");
    // Tall enough to be out of proportion to the data (then the decoding stops where
    // the data does, at any marker); 2000 x 2000 is decoded to the end unless the
    // file itself ends.
    const Bytes baseline = MakeJpeg({1024, 64, JpegColors::Rgb, false, 0, 0, 80});
    const Bytes restarts = MakeJpeg({1024, 64, JpegColors::Rgb, false, 0, 17, 80});
    const Bytes progressive = MakeJpeg({1024, 64, JpegColors::Rgb, true, 0, 0, 80});
    // Quantised to its palette: no steady rows, decoded whole up to some 160 MP.
    const Bytes gray = MakeJpeg({2048, 64, JpegColors::Grayscale, false, 0, 0, 80});
    for (const Ending ending : {Ending::RunsOut, Ending::EndMarker, Ending::StrayMarker}) {
        const QString name = EndingName(ending);
        QTest::newRow(qPrintable("1024 x 45000, " + name)) << Ended(WithDeclaredSize(baseline, 1024, 45000), ending);
        QTest::newRow(qPrintable("1024 x 45000, restart interval 17, " + name))
            << Ended(WithDeclaredSize(restarts, 1024, 45000), ending);
        QTest::newRow(qPrintable("2000 x 2000, " + name)) << Ended(WithDeclaredSize(baseline, 2000, 2000), ending);
        if (ending != Ending::StrayMarker)
            QTest::newRow(qPrintable("progressive 1024 x 45000, " + name))
                << Ended(WithDeclaredSize(progressive, 1024, 45000), ending);
        QTest::newRow(qPrintable("grayscale 2048 x 45000, " + name)) << Ended(WithDeclaredSize(gray, 2048, 45000), ending);
    }
}

void SmallFilesHugePicturesTest::rowsAreThoseOfAPlainDecoding()
{
    QFETCH(Bytes, data);
    TImage control;
    control.resize(546, 397);
    control.Picture().LoadFromFile(dir_.Write("cut.jpg", data));
    QImage target(control.size(), QImage::Format_RGB32);
    control.render(&target);
    const auto& picture = ShownJpeg(control);
    QTRY_VERIFY_WITH_TIMEOUT(picture.IsDecoded(), 30000);
    QCOMPARE(QString::fromStdString(picture.DecodeFailure()), QString());
    const QImage& bitmap = picture.Bitmap();
    const ReferenceDecode reference = DecodeWithLibjpeg(data, bitmap.format() == QImage::Format_Indexed8);
    QCOMPARE(reference.rowsRead, bitmap.height());
    QCOMPARE(bitmap.width(), reference.width);
    const int rowBytes = reference.width * reference.components;
    for (int y = 0; y < reference.height; ++y)
        QVERIFY2(std::memcmp(bitmap.constScanLine(y), reference.pixels.data() + std::size_t(y) * rowBytes, rowBytes) == 0,
                 qPrintable(QStringLiteral("row %1 differs").arg(y)));
}

int main(int argc, char** argv)
{
    if (argc == 5 && std::strcmp(argv[1], "--show") == 0)
        return ShowHere(argc, argv);
    QApplication app(argc, argv);
    SmallFilesHugePicturesTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_small_files_huge_pictures.moc"
