#include "platform/files/folder_watch.h"

#include <QSocketNotifier>

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>

FolderWatch::FolderWatch(QObject* parent) : QObject(parent) {}

FolderWatch::~FolderWatch()
{
    Stop();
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
    return inotify_add_watch(descriptor_, folder.empty() ? "." : folder.c_str(), mask);
}

void FolderWatch::Stop()
{
    // Closing the descriptor ends its watches; their last records are not wanted.
    // The notifier may be the one calling: it goes once its call is through.
    if (notifier_) {
        notifier_->setEnabled(false);
        notifier_->deleteLater();
    }
    notifier_ = nullptr;
    if (descriptor_ >= 0)
        close(descriptor_);
    descriptor_ = -1;
}

void FolderWatch::Read()
{
    // Records are never split across reads; one buffer holds many of them.
    alignas(inotify_event) char buffer[64 * 1024];
    for (;;) {
        const ssize_t size = read(descriptor_, buffer, sizeof buffer);
        if (size < 0 && errno == EINTR)
            continue;
        if (size <= 0)
            return;
        if (OnRecords)
            OnRecords(buffer, static_cast<std::size_t>(size));
        if (descriptor_ < 0)
            return;  // stopped by what it heard
    }
}
