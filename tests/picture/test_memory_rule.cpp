// The memory a picture may take: the control group's limits count beside the
// kernel's figure, a reserve stays for the rest of the desktop, and what decodings
// under way will still take counts as taken until their threads let it go.
#include "platform/controls/t_image.h"
#include "platform/decoding/background_work.h"
#include "platform/decoding/bitmap_memory.h"
#include "platform/decoding/decode_job.h"
#include "platform/decoding/decode_memory.h"
#include "platform/failures.h"
#include "platform/files/available_memory.h"
#include "platform/picture/graphic.h"
#include "tests/support/jpeg_fixtures.h"

#include <QtTest>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <thread>

namespace {

// The tables below give their figures in MiB, while the code under test works in bytes.
constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;

using Files = std::map<std::string, std::string>;

// A fake /proc and /sys/fs/cgroup in a temporary folder, read in place of the real.
class FakeSystem {
public:
    // The folder takes effect for the whole process, so one such object should be alive at a time.
    // It must outlive the calls that are to read the fake files.
    explicit FakeSystem(const Files& files)
    {
        for (const auto& [path, text] : files) {
            // The path is appended as text. Joining with the filesystem operator "/" would drop
            // the folder, because the keys are absolute, and the files would go to the real /proc
            // and /sys.
            const std::filesystem::path file = dir_.Path() + path;
            std::filesystem::create_directories(file.parent_path());
            // The stream is a temporary: it is closed, and its text written out, at the end of
            // this statement, before anything reads the file.
            std::ofstream(file) << text;
        }
        SetMemoryFilesRoot(dir_.Path());
    }
    // The destructor's body runs before the members are destroyed, so the root is switched back
    // while the folder still exists.
    ~FakeSystem() { SetMemoryFilesRoot({}); }

private:
    TempDir dir_;
};

std::string Meminfo(std::uint64_t totalMiB, std::uint64_t availableMiB)
{
    // The kernel gives these figures in kB, so 8192 MiB is written as 8388608 kB. MemFree has a
    // small fixed value: code that read it in place of MemAvailable would give a clearly different
    // result.
    return "MemTotal:       " + std::to_string(totalMiB * 1024) + " kB\nMemFree:          1000 kB\nMemAvailable:   "
        + std::to_string(availableMiB * 1024) + " kB\n";
}

std::string MiBText(std::uint64_t mib)
{
    // Control group files hold plain bytes and a line end: 2048 gives "2147483648\n".
    return std::to_string(mib * kMiB) + "\n";
}

// Runs the event loop until done() holds, at most 30 s.
template <typename Done>
bool RunEventsUntil(Done done)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // The condition is tested before the deadline, so one that already holds succeeds without
    // handling an event. The 5 ms bound keeps a steady flow of events from delaying the next test
    // of it.
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

}  // namespace

// Lets the map travel through Qt Test's table. The alias is needed here: the comma in the map's
// own type would split the macro's argument in two.
Q_DECLARE_METATYPE(Files)

class MemoryRuleTest : public QObject {
    Q_OBJECT
private slots:
    void controlGroupLimitsCount_data();
    void controlGroupLimitsCount();
    void theReserveGrowsWithTheMachine_data();
    void theReserveGrowsWithTheMachine();
    void aDecodingCountsWhatItWillStillTake();
    void aDroppedDecodingCountsUntilItsThreadLetsGo();
    void newsThatCannotBeToldLeavesTheDecodingWhole();
    void theShownPictureCountsAsLetGoForTheNext();

private:
    TempDir dir_;
};

