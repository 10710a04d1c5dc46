// Following the folder: a shown picture rewritten on disk to its new pixels in the
// bitmap (after the writes settle: <= 500 ms), a picture added to a watched folder
// of 10,000 to the counter (<= 200 ms), and what watching a folder of 100,000
// pictures adds to opening it: time and resident memory (<= 1.05x).
#include "bench_registry.h"
#include "resident_memory.h"
#include "scratch_folder.h"
#include "jpeg_generator.h"
#include "timing.h"

#include "app/main_window.h"
#include "browse/core/folder_events.h"
#include "browse/core/picture_list.h"
#include "browse/follow_folder.h"
#include "browse/open_picture_file.h"
#include "platform/controls/t_edit.h"
#include "browse/picture_preparer.h"
#include "platform/controls/t_image.h"
#include "platform/files/folder_watch.h"
#include "platform/picture/jpeg_image.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <functional>

namespace {

constexpr int kDefaultRounds = 7;
constexpr double kShowLimit = 500;   // ms from the settled writes to the new pixels
constexpr double kCounterLimit = 200; // ms from the new file to the counter
constexpr double kWatchLimit = 1.05;  // opening with the watch / without it

// Runs the event loop until done() holds (checked every event batch); false after 30 s.
bool RunUntil(const std::function<bool()>& done)
{
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.elapsed() > 30000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        usleep(200);
    }
    return true;
}

// In place, through one descriptor, as an editor saving does.
bool WriteInPlace(const std::string& path, const std::vector<unsigned char>& bytes)
{
    const int fd = open(path.c_str(), O_WRONLY | O_TRUNC);
    if (fd < 0)
        return false;
    const bool written = write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size());
    return close(fd) == 0 && written;
}

void PrintSpread(const char* what, const std::vector<double>& times)
{
    const Spread spread = SpreadOf(times);
    std::printf("  %-44s median %7.1f ms  (min %.1f, max %.1f)\n", what, spread.median, spread.min, spread.max);
}

bool FillFolder(const ScratchFolder& folder, int count, const std::vector<unsigned char>& picture)
{
    char name[64];
    for (int i = 0; i < count; ++i) {
        std::snprintf(name, sizeof name, "IMG_%06d.jpg", i * 2);
        if (!WriteBytes(folder.FilePath(name), picture))
            return false;
    }
    return true;
}

int RewrittenPicture(TfrmMain& window, int rounds)
{
    ScratchFolder folder;
    const std::string path = folder.FilePath("shown.jpg");
    const std::vector<unsigned char> pictures[2] = {MakePhotoJpeg({.width = 4000, .height = 3000}),
                                                    MakePhotoJpeg({.width = 4000, .height = 3000, .quality = 80})};
    if (!folder.IsValid() || !WriteBytes(path, pictures[0]))
        return 1;
    OpenPictureFile(window, path);
    TPicture& shown = window.Image1->Picture();
    const auto decoded = [&] { return shown.Graphic() && static_cast<TJPEGImage*>(shown.Graphic())->IsDecoded(); };
    if (!RunUntil(decoded))
        return 1;
    std::vector<double> settle, show, total;
    for (int round = 0; round < rounds; ++round) {
        const unsigned loads = shown.Loads();
        if (!WriteInPlace(path, pictures[(round + 1) % 2]))
            return 1;
        const auto written = std::chrono::steady_clock::now();
        if (!RunUntil([&] { return shown.Loads() != loads; }))
            return 1;
        const double loaded = MillisecondsSince(written);
        if (!RunUntil(decoded))
            return 1;
        const double done = MillisecondsSince(written);
        settle.push_back(loaded);
        show.push_back(done - loaded);
        total.push_back(done);
    }
    std::printf("a shown 12 MP picture rewritten in place (settle time %lld ms):\n",
                static_cast<long long>(FollowFolder::kSettleTime.count()));
    PrintSpread("write closed -> read again (the settle)", settle);
    PrintSpread("read again -> new pixels whole in the bitmap", show);
    PrintSpread("write closed -> new pixels whole", total);
    const double median = SpreadOf(show).median;
    std::printf("  after the settle: %.1f ms, target <= %.0f ms: %s\n", median, kShowLimit,
                median <= kShowLimit ? "met" : "MISSED");
    return median <= kShowLimit ? 0 : 1;
}

