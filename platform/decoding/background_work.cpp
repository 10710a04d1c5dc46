#include "platform/decoding/background_work.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <sys/eventfd.h>
#include <unistd.h>

namespace {

struct Worker {
    std::thread thread;
    std::function<void()> stop;
    std::shared_ptr<std::atomic<bool>> ended;
};

// The calls travel through our own mutex and wake the event loop through an
// eventfd: nothing the threads share passes through Qt's internals.
struct Mailbox {
    std::mutex mutex;
    std::deque<std::function<void()>> calls;
    int fd = -1;
};

// Never destroyed: threads may post until StopBackgroundWork has joined them.
Mailbox& TheMailbox()
{
    static Mailbox* mailbox = new Mailbox;
    return *mailbox;
}

// Window's thread only.
std::vector<Worker> workers;
QSocketNotifier* notifier = nullptr;

void JoinEnded()
{
    for (auto it = workers.begin(); it != workers.end();) {
        if (it->ended->load()) {
            it->thread.join();
            it = workers.erase(it);
        } else {
            ++it;
        }
    }
}

void RunQueuedCalls()
{
    Mailbox& mailbox = TheMailbox();
    std::uint64_t count = 0;
    if (read(mailbox.fd, &count, sizeof count) < 0) {
        // Nothing was signalled: a spurious wake-up.
    }
    std::deque<std::function<void()>> calls;
    {
        const std::lock_guard lock(mailbox.mutex);
        calls.swap(mailbox.calls);
    }
    JoinEnded();
    for (std::function<void()>& call : calls)
        call();
}

void OpenMailbox()
{
    if (notifier)
        return;
    Mailbox& mailbox = TheMailbox();
    {
        const std::lock_guard lock(mailbox.mutex);
        mailbox.fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    }
    notifier = new QSocketNotifier(mailbox.fd, QSocketNotifier::Read);
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, &RunQueuedCalls);
    static bool routineAdded = false;
    if (!routineAdded) {
        qAddPostRoutine(&StopBackgroundWork);
        routineAdded = true;
    }
}

}  // namespace

void RunInBackground(std::function<void()> work, std::function<void()> stop)
{
    OpenMailbox();
    JoinEnded();
    auto ended = std::make_shared<std::atomic<bool>>(false);
    std::thread thread([work = std::move(work), ended]() mutable {
        work();
        work = nullptr;  // what the work holds goes before the thread counts as ended
        ended->store(true);
    });
    workers.push_back({std::move(thread), std::move(stop), std::move(ended)});
}

void PostToWindow(std::function<void()> call)
{
    Mailbox& mailbox = TheMailbox();
    const std::lock_guard lock(mailbox.mutex);
    if (mailbox.fd < 0)
        return;
    mailbox.calls.push_back(std::move(call));
    const std::uint64_t one = 1;
    if (write(mailbox.fd, &one, sizeof one) < 0) {
        // The counter is full: the event loop has been woken already.
    }
}

void StopBackgroundWork()
{
    for (Worker& worker : workers)
        worker.stop();
    for (Worker& worker : workers)
        worker.thread.join();
    workers.clear();
    Mailbox& mailbox = TheMailbox();
    std::deque<std::function<void()>> dropped;
    {
        const std::lock_guard lock(mailbox.mutex);
        dropped.swap(mailbox.calls);
        if (mailbox.fd >= 0)
            close(mailbox.fd);
        mailbox.fd = -1;
    }
    delete notifier;
    notifier = nullptr;
}

int BackgroundThreadCount()
{
    JoinEnded();
    return static_cast<int>(workers.size());
}