// Every row follows one calculation. Available is the least of MemAvailable and, for each group
// with a limit from its own up to the root, limit less usage plus inactive page cache. Total is
// the least of MemTotal and those limits. The two can come from different groups.
void MemoryRuleTest::controlGroupLimitsCount_data()
{
    QTest::addColumn<Files>("files");
    QTest::addColumn<qulonglong>("available");  // MiB
    QTest::addColumn<qulonglong>("total");

    const std::string meminfo = Meminfo(8192, 6000);
    // The v1 memory line names a group that has no limit files, so the kernel's own figures stand.
    QTest::newRow("no unified group (v1 only)") << Files{{"/proc/meminfo", meminfo}, {"/proc/self/cgroup", "4:memory:/a\n"}}
                                                << 6000ull << 8192ull;
    QTest::newRow("no limit anywhere") << Files{{"/proc/meminfo", meminfo},
                                                {"/proc/self/cgroup", "0::/a/b\n"},
                                                {"/sys/fs/cgroup/a/memory.max", "max\n"},
                                                {"/sys/fs/cgroup/a/memory.current", MiBText(100)},
                                                {"/sys/fs/cgroup/a/b/memory.max", "max\n"},
                                                {"/sys/fs/cgroup/a/b/memory.current", MiBText(50)}}
                                       << 6000ull << 8192ull;
    // The own group leaves 2048 - 548 = 1500. The parent has no limit, so its usage of 900 plays
    // no part.
    QTest::newRow("own group's limit") << Files{{"/proc/meminfo", meminfo},
                                                {"/proc/self/cgroup", "0::/a/b\n"},
                                                {"/sys/fs/cgroup/a/memory.max", "max\n"},
                                                {"/sys/fs/cgroup/a/memory.current", MiBText(900)},
                                                {"/sys/fs/cgroup/a/b/memory.max", MiBText(2048)},
                                                {"/sys/fs/cgroup/a/b/memory.current", MiBText(548)}}
                                       << 1500ull << 2048ull;
    // The parent leaves 3072 - 2800 = 272, less than the own group's 2048 - 100 = 1948. The total
    // still comes from the own group, whose limit is the lower one.
    QTest::newRow("a parent leaves less") << Files{{"/proc/meminfo", meminfo},
                                                   {"/proc/self/cgroup", "0::/a/b\n"},
                                                   {"/sys/fs/cgroup/a/memory.max", MiBText(3072)},
                                                   {"/sys/fs/cgroup/a/memory.current", MiBText(2800)},
                                                   {"/sys/fs/cgroup/a/b/memory.max", MiBText(2048)},
                                                   {"/sys/fs/cgroup/a/b/memory.current", MiBText(100)}}
                                          << 272ull << 2048ull;
    // 1024 - 1000 + 400 = 424: the kernel can drop inactive file pages when the group needs room.
    // The active_file line next to it must not be taken for the figure.
    QTest::newRow("inactive page cache counts as room")
        << Files{{"/proc/meminfo", meminfo},
                 {"/proc/self/cgroup", "0::/a\n"},
                 {"/sys/fs/cgroup/a/memory.max", MiBText(1024)},
                 {"/sys/fs/cgroup/a/memory.current", MiBText(1000)},
                 {"/sys/fs/cgroup/a/memory.stat", "anon 1\nactive_file 5\ninactive_file " + std::to_string(400 * kMiB) + "\n"}}
        << 424ull << 1024ull;
    // Usage can stand above the limit. The result must stop at 0, as an unsigned difference would
    // wrap round to a huge amount of room.
    QTest::newRow("over its limit") << Files{{"/proc/meminfo", meminfo},
                                             {"/proc/self/cgroup", "0::/a\n"},
                                             {"/sys/fs/cgroup/a/memory.max", MiBText(1024)},
                                             {"/sys/fs/cgroup/a/memory.current", MiBText(1100)}}
                                    << 0ull << 1024ull;
    // The group would leave 4096 - 100 = 3996, but the machine has only 500. The total is still
    // the group's limit.
    QTest::newRow("the kernel has less than the group")
        << Files{{"/proc/meminfo", Meminfo(8192, 500)},
                 {"/proc/self/cgroup", "0::/a\n"},
                 {"/sys/fs/cgroup/a/memory.max", MiBText(4096)},
                 {"/sys/fs/cgroup/a/memory.current", MiBText(100)}}
        << 500ull << 4096ull;
    // Version 1 has no word for "no limit"; it reports this number, 2^63 - 4096, instead. It is
    // above any machine's memory, so taking the least figure passes over it.
    const std::string v1NoLimit = "9223372036854771712\n";
    // 1024 - 600 + 100 = 524. The cache figure comes from total_inactive_file, which in version 1
    // includes the groups below; the plain inactive_file line holds a different value so that a
    // mix-up shows.
    QTest::newRow("v1 memory controller on a hybrid host")
        << Files{{"/proc/meminfo", meminfo},
                 {"/proc/self/cgroup", "5:devices:/a\n4:memory:/a\n0::/a\n"},
                 {"/sys/fs/cgroup/memory/memory.limit_in_bytes", v1NoLimit},
                 {"/sys/fs/cgroup/memory/memory.usage_in_bytes", MiBText(5000)},
                 {"/sys/fs/cgroup/memory/a/memory.limit_in_bytes", MiBText(1024)},
                 {"/sys/fs/cgroup/memory/a/memory.usage_in_bytes", MiBText(600)},
                 {"/sys/fs/cgroup/memory/a/memory.stat",
                  "inactive_file 1\ntotal_inactive_file " + std::to_string(100 * kMiB) + "\n"}}
        << 524ull << 1024ull;
    // The controller has to be found within the list "cpuacct,memory". The own group has no limit,
    // so the parent decides: 2048 - 2000 = 48.
    QTest::newRow("v1 parent leaves less, controllers shared")
        << Files{{"/proc/meminfo", meminfo},
                 {"/proc/self/cgroup", "3:cpuacct,memory:/a/b\n"},
                 {"/sys/fs/cgroup/memory/a/memory.limit_in_bytes", MiBText(2048)},
                 {"/sys/fs/cgroup/memory/a/memory.usage_in_bytes", MiBText(2000)},
                 {"/sys/fs/cgroup/memory/a/b/memory.limit_in_bytes", v1NoLimit},
                 {"/sys/fs/cgroup/memory/a/b/memory.usage_in_bytes", MiBText(1000)}}
        << 48ull << 2048ull;
    // Version 1 leaves 4096 - 100 = 3996 and version 2 leaves 3072 - 2072 = 1000. The tighter one
    // decides both figures.
    QTest::newRow("v1 and v2 limits both count")
        << Files{{"/proc/meminfo", meminfo},
                 {"/proc/self/cgroup", "4:memory:/a\n0::/a\n"},
                 {"/sys/fs/cgroup/memory/a/memory.limit_in_bytes", MiBText(4096)},
                 {"/sys/fs/cgroup/memory/a/memory.usage_in_bytes", MiBText(100)},
                 {"/sys/fs/cgroup/a/memory.max", MiBText(3072)},
                 {"/sys/fs/cgroup/a/memory.current", MiBText(2072)}}
        << 1000ull << 3072ull;
    // The group's path is "/", so its files lie directly in the mount's top folder. That folder
    // has to be read too: 1024 - 24 = 1000.
    QTest::newRow("a container's own group seen as the root")
        << Files{{"/proc/meminfo", meminfo},
                 {"/proc/self/cgroup", "0::/\n"},
                 {"/sys/fs/cgroup/memory.max", MiBText(1024)},
                 {"/sys/fs/cgroup/memory.current", MiBText(24)}}
        << 1000ull << 1024ull;
}

