// The background threads and the window's thread: news arrives whole and in order,
// a worker stopped anywhere (as a preemption stops it) never holds up the window's
// thread, no failure unwinds into the event loop, work that cannot start is reported
// or skipped, and preparation runs at a low priority that still gets a processor.
#include "platform/controls/t_image.h"
#include "platform/decoding/background_work.h"
#include "platform/decoding/bitmap_memory.h"
#include "platform/decoding/decode_job.h"
#include "platform/decoding/thread_priority.h"
#include "platform/picture/jpeg_image.h"
#include "app/main_window.h"
#include "browse/open_picture_file.h"
#include "browse/picture_preparer.h"
#include "tests/support/jpeg_fixtures.h"
#include "tests/support/posted_events.h"
#include "tests/support/refused_threads/refused_threads.h"
#include "tests/support/shown_jpeg.h"

#include <QtTest>

#include <atomic>
#include <chrono>
#include <climits>
#include <csignal>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

Q_DECLARE_METATYPE(StartFailure)

namespace {

using Clock = std::chrono::steady_clock;

// The sanitizers' runtimes take locks of their own inside atomics and allocations,
// which a stopped worker may hold: there the freezing tests would test them.
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// Stops a thread wherever it is, as a preemption would, until thawed: a signal whose
// handler sleeps.
class Freezer {
public:
    Freezer()
    {
        struct sigaction action {};
        action.sa_handler = &Hold;
        sigemptyset(&action.sa_mask);
        sigaction(SIGUSR2, &action, nullptr);
    }
    ~Freezer() { signal(SIGUSR2, SIG_DFL); }

