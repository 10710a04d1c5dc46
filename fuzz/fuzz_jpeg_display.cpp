// Arbitrary bytes taken the way the viewer takes a file: written to disk, loaded by
// the probe and by the shown picture, then painted (the decoding paint: whole when
// small, else at two corners) and painted again; then shown once more, decoding on
// its own thread, and replaced after a number of event-loop turns the input
// chooses (anywhere from before the first row to after the end); last, prepared as
// the next picture and changed on disk before it is shown again. Our failure classes are expected outcomes; anything else that
// escapes, and any broken promise checked below, is a crash.
#include "platform/failures.h"
#include "platform/decoding/background_work.h"
#include "platform/picture/jpeg_image.h"
#include "platform/picture/picture.h"
#include "platform/files/file_bytes.h"
#include "platform/decoding/pixel_format.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Pictures up to this size are painted and their bitmap made whole; larger ones
// (up to the 65500 x 65500 a header may declare) are painted at their top left and
// bottom right corners only, as a window would show them: a small file declaring a
// huge picture must stay inside the fuzzer's memory limit (scripts/test-fuzz).
constexpr std::int64_t kMaxWholePixels = std::int64_t{1} << 20;
constexpr int kCornerSide = 256;

std::string folder;
std::string filePath;

void RemoveScratch()
{
    unlink(filePath.c_str());
    rmdir(folder.c_str());
}

void WriteInput(const std::uint8_t* data, std::size_t size)
{
    const int fd = open(filePath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        std::perror(filePath.c_str());
        std::abort();
    }
    std::size_t done = 0;
    while (done < size) {
        const ssize_t written = write(fd, data + done, size - done);
        if (written <= 0) {
            std::perror(filePath.c_str());
            std::abort();
        }
        done += static_cast<std::size_t>(written);
    }
    close(fd);
}

// The paint of the picture area, minus the widget: the visible part given. True
// when it failed with one of our failures.
bool PaintFails(TGraphic& picture, QPainter& painter, const QRect& visible)
{
    try {
        picture.Draw(painter, visible);
    } catch (const Exception&) {
        return true;
    }
    return false;
}

// Decoding in the background, stopped after `turns` turns of the event loop: its
// thread must end, and a failure may be reported at most once.
void ShowInBackgroundAndReplace(int turns)
{
    int failures = 0;
    {
        TPicture picture;
        picture.DecodeInBackground();
        const PictureDocument::Subscription counted = picture.Observe({[&failures](auto, PictureDocument::State to) {
            failures += to == PictureDocument::State::Failed;
        }});
        try {
            picture.LoadFromFile(filePath);
        } catch (const Exception&) {
            return;
        }
        for (int turn = 0; turn < turns; ++turn)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    QElapsedTimer waited;
    waited.start();
    while (BackgroundThreadCount() > 0) {
        if (waited.elapsed() > 5000)
            __builtin_trap();  // a stopped decoding must end promptly
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    if (failures > 1)
        __builtin_trap();
}

// The input decoded ahead of need, as the next picture is, then the file rewritten
// with its first half: a display must find the file changed (and so not take the
// prepared picture), and every thread must end.
void PrepareThenChange(const std::uint8_t* data, std::size_t size)
{
    {
        TJPEGImage prepared;
        try {
            prepared.LoadFromFile(filePath);
        } catch (const Exception&) {
            return;
        }
        GraphicEvents quiet;
        quiet.idle = true;
        prepared.StartDecoding(quiet);
        QElapsedTimer waited;
        waited.start();
        while (!prepared.IsDecoded() && waited.elapsed() < 2000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        WriteInput(data, size / 2);
        if (PictureFileIdentity(filePath) == prepared.Identity())
            __builtin_trap();
    }
    QElapsedTimer waited;
    waited.start();
    while (BackgroundThreadCount() > 0) {
        if (waited.elapsed() > 5000)
            __builtin_trap();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QGuiApplication application(*argc, *argv);
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/orlavo-fuzz-XXXXXX";
    if (!mkdtemp(pattern.data())) {
        std::perror("mkdtemp");
        std::abort();
    }
    folder = pattern;
    filePath = folder + "/input.jpg";
    std::atexit(RemoveScratch);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    WriteInput(data, size);
    // Odd sizes take the 8-bit screen's path: both outputs get fuzzed, no byte spent.
    SetJpegOutputIs8Bit(size % 2 == 1);

    TJPEGImage probe;
    TPicture picture;
    try {
        probe.LoadFromFile(filePath);
        picture.LoadFromFile(filePath);
    } catch (const Exception&) {
        return 0;
    }
    auto* shown = picture.Jpeg();
    if (!shown || shown->Width() != probe.Width() || shown->Height() != probe.Height())
        __builtin_trap();
    const std::int64_t pixels = std::int64_t{shown->Width()} * shown->Height();
    if (pixels == 0)
        return 0;
    const bool whole = pixels <= kMaxWholePixels;
    const QRect everything(0, 0, shown->Width(), shown->Height());
    const QRect topLeft = whole ? everything : QRect(0, 0, kCornerSide, kCornerSide) & everything;
    const QRect bottomRight = QRect(everything.bottomRight() - QPoint(kCornerSide - 1, kCornerSide - 1),
                                    QSize(kCornerSide, kCornerSide)) & everything;

    // Painted where the picture lies; a target as large as the picture only when small.
    QImage target(whole ? everything.size() : QSize(kCornerSide, kCornerSide), QImage::Format_RGB32);
    QPainter painter(&target);
    const bool failed = PaintFails(*shown, painter, topLeft);
    // A decoding that got its bitmap has the header's size, whatever it met later.
    const QImage& bitmap = whole ? shown->Bitmap() : shown->BitmapSoFar();
    if (bitmap.isNull() ? !failed : bitmap.size() != everything.size())
        __builtin_trap();
    // A failed decoding is reported once; later paints draw what was kept.
    if (PaintFails(*shown, painter, bottomRight))
        __builtin_trap();
    ShowInBackgroundAndReplace(static_cast<int>(size % 13));
    PrepareThenChange(data, size);
    return 0;
}