void MemoryRuleTest::controlGroupLimitsCount()
{
    QFETCH(Files, files);
    QFETCH(qulonglong, available);
    QFETCH(qulonglong, total);
    const FakeSystem system(files);
    const MemoryFigures figures = SystemMemory();
    // Both figures are optional, and dereferencing an empty one below would be undefined.
    QVERIFY(figures.available && figures.total);
    QCOMPARE(qulonglong(*figures.available), available * kMiB);
    QCOMPARE(qulonglong(*figures.total), total * kMiB);
}

void MemoryRuleTest::theReserveGrowsWithTheMachine_data()
{
    QTest::addColumn<qulonglong>("total");  // MiB
    QTest::addColumn<qulonglong>("reserve");
    // The rows fit an eighth of the total, but at least 256 MiB. An eighth of 1024 would be 128,
    // so the floor applies; at 2048 the two meet; 8192 gives 1024.
    QTest::newRow("1 GiB") << 1024ull << 256ull;
    QTest::newRow("2 GiB") << 2048ull << 256ull;
    QTest::newRow("8 GiB") << 8192ull << 1024ull;
    QTest::newRow("24 GiB") << 24576ull << 3072ull;
}

// The rule keeps the reserve, to the byte, of the machine or of the group's limit.
void MemoryRuleTest::theReserveGrowsWithTheMachine()
{
    QFETCH(qulonglong, total);
    QFETCH(qulonglong, reserve);
    QCOMPARE(qulonglong(MemoryReserve(total * kMiB)), reserve * kMiB);
    const std::uint64_t available = total * kMiB / 2;
    for (const bool limited : {false, true}) {
        // The second pass gives the machine four times the memory and puts the old total into the
        // group's limit, so a reserve worked out from the machine would be too large. For 8192
        // both passes have 4096 available and keep 1024: 3072 MiB fits, and one byte more does
        // not.
        Files files{{"/proc/meminfo", Meminfo(limited ? 4 * total : total, total / 2)}};
        if (limited) {
            files["/proc/self/cgroup"] = "0::/a\n";
            files["/sys/fs/cgroup/a/memory.max"] = MiBText(total);
            files["/sys/fs/cgroup/a/memory.current"] = MiBText(total / 2);
        }
        const FakeSystem system(files);
        QVERIFY(FitsDecodingMemory(available - reserve * kMiB));
        QVERIFY(!FitsDecodingMemory(available - reserve * kMiB + 1));
    }
    // With no total known, the fixed reserve applies. The tests that override the available memory
    // count on that constant.
    QCOMPARE(qulonglong(MemoryReserve(std::nullopt)), qulonglong(kMemoryReserve));
}

