#pragma once
// The kernel's notifications (inotify) of changes in folders: one descriptor, one
// watch per folder, read on the window's thread when the kernel has news. What
// the records mean is the caller's.
#include <QObject>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QSocketNotifier;

class FolderWatch : public QObject {
public:
    explicit FolderWatch(QObject* parent = nullptr);
    ~FolderWatch() override;

    // Watches folder (a path, with or without its final "/") for the events of
    // mask; returns the watch descriptor, or -1 when the kernel refuses (no
    // notifications there, its limits reached, the folder gone).
    int Watch(const std::string& folder, unsigned mask);
    // Ends every watch. Records of ended watches may still come, under their
    // descriptors; a new watch never takes one of theirs.
    void Stop();

    // The inotify records read, handed over whole. It must not throw.
    std::function<void(const char* data, std::size_t size)> OnRecords;

private:
    void Read();

    // Kept open for the next watch, however many there are in a run.
    int descriptor_ = -1;
    QSocketNotifier* notifier_ = nullptr;
    std::vector<int> watches_;
};
