#include "platform/dialog/preview_loader.h"

#include "platform/decoding/background_work.h"
#include "platform/decoding/colour_target.h"
#include "platform/decoding/decode_memory.h"

#include <atomic>
#include <new>

struct PreviewLoader::Task {
    // Set once the preview is no longer wanted, or has been handed over.
    std::atomic<bool> stop{false};
    Done done;  // window's thread only
};

namespace {

template <typename Task>
bool StartWork(std::function<void()> work, const std::shared_ptr<Task>& task)
{
    return RunInBackground(std::move(work), [task] { task->stop.store(true); }).empty();
}

}  // namespace

bool PreviewLoader::Load(const std::string& path, QSize box, Done done)
{
    Cancel();
    auto task = std::make_shared<Task>();
    task->done = std::move(done);
    auto read = [task, path, box] {
        OrNothing(task, [&] {
            PreviewSource source = ReadPreviewSource(path, box);
            if (!task->stop.load())
                PostToWindow([task, source = std::move(source)] { Decide(task, source); });
        });
    };
    if (!StartWork(std::move(read), task))
        return false;
    task_ = std::move(task);
    return true;
}

void PreviewLoader::Cancel()
{
    if (task_)
        task_->stop.store(true);
    task_.reset();
}

// A view waits for its load's end: a step that fails for memory, on a thread or in
// a queued call, must still end it. The call that says so fits in the queue's own
// memory (its one capture needs no allocation).
template <class Step>
void PreviewLoader::OrNothing(const std::shared_ptr<Task>& task, const Step& step)
{
    try {
        step();
    } catch (const std::bad_alloc&) {
        PostToWindow([task] { Finish(task, {}); });
    }
}

// Window's thread: only here may the memory rule be asked, and the decoding
// starts only when it fits.
void PreviewLoader::Decide(const std::shared_ptr<Task>& task, PreviewSource source)
{
    if (task->stop.load())
        return;
    OrNothing(task, [&] {
        if (!source.bytes || !FitsDecodingMemory(source.memory)) {
            Finish(task, {});
            return;
        }
        source.settings.target = CurrentColourTarget();
        auto decode = [task, source = std::move(source)] {
            OrNothing(task, [&] {
                PreviewPicture picture = DecodePreview(source, task->stop);
                if (!task->stop.load())
                    PostToWindow([task, picture = std::move(picture)] { Finish(task, picture); });
            });
        };
        if (!StartWork(std::move(decode), task))
            Finish(task, {});
    });
}

void PreviewLoader::Finish(const std::shared_ptr<Task>& task, PreviewPicture picture)
{
    if (task->stop.exchange(true))
        return;
    const Done done = std::move(task->done);
    try {
        done(std::move(picture));
    } catch (...) {
        // Showing a preview fails quietly: the dialog goes on without it.
    }
}