// From the moment its job exists: all of it, less the rows written as they come;
// nothing once its thread is done with it.
void MemoryRuleTest::aDecodingCountsWhatItWillStillTake()
{
    // Long enough to decode that news comes before the end.
    constexpr int kWidth = 512, kHeight = 16384;
    const auto bytes = std::make_shared<const FileBytes>(ReadPictureFile(dir_.Write("tall.jpg", MakeJpeg({kWidth, kHeight}))));
    const std::size_t bytesPerLine = BitmapBytesPerLine(kWidth, QImage::Format_RGB888);
    const DecodeTarget target{AllocateBitmapMemory(kWidth, kHeight, QImage::Format_RGB888), kWidth, kHeight, bytesPerLine};
    constexpr std::uint64_t kLibjpeg = 5 * kMiB;
    // The rows take 512 x 3 = 1536 bytes, times 16384 that is 24 MiB; with libjpeg's 5 MiB the
    // claim is 29 MiB. The 5 MiB is simply what this test tells the job to claim, not a measured
    // need.
    const std::uint64_t most = bytesPerLine * kHeight + kLibjpeg;

    // Claims are one sum for the whole process, so each check is made relative to this starting
    // value.
    const std::uint64_t before = ClaimedDecodingMemory();
    auto job = std::make_shared<DecodeJob>(bytes, DecodeSettings{}, target, kLibjpeg);
    QCOMPARE(ClaimedDecodingMemory(), before + most);
    // Past the reserve there is the claim plus 1 MiB. With the claim taken off, 1 MiB must fit and
    // 2 MiB must not.
    OverrideAvailableMemory(kMemoryReserve + most + kMiB);
    QVERIFY(!FitsDecodingMemory(2 * kMiB));
    QVERIFY(FitsDecodingMemory(kMiB));

    // At each news under way, the rows written are in memory and no longer claimed.
    int newsWithRows = 0;
    QString wrong;
    // Run is called directly below, so this executes on the test's own thread and plain variables
    // will do. A mismatch is noted and compared afterwards, because QCOMPARE in here would return
    // from the lambda only.
    job->SetOnChange([&] {
        job->TakeChange();  // as the window's thread does, so that news keeps coming
        const int rows = job->RowsDone();
        // Before the first row there is nothing to take off, and at the end the whole claim goes,
        // libjpeg's share included, so the formula below holds only in between.
        if (rows == 0 || job->IsFinished())
            return;
        ++newsWithRows;
        if (ClaimedDecodingMemory() != before + most - std::uint64_t{bytesPerLine} * static_cast<std::uint64_t>(rows))
            wrong = QStringLiteral("at row %1").arg(rows);
    });
    job->Run();
    // Without this, a decoding that told no news midway would pass with the formula unchecked.
    QVERIFY(newsWithRows > 0);
    QCOMPARE(wrong, QString());
    // The job still exists here: the end of Run gives the claim back, not the job's destruction.
    QCOMPARE(ClaimedDecodingMemory(), before);
    QVERIFY(FitsDecodingMemory(most));
    OverrideAvailableMemory(std::nullopt);

    // A job that never ran lets go when it goes.
    job = std::make_shared<DecodeJob>(bytes, DecodeSettings{}, target, kLibjpeg);
    QCOMPARE(ClaimedDecodingMemory(), before + most);
    job.reset();
    QCOMPARE(ClaimedDecodingMemory(), before);
}

