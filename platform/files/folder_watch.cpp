/*
 * Opens one inotify descriptor at the first Watch, adds later folders to it, and has a socket
 * notifier call Read when records wait, which hands them to OnRecords. Stop removes the watches
 * but leaves descriptor and notifier for the next run.
 */
#include "platform/files/folder_watch.h"

#include <QSocketNotifier>

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>

FolderWatch::FolderWatch(QObject* parent) : QObject(parent) {}

FolderWatch::~FolderWatch()
{
    // Before the close, so the notifier never polls a closed descriptor.
    delete notifier_;
    if (descriptor_ >= 0)
        close(descriptor_);
}

int FolderWatch::Watch(const std::string& folder, unsigned mask)
{
    if (descriptor_ < 0) {
        descriptor_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (descriptor_ < 0)
            return -1;
        notifier_ = new QSocketNotifier(descriptor_, QSocketNotifier::Read, this);
        connect(notifier_, &QSocketNotifier::activated, this, &FolderWatch::Read);
    }
    const int watch = inotify_add_watch(descriptor_, folder.empty() ? "." : folder.c_str(), mask);
    // A folder watched twice gives the same number again; Stop's second removal of it then merely
    // fails.
    if (watch >= 0)
        watches_.push_back(watch);
    return watch;
}

void FolderWatch::Stop()
{
    for (const int watch : watches_)
        inotify_rm_watch(descriptor_, watch);
    watches_.clear();
}

void FolderWatch::Read()
{
    // Records are never split across reads; one buffer holds many of them.
    alignas(inotify_event) char buffer[64 * 1024];
    for (;;) {
        const ssize_t size = read(descriptor_, buffer, sizeof buffer);
        if (size < 0 && errno == EINTR)
            continue;
        // The descriptor does not block: a drained queue ends the loop with EAGAIN.
        if (size <= 0)
            return;
        if (OnRecords)
            OnRecords(buffer, static_cast<std::size_t>(size));
    }
}