int AddedPicture(TfrmMain& window, int files, int rounds)
{
    ScratchFolder folder;
    const std::vector<unsigned char> picture = MakePhotoJpeg({.width = 64, .height = 48});
    if (!folder.IsValid() || !FillFolder(folder, files, picture))
        return 1;
    OpenPictureFile(window, folder.FilePath("IMG_000000.jpg"));
    std::vector<double> times;
    char name[64];
    for (int round = 0; round < rounds; ++round) {
        std::snprintf(name, sizeof name, "IMG_%06d.jpg", files + 1 - 2 * round);  // odd: new, amid the list
        const QString before = window.Edit2->text();
        if (!WriteBytes(folder.FilePath(name), picture))
            return 1;
        const auto written = std::chrono::steady_clock::now();
        if (!RunUntil([&] { return window.Edit2->text() != before; }))
            return 1;
        times.push_back(MillisecondsSince(written));
    }
    std::printf("a picture added to a watched folder of %d, counter now \"%s\":\n", files,
                window.Edit2->text().toUtf8().constData());
    PrintSpread("file written -> counter updated", times);
    const double median = SpreadOf(times).median;
    std::printf("  target <= %.0f ms: %s\n", kCounterLimit, median <= kCounterLimit ? "met" : "MISSED");
    return median <= kCounterLimit ? 0 : 1;
}

// Opening a picture of the folder to the picture decoded (its first frame), and
// the part of it that following takes there (the same call the open makes: it
// reads the folder's change time and puts the watch off): the open without
// following is the difference. The watch itself is set after the first frame, on
// an idle window; its time is shown apart.
int WatchedLargeFolder(TfrmMain& window, int files, int rounds)
{
    ScratchFolder folder;
    const std::vector<unsigned char> picture = MakePhotoJpeg({.width = 64, .height = 48});
    if (!folder.IsValid() || !FillFolder(folder, files, picture))
        return 1;
    const std::string opened = folder.FilePath("IMG_000000.jpg");
    const std::string listed = folder.FilePath("");
    const TPicture& shown = window.Image1->Picture();
    // Made ready once the watch is set: the follower's call is posted first.
    const auto watchSet = [&] { return window.NextPicture().State() == DecodingState::Complete; };
    std::vector<double> open, follow, watch;
    long residentBefore = 0, residentAfter = 0;
    for (int round = 0; round < rounds; ++round) {
        open.push_back(MillisecondsOf([&] {
            OpenPictureFile(window, opened);
            RunUntil([&] { return shown.IsDecoded(); });
        }));
        residentBefore = ResidentKiB();
        if (!RunUntil(watchSet))
            return 1;
        residentAfter = ResidentKiB();
        // Its watch, put off again, is dropped by the next open.
        follow.push_back(MillisecondsOf([&] { window.ListFollower().FollowListedFolder(listed); }));
        FolderWatch alone;
        watch.push_back(MillisecondsOf([&] { alone.Watch(listed, FolderWatchMask()); }));
    }
    std::printf("opening a picture of a folder of %d (%d listed):\n", files, PictureFiles->Count());
    PrintSpread("open to the picture decoded, following", open);
    PrintSpread("following's part of it", follow);
    PrintSpread("the watch, set after the first frame", watch);
    const double with = SpreadOf(open).median;
    const double ratio = with / (with - SpreadOf(follow).median);
    std::printf("  open with / without following: %.3fx, target <= %.2fx: %s\n", ratio, kWatchLimit,
                ratio <= kWatchLimit ? "met" : "MISSED");
    const double memory = double(residentAfter) / double(residentBefore);
    std::printf("  resident memory with / without the watch: %ld / %ld KiB = %.3fx, target <= %.2fx: %s\n"
                "  (the kernel keeps the watch, outside the process)\n",
                residentAfter, residentBefore, memory, kWatchLimit, memory <= kWatchLimit ? "met" : "MISSED");
    return ratio <= kWatchLimit && memory <= kWatchLimit ? 0 : 1;
}

int RunFollow(int argc, char** argv)
{
    const int rounds = RoundsOption(argc, argv, kDefaultRounds);
    TfrmMain window;
    frmMain = &window;
    window.show();
    QCoreApplication::processEvents();
    int status = RewrittenPicture(window, rounds);
    status |= AddedPicture(window, 10000, rounds);
    status |= WatchedLargeFolder(window, 100000, rounds);
    frmMain = nullptr;
    return status;
}

BenchmarkRegistration follow("follow",
                             "a rewritten picture to its new pixels, an added picture to the counter in a folder "
                             "of 10,000, watching a folder of 100,000 vs not [--rounds N]",
                             RunFollow);

}  // namespace