// A picture that goes while its decoding's thread is still busy: the memory that
// thread may still take is not available to the next display until it ends.
void MemoryRuleTest::aDroppedDecodingCountsUntilItsThreadLetsGo()
{
    constexpr int kWidth = 64, kHeight = 2048;
    const auto bytes = std::make_shared<const FileBytes>(ReadPictureFile(dir_.Write("tall.jpg", MakeJpeg({kWidth, kHeight}))));
    const std::size_t bytesPerLine = BitmapBytesPerLine(kWidth, QImage::Format_RGB888);
    const DecodeTarget target{AllocateBitmapMemory(kWidth, kHeight, QImage::Format_RGB888), kWidth, kHeight, bytesPerLine};
    const std::uint64_t before = ClaimedDecodingMemory();
    // Atomic because the decoding's thread and this one both use them. The callback holds
    // references to them, so that thread must have ended before this function returns.
    std::atomic<bool> held{false}, release{false};
    {
        auto job = std::make_shared<DecodeJob>(bytes, DecodeSettings{}, target, 0);
        // Holds the decoding's thread inside its first news, which makes "still busy" a fixed
        // state and not a matter of timing.
        job->SetOnChange([&] {
            held.store(true);
            while (!release.load())
                std::this_thread::yield();
        });
        // The work holds a share of the job, which keeps it alive once the block below ends. The
        // stop function holds a weak one, so it does not prolong the job's life itself.
        QCOMPARE(RunInBackground([job] { job->Run(); }, [weak = std::weak_ptr<DecodeJob>(job)] {
                     if (auto alive = weak.lock())
                         alive->Stop();
                 }),
                 std::string());
        QVERIFY(RunEventsUntil([&] { return held.load(); }));
        // The thread is waiting in the callback and cannot act on this yet, so the claim has to
        // outlast the request to stop.
        job->Stop();
    }  // the picture's share goes; the thread still holds the job
    const std::uint64_t stillClaimed = ClaimedDecodingMemory() - before;
    // The exact amount is left open, because rows written before the news have already been taken
    // off. What matters is that something is still claimed.
    QVERIFY(stillClaimed > 0);
    // There is exactly 1 MiB past the reserve, so even the smallest remaining claim makes 1 MiB
    // too much. The same request fits once the thread has ended.
    OverrideAvailableMemory(kMemoryReserve + kMiB);
    QVERIFY(!FitsDecodingMemory(kMiB));
    release.store(true);
    QVERIFY(RunEventsUntil([] { return BackgroundThreadCount() == 0; }));
    QCOMPARE(ClaimedDecodingMemory(), before);
    QVERIFY(FitsDecodingMemory(kMiB));
    OverrideAvailableMemory(std::nullopt);
}