    // False when the thread never stopped (it had ended).
    static bool Freeze(pthread_t thread)
    {
        const auto deadline = Clock::now() + std::chrono::seconds(30);
        while (inside.load() && Clock::now() < deadline)
            std::this_thread::yield();  // the last freeze still being left
        thawed.store(false);
        frozen.store(false);
        if (pthread_kill(thread, SIGUSR2) != 0)
            return false;
        while (!frozen.load() && Clock::now() < deadline)
            std::this_thread::yield();
        return frozen.load();
    }
    static void Thaw() { thawed.store(true); }

private:
    static void Hold(int)
    {
        inside.store(true);
        frozen.store(true);
        const timespec nap{0, 100000};
        while (!thawed.load())
            nanosleep(&nap, nullptr);
        inside.store(false);
    }
    static inline std::atomic<bool> inside{false};
    static inline std::atomic<bool> frozen{false};
    static inline std::atomic<bool> thawed{true};
};

// Thaws the frozen worker when the window's thread has been stuck for seconds, so a
// window that waits on the worker fails the test instead of hanging it.
class Watchdog {
public:
    Watchdog()
        : thread_([this] {
              while (!quit_.load()) {
                  const auto started = trialStart_.load();
                  if (started != 0 && Clock::now().time_since_epoch().count() - started > kPatience) {
                      rescued_.store(true);
                      Freezer::Thaw();
                  }
                  std::this_thread::sleep_for(std::chrono::milliseconds(10));
              }
          })
    {
    }
    ~Watchdog()
    {
        quit_.store(true);
        thread_.join();
    }
    void TrialStarts() { trialStart_.store(Clock::now().time_since_epoch().count()); }
    void TrialEnds() { trialStart_.store(0); }
    // The window's thread went on only once the worker had been thawed.
    bool Rescued() const { return rescued_.load(); }

private:
    static constexpr Clock::rep kPatience = std::chrono::duration_cast<Clock::duration>(std::chrono::seconds(5)).count();
    std::atomic<Clock::rep> trialStart_{0};
    std::atomic<bool> rescued_{false};
    std::atomic<bool> quit_{false};
    std::thread thread_;
};

// Runs the event loop until done() holds, at most 30 s.
template <typename Done>
bool RunEventsUntil(Done done)
{
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    while (!done()) {
        if (Clock::now() > deadline)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

}  // namespace

class BackgroundWorkTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void callsFromManyThreadsArriveWholeAndInOrder();
    void aWorkerStoppedMidPostHoldsNothingTheWindowTakes();
    void aDecodingStoppedMidRowsHoldsNothingTheFirstPaintWaitsOn();
    void aQueuedCallThatThrowsLeavesTheOthersToRun();
    void workThatCannotStartComesBackAsAMessage_data();
    void workThatCannotStartComesBackAsAMessage();
    void aQueueThatCannotOpenSaysSo();
    void aShownPictureThatCannotStartIsReported_data();
    void aShownPictureThatCannotStartIsReported();
    void aPreparationThatCannotStartIsSkippedQuietly();
    void preparationRunsLowButNeverIdle();

private:
    TempDir dir_;
};

void BackgroundWorkTest::cleanup()
{
    QTRY_COMPARE_WITH_TIMEOUT(BackgroundThreadCount(), 0, 30000);
}

void BackgroundWorkTest::callsFromManyThreadsArriveWholeAndInOrder()
{
    constexpr int kThreads = 4;
    constexpr int kCalls = 5000;
    std::vector<std::vector<int>> arrived(kThreads);
    int total = 0;
    for (int t = 0; t < kThreads; ++t) {
        const std::string failure = RunInBackground(
            [&arrived, &total, t] {
                for (int i = 0; i < kCalls; ++i)
                    PostToWindow([&arrived, &total, t, i] {
                        arrived[t].push_back(i);
                        ++total;
                    });
            },
            {});
        QCOMPARE(failure, std::string());
    }
    QVERIFY(RunEventsUntil([&] { return total == kThreads * kCalls; }));
    for (int t = 0; t < kThreads; ++t) {
        QCOMPARE(int(arrived[t].size()), kCalls);
        for (int i = 0; i < kCalls; ++i)
            QCOMPARE(arrived[t][i], i);
    }
}

// A worker posting without pause is stopped wherever it happens to be, again and
// again; each time the window's thread posts and runs its own call at once.
void BackgroundWorkTest::aWorkerStoppedMidPostHoldsNothingTheWindowTakes()
{
    if (kSanitized)
        QSKIP("the sanitizers' own locks would be held by the stopped worker");
    const Freezer freezer;
    std::atomic<bool> quit{false};
    std::atomic<int> inFlight{0};
    std::atomic<pthread_t> worker{};
    std::atomic<bool> started{false};
    QCOMPARE(RunInBackground(
                 [&] {
                     worker.store(pthread_self());
                     started.store(true);
                     while (!quit.load()) {
                         if (inFlight.load() > 1000) {
                             std::this_thread::yield();
                             continue;
                         }
                         inFlight.fetch_add(1);
                         PostToWindow([&inFlight] { inFlight.fetch_sub(1); });
                     }
                 },
                 [&quit] { quit.store(true); }),
             std::string());
    QVERIFY(RunEventsUntil([&] { return started.load(); }));
    {
        Watchdog watchdog;
        for (int trial = 0; trial < 300 && !watchdog.Rescued(); ++trial) {
            QVERIFY(Freezer::Freeze(worker.load()));
            watchdog.TrialStarts();
            bool ran = false;
            PostToWindow([&ran] { ran = true; });
            QVERIFY(RunEventsUntil([&] { return ran; }));
            watchdog.TrialEnds();
            Freezer::Thaw();
        }
        QVERIFY2(!watchdog.Rescued(), "the window's thread waited on a stopped worker");
    }
    quit.store(true);
    QVERIFY(RunEventsUntil([] { return BackgroundThreadCount() == 0; }));
    QVERIFY(RunEventsUntil([&] { return inFlight.load() == 0; }));
}

// The first paint waits a frame's time for its rows: a decoding stopped anywhere
// between its rows never makes that wait longer.
void BackgroundWorkTest::aDecodingStoppedMidRowsHoldsNothingTheFirstPaintWaitsOn()
{
    if (kSanitized)
        QSKIP("the sanitizers' own locks would be held by the stopped worker");
    const Freezer freezer;
    const auto bytes = std::make_shared<const FileBytes>(ReadPictureFile(dir_.Write("narrow.jpg", MakeJpeg({16, 4096}))));
    const DecodeTarget target{AllocateBitmapMemory(16, 4096, QImage::Format_RGB888), 16, 4096,
                              BitmapBytesPerLine(16, QImage::Format_RGB888)};
    constexpr int kJobs = 3000;
    std::vector<std::shared_ptr<DecodeJob>> jobs;
    for (int i = 0; i < kJobs; ++i)
        jobs.push_back(std::make_shared<DecodeJob>(bytes, DecodeSettings{}, target, 0));
    std::atomic<int> current{0};
    std::atomic<bool> quit{false};
    std::atomic<pthread_t> worker{};
    std::atomic<bool> started{false};
    QCOMPARE(RunInBackground(
                 [&] {
                     worker.store(pthread_self());
                     started.store(true);
                     for (int i = 0; i < kJobs && !quit.load(); ++i) {
                         current.store(i);
                         jobs[i]->Run();
                     }
                     while (!quit.load())
                         std::this_thread::yield();
                 },
                 [&quit] { quit.store(true); }),
             std::string());
    QVERIFY(RunEventsUntil([&] { return started.load(); }));
    {
        Watchdog watchdog;
        for (int trial = 0; trial < 1000 && !watchdog.Rescued() && current.load() < kJobs - 1; ++trial) {
            QVERIFY(Freezer::Freeze(worker.load()));
            watchdog.TrialStarts();
            jobs[current.load()]->WaitForRows(INT_MAX, Clock::now() + std::chrono::microseconds(200));
            watchdog.TrialEnds();
            Freezer::Thaw();
        }
        QVERIFY2(!watchdog.Rescued(), "the window's thread waited on a stopped decoding");
    }
    quit.store(true);
    QVERIFY(RunEventsUntil([] { return BackgroundThreadCount() == 0; }));
}

void BackgroundWorkTest::aQueuedCallThatThrowsLeavesTheOthersToRun()
{
    QCOMPARE(RunInBackground([] {}, {}), std::string());  // the mailbox is open
    QStringList ran;
    PostToWindow([&ran] { ran << "first"; });
    PostToWindow([] { throw std::runtime_error("a fault"); });
    PostToWindow([] { throw 42; });
    PostToWindow([&ran] { ran << "last"; });
    QTest::ignoreMessage(QtWarningMsg, "A queued call failed: a fault");
    QTest::ignoreMessage(QtWarningMsg, "A queued call failed");
    QVERIFY(RunEventsUntil([&] { return ran.size() == 2; }));
    QCOMPARE(ran, QStringList({"first", "last"}));
}

void BackgroundWorkTest::workThatCannotStartComesBackAsAMessage_data()
{
    QTest::addColumn<StartFailure>("failure");
    QTest::addColumn<QString>("message");
    QTest::newRow("no thread") << StartFailure::kNoThread << "Cannot start a thread. Resource temporarily unavailable";
    QTest::newRow("no memory") << StartFailure::kNoMemory << "Out of memory";
}

// Nothing runs, nothing is left behind, and the next work starts as usual.
void BackgroundWorkTest::workThatCannotStartComesBackAsAMessage()
{
    QFETCH(StartFailure, failure);
    QFETCH(QString, message);
    bool ran = false, stopped = false;
    FailNextBackgroundStart(failure);
    QCOMPARE(QString::fromStdString(RunInBackground([&ran] { ran = true; }, [&stopped] { stopped = true; })), message);
    QCOMPARE(BackgroundThreadCount(), 0);
    std::atomic<bool> next{false};
    QCOMPARE(RunInBackground([&next] { next.store(true); }, {}), std::string());
    QVERIFY(RunEventsUntil([&] { return next.load() && BackgroundThreadCount() == 0; }));
    QVERIFY(!ran);
    QVERIFY(!stopped);
}

// Out of file descriptors, the queue's wake-up cannot be made: said as what it is,
// not as a thread that did not start; nothing runs, and it opens once there is room.
void BackgroundWorkTest::aQueueThatCannotOpenSaysSo()
{
    StopBackgroundWork();
    rlimit files{};
    QCOMPARE(getrlimit(RLIMIT_NOFILE, &files), 0);
    const rlimit held = files;
    // The lowest free descriptor is where the next one would go: none may be made.
    const int lowestFree = dup(0);
    QVERIFY(lowestFree >= 0);
    close(lowestFree);
    files.rlim_cur = static_cast<rlim_t>(lowestFree);
    QCOMPARE(setrlimit(RLIMIT_NOFILE, &files), 0);
    bool ran = false;
    const std::string opened = OpenWindowMailbox();
    const std::string started = RunInBackground([&ran] { ran = true; }, {});
    QCOMPARE(setrlimit(RLIMIT_NOFILE, &held), 0);
    QCOMPARE(QString::fromStdString(opened), QString("Cannot open an event channel. Too many open files"));
    QCOMPARE(QString::fromStdString(started), QString::fromStdString(opened));
    QCOMPARE(BackgroundThreadCount(), 0);
    QVERIFY(!ran);
    QCOMPARE(OpenWindowMailbox(), std::string());
}

void BackgroundWorkTest::aShownPictureThatCannotStartIsReported_data()
{
    workThatCannotStartComesBackAsAMessage_data();
}

// Reported once, through the picture's failure, like any failure to decode; the
// next picture shows.
void BackgroundWorkTest::aShownPictureThatCannotStartIsReported()
{
    QFETCH(StartFailure, failure);
    QFETCH(QString, message);
    TImage control;
    control.resize(100, 100);
    QStringList reports;
    control.OnDrawFailure = [&](const std::string& report) { reports << QString::fromStdString(report); };
    FailNextBackgroundStart(failure);
    // Over 2 MP: a small picture would decode on this thread, needing none.
    control.Picture().LoadFromFile(dir_.Write("shown.jpg", MakeJpeg({2100, 1000})));
    QVERIFY(!ShownJpeg(control).DecodesWithinAFrame());
    QVERIFY(ShownJpeg(control).IsDecoded());
    QCOMPARE(QString::fromStdString(ShownJpeg(control).DecodeFailure()), message);
    QVERIFY(RunEventsUntil([&] { return !reports.isEmpty(); }));
    control.Picture().LoadFromFile(dir_.Write("next.jpg", MakeJpeg({64, 48})));
    QVERIFY(RunEventsUntil([&] { return ShownJpeg(control).IsDecoded(); }));
    QVERIFY(ShownJpeg(control).DecodeFailure().empty());
    QCOMPARE(reports, QStringList({message}));
}

// Nothing held, nothing reported; asked again, it prepares as usual.
void BackgroundWorkTest::aPreparationThatCannotStartIsSkippedQuietly()
{
    for (const StartFailure failure : {StartFailure::kNoThread, StartFailure::kNoMemory}) {
        TfrmMain window;
        frmMain = &window;
        QStringList reports;
        window.Image1->OnDrawFailure = [&](const std::string& report) { reports << QString::fromStdString(report); };
        const std::string shown = dir_.Write("shown.jpg", MakeJpeg({64, 48}));
        const std::string next = dir_.Write("prepared.jpg", MakeJpeg({80, 60}));
        OpenPictureFile(window, shown);
        FailNextBackgroundStart(failure);  // the shown picture has started: this is the preparation's
        window.NextPicture().Want(next, StepDirection::Forward);
        QVERIFY(RunEventsUntil([&] { return window.Image1->Picture().IsDecoded(); }));
        QCOMPARE(window.NextPicture().State(), DecodingState::Cancelled);  // nothing held
        window.NextPicture().Want(next, StepDirection::Forward);
        QVERIFY(RunEventsUntil([&] { return window.NextPicture().State() == DecodingState::Complete; }));
        QVERIFY(HandlePostedEvents());
        QCOMPARE(reports, QStringList());
        frmMain = nullptr;
    }
}

// A nice value, not the idle class: with every core busy it still gets a share.
void BackgroundWorkTest::preparationRunsLowButNeverIdle()
{
    const int program = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
    int policy = -1, nice = -100;
    std::thread thread([&] {
        LowerThisThreadPriority();
        policy = sched_getscheduler(0);
        nice = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
    });
    thread.join();
    QCOMPARE(policy, SCHED_OTHER);
    QCOMPARE(nice, std::max(program, kPreparationNice));
    QVERIFY(kPreparationNice > 0 && kPreparationNice < 19);
    QCOMPARE(getpriority(PRIO_PROCESS, static_cast<id_t>(gettid())), program);  // the window's thread keeps its own
}

QTEST_MAIN(BackgroundWorkTest)
#include "test_background_work.moc"
