#include "platform/decoding/background_work.h"

#include "platform/failures.h"
#include "platform/decoding/thread_start.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace {

struct Worker {
    pthread_t thread;
    std::function<void()> stop;
};

// One queued call. Workers push onto a lock-free stack (a compare-and-swap on its
// head); the window's thread takes the whole stack at once and turns it round. A
// worker preempted half-way through a post holds nothing the window's thread needs.
struct Node {
    std::function<void()> call;
    Node* next = nullptr;
};

std::atomic<Node*> queued{nullptr};
// Wakes the event loop; -1 while closed. Written after the call is queued.
std::atomic<int> wakeFd{-1};

// Window's thread only.
std::vector<Worker> workers;
QSocketNotifier* notifier = nullptr;

// Oldest first.
Node* TakeQueued()
{
    Node* node = queued.exchange(nullptr, std::memory_order_acquire);
    Node* oldestFirst = nullptr;
    while (node) {
        Node* next = node->next;
        node->next = oldestFirst;
        oldestFirst = node;
        node = next;
    }
    return oldestFirst;
}

// Joins only threads that have already exited: the window's thread never waits for
// a worker, which at a low priority could take long to be given a core.
void JoinEnded()
{
    for (auto it = workers.begin(); it != workers.end();) {
        if (pthread_tryjoin_np(it->thread, nullptr) == 0)
            it = workers.erase(it);
        else
            ++it;
    }
}

// Nothing may unwind into the event loop: a call that fails anyway is a fault of
// ours, noted, and the calls after it still run.
void RunGuarded(const std::function<void()>& call) noexcept
{
    try {
        call();
    } catch (const std::exception& failure) {
        qWarning("A queued call failed: %s", failure.what());
    } catch (...) {
        qWarning("A queued call failed");
    }
}

void RunQueuedCalls()
{
    std::uint64_t count = 0;
    if (read(wakeFd.load(std::memory_order_relaxed), &count, sizeof count) < 0) {
        // Nothing was signalled: a spurious wake-up.
    }
    Node* node = TakeQueued();
    JoinEnded();
    while (node) {
        const std::unique_ptr<Node> owned(node);
        node = node->next;
        RunGuarded(owned->call);
    }
}

// 0, or the system's error.
int OpenMailbox()
{
    if (notifier)
        return 0;
    const int fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (fd < 0)
        return errno;
    try {
        notifier = new QSocketNotifier(fd, QSocketNotifier::Read);
    } catch (...) {
        close(fd);
        throw;
    }
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, &RunQueuedCalls);
    wakeFd.store(fd, std::memory_order_release);
    static bool routineAdded = false;
    if (!routineAdded) {
        qAddPostRoutine(&StopBackgroundWork);
        routineAdded = true;
    }
    return 0;
}

void* RunWork(void* argument)
{
    std::unique_ptr<std::function<void()>> work(static_cast<std::function<void()>*>(argument));
    try {
        (*work)();
    } catch (...) {
        // The work keeps its own failures; nothing may unwind out of a thread.
    }
    work.reset();  // what the work holds goes before the thread ends
    return nullptr;
}

// What could not be made, and the system's reason; no memory is said as always.
std::string FailureMessage(const char* cannot, int error)
{
    if (error == ENOMEM)
        return EOutOfMemory().message();
    return cannot + std::string(std::strerror(error));
}

std::string StartFailureMessage(int error)
{
    return FailureMessage("Cannot start a thread. ", error);
}

// The queue's wake-up is a file descriptor: it fails as files do, not as threads.
std::string MailboxFailureMessage(int error)
{
    return FailureMessage("Cannot open an event channel. ", error);
}

}  // namespace

std::string OpenWindowMailbox() noexcept
{
    try {
        const int error = OpenMailbox();
        return error ? MailboxFailureMessage(error) : std::string();
    } catch (...) {
        return EOutOfMemory().message();
    }
}

std::string RunInBackground(std::function<void()> work, std::function<void()> stop) noexcept
{
    try {
        if (const int error = OpenMailbox())
            return MailboxFailureMessage(error);
        JoinEnded();
        workers.reserve(workers.size() + 1);  // a started thread is always recorded
        auto owned = std::make_unique<std::function<void()>>(std::move(work));
        pthread_t thread{};
        if (const int error = StartThread(thread, &RunWork, owned.get()))
            return StartFailureMessage(error);
        owned.release();  // the thread's now
        workers.push_back({thread, std::move(stop)});
        return {};
    } catch (...) {
        // Only allocations throw here.
        return EOutOfMemory().message();
    }
}

bool PostToWindow(std::function<void()> call) noexcept
{
    const int fd = wakeFd.load(std::memory_order_acquire);
    if (fd < 0)
        return false;
    Node* node = new (std::nothrow) Node{std::move(call), nullptr};
    if (!node)
        return false;
    node->next = queued.load(std::memory_order_relaxed);
    while (!queued.compare_exchange_weak(node->next, node, std::memory_order_release, std::memory_order_relaxed)) {
    }
    const std::uint64_t one = 1;
    if (write(fd, &one, sizeof one) < 0) {
        // The counter is full: the event loop has been woken already.
    }
    return true;
}

void StopBackgroundWork()
{
    for (Worker& worker : workers)
        if (worker.stop)
            worker.stop();
    for (Worker& worker : workers)
        pthread_join(worker.thread, nullptr);
    workers.clear();
    for (Node* node = TakeQueued(); node;) {
        const std::unique_ptr<Node> dropped(node);
        node = node->next;
    }
    delete notifier;
    notifier = nullptr;
    const int fd = wakeFd.exchange(-1);
    if (fd >= 0)
        close(fd);
}

int BackgroundThreadCount()
{
    JoinEnded();
    return static_cast<int>(workers.size());
}