// News is told from within libjpeg's progress monitor: a failure to tell it (an
// allocation, say) must not unwind through libjpeg, and the decoding goes on.
void MemoryRuleTest::newsThatCannotBeToldLeavesTheDecodingWhole()
{
    constexpr int kWidth = 512, kHeight = 8192;
    const auto bytes = std::make_shared<const FileBytes>(
        ReadPictureFile(dir_.Write("progressive.jpg", MakeJpeg({kWidth, kHeight, JpegColors::Rgb, true}))));
    const std::size_t bytesPerLine = BitmapBytesPerLine(kWidth, QImage::Format_RGB888);
    const DecodeTarget target{AllocateBitmapMemory(kWidth, kHeight, QImage::Format_RGB888), kWidth, kHeight,
                              bytesPerLine};
    auto job = std::make_shared<DecodeJob>(bytes, DecodeSettings{}, target, 5 * kMiB);
    int told = 0;
    // Fails every time and does not call TakeChange, unlike the callback in
    // aDecodingCountsWhatItWillStillTake. More than one call therefore means that a failed telling
    // does not count as told.
    job->SetOnChange([&] {
        ++told;
        throw std::bad_alloc();
    });
    // Must return normally: if the bad_alloc came through, the test would end here.
    job->Run();
    QVERIFY(told > 1);  // each failed announcement is made again
    QVERIFY(job->IsFinished());
    // Being finished is not enough, since a decoding that broke off could be finished too; every
    // row has to be there.
    QCOMPARE(job->RowsDone(), kHeight);
}

// The shown picture goes before the next one allocates: a next picture that fits
// only where the shown one is let go is shown, not refused; one that would not fit
// even then is refused and the shown picture stays.
void MemoryRuleTest::theShownPictureCountsAsLetGoForTheNext()
{
    constexpr int kSide = 1000;  // decodes on this thread: no decoding thread lives after
    const std::uint64_t bitmap = BitmapByteCount(kSide, kSide, QImage::Format_RGB888);
    TImage control;
    control.resize(100, 100);
    QStringList reports;
    // Collects failures reported while drawing. The list is compared at the very end, so a failure
    // at any step of the test counts.
    control.OnDrawFailure = [&](const std::string& report) { reports << QString::fromStdString(report); };
    control.Picture().LoadFromFile(dir_.Write("shown.jpg", MakeJpeg({kSide, kSide})));
    // Waits for the threads as well as the picture, so that no claim of a running decoding is left
    // to disturb the sums below.
    QVERIFY(RunEventsUntil([&] { return control.Picture().IsDecoded() && BackgroundThreadCount() == 0; }));
    // Exactly the bitmap and nothing more: this is the amount that the next load may count as let
    // go.
    QCOMPARE(control.Picture().Graphic()->HeldMemory(), bitmap);

    // Less is free than the next picture needs; with the shown one's bitmap, enough.
    OverrideAvailableMemory(kMemoryReserve + bitmap / 2);
    const std::string next = dir_.Write("next.jpg", MakeJpeg({kSide, kSide}));
    control.Picture().LoadFromFile(next);
    QCOMPARE(control.Picture().Path(), next);
    QVERIFY(RunEventsUntil([&] { return control.Picture().IsDecoded(); }));

    // Now nothing is free past the reserve. Letting the shown picture go would give one bitmap,
    // while the larger picture, twice as high, needs two.
    OverrideAvailableMemory(kMemoryReserve);
    QVERIFY_THROWS_EXCEPTION(EOutOfMemory, control.Picture().LoadFromFile(dir_.Write("larger.jpg", MakeJpeg({kSide, 2 * kSide}))));
    // The refusal has to come before the shown picture is let go, or the control would be left
    // with neither.
    QCOMPARE(control.Picture().Path(), next);
    OverrideAvailableMemory(std::nullopt);
    QCOMPARE(reports, QStringList());
}

QTEST_MAIN(MemoryRuleTest)
#include "test_memory_rule.moc"
