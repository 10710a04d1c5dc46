#pragma once
// Makes the open dialog's previews on worker threads, one at a time: a new load
// drops the one under way, which stops early. The window's thread never waits.
#include "platform/dialog/picture_preview.h"

#include <QSize>

#include <functional>
#include <memory>
#include <string>

class PreviewLoader {
public:
    using Done = std::function<void(PreviewPicture)>;

    PreviewLoader() = default;
    ~PreviewLoader() { Cancel(); }
    PreviewLoader(const PreviewLoader&) = delete;
    PreviewLoader& operator=(const PreviewLoader&) = delete;

    // Window's thread. done runs later, on the window's thread, with the preview of
    // the file for a box of `box` device pixels (null when there is none), unless a
    // later Load, a Cancel or the loader's end comes first. False when no thread
    // could be started: done never runs then.
    bool Load(const std::string& path, QSize box, Done done);
    // Window's thread: done of the load under way will not run.
    void Cancel();

private:
    struct Task;
    // Runs step; when it runs out of memory, the load ends with nothing to show.
    template <class Step>
    static void OrNothing(const std::shared_ptr<Task>& task, const Step& step);
    static void Decide(const std::shared_ptr<Task>& task, PreviewSource source);
    static void Finish(const std::shared_ptr<Task>& task, PreviewPicture picture);

    std::shared_ptr<Task> task_;
};
