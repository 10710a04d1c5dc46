#include "browse/picture_preparer.h"

#include "browse/browse_window.h"
#include "platform/controls/t_image.h"
#include "platform/decoding/background_work.h"
#include "platform/decoding/colour_target.h"
#include "platform/decoding/decode_memory.h"
#include "platform/decoding/thread_priority.h"
#include "platform/failures.h"
#include "platform/files/file_bytes.h"
#include "platform/picture/jpeg_decoding.h"
#include "platform/picture/jpeg_image.h"

#include <new>

PicturePreparer::PicturePreparer(BrowseWindow& window)
    : window_(window),
      shown_([this] { CountFreeable(); }, ShownBitmap::Priority::Ahead),
      self_(std::make_shared<PicturePreparer*>(this))
{
}

PicturePreparer::~PicturePreparer()
{
    Drop();
}

void PicturePreparer::Drop()
{
    // Its decoding stops at its next rows, a read under way at its next chunk,
    // unheard. Threads are joined like every other.
    shown_.Drop();
    prepared_.reset();
    path_.clear();
    reading_ = false;
    if (readStop_)
        readStop_->store(true);
    readStop_.reset();
    ++generation_;
    SetFreeableMemory(0);
}

DecodingState PicturePreparer::State() const
{
    if (reading_)
        return DecodingState::Loading;
    if (!prepared_ || !prepared_->Decoding())
        return DecodingState::Cancelled;
    const DecodingState state = prepared_->Decoding()->State();
    return state == DecodingState::Complete && !shown_.IsSettled() ? DecodingState::Decoding : state;
}

void PicturePreparer::Want(std::optional<std::string> path, StepDirection onward)
{
    onward_ = onward;
    if (path && *path == path_)
        return;  // held already
    Drop();
    wanted_ = std::move(path);
    ShownDecoded();
}

// The shown picture goes first: nothing competes with its decoding.
bool PicturePreparer::MayStart() const
{
    return wanted_ && path_.empty() && window_.PictureControl().Picture().IsDecoded();
}

void PicturePreparer::ShownDecoded()
{
    // The queue may not be open yet: a file with nothing to decode opened no decoding.
    if (!MayStart() || !OpenWindowMailbox().empty())
        return;
    // After the shown picture's paint: its pixels go to the screen before anything
    // else wants a core.
    PostToWindow([self = std::weak_ptr<PicturePreparer*>(self_), generation = generation_] {
        if (const std::shared_ptr<PicturePreparer*> alive = self.lock()) {
            PicturePreparer& preparer = **alive;
            if (preparer.generation_ == generation && preparer.MayStart())
                preparer.Start(*preparer.wanted_);
        }
    });
}

void PicturePreparer::Start(const std::string& path)
{
    path_ = path;
    reading_ = true;
    const std::uint64_t generation = ++generation_;
    readStop_ = std::make_shared<std::atomic<bool>>(false);
    const std::string failure = RunInBackground(
        [path, generation, self = std::weak_ptr<PicturePreparer*>(self_), stop = readStop_] {
            LowerThisThreadPriority();
            std::shared_ptr<const FileBytes> bytes;
            try {
                bytes = std::make_shared<const FileBytes>(ReadPictureFile(path, stop.get()));
            } catch (const ReadStopped&) {
                return;  // dropped: nobody waits for it
            } catch (const Exception&) {
                // Reported, if still so, when a display reaches it.
            } catch (const std::bad_alloc&) {
            }
            PostToWindow([self, generation, bytes = std::move(bytes)] {
                if (const std::shared_ptr<PicturePreparer*> alive = self.lock(); alive && (*alive)->generation_ == generation)
                    (*alive)->Read(bytes);
            });
        },
        [stop = readStop_] { stop->store(true); });
    if (!failure.empty()) {
        // Not started: nothing is prepared, quietly; a display reads for itself.
        path_.clear();
        reading_ = false;
    }
}

void PicturePreparer::Read(std::shared_ptr<const FileBytes> bytes)
{
    reading_ = false;
    if (!bytes || bytes->empty()) {
        path_.clear();  // nothing to decode, or a failure a display reports
        return;
    }
    auto picture = std::make_unique<TJPEGImage>();
    try {
        // Refused like a display would be, a picture that would not fit is not prepared.
        picture->LoadFromBytes(std::move(bytes));
    } catch (const Exception&) {
        path_.clear();
        return;
    } catch (const std::bad_alloc&) {
        path_.clear();
        return;
    }
    picture->SetDecodeScale(window_.DecodeScaleFor(QSize(picture->Width(), picture->Height()), picture->Orientation()));
    prepared_ = std::move(picture);
    // Failures are kept by the picture, never reported: a display decodes afresh.
    GraphicEvents quiet;
    quiet.idle = true;
    quiet.ended = [this] { Decoded(); };
    prepared_->StartDecoding(quiet);
    if (!prepared_->DecodeFailure().empty())
        Drop();  // it could not start: nothing is prepared
}

void PicturePreparer::Decoded()
{
    if (!prepared_ || !prepared_->DecodeFailure().empty())
        return;
    form_ = window_.DrawnFormFor(QSize(prepared_->Width(), prepared_->Height()), prepared_->Orientation());
    if (ShownBitmap::MadeAnew(prepared_->BitmapSoFar().size(), form_.orientation, form_.size))
        shown_.At(prepared_.get(), form_.size, form_.orientation);
    else
        shown_.Drop();
    CountFreeable();
}

void PicturePreparer::ViewChanged()
{
    // A file being read is decoded for the view as it is once read.
    if (!prepared_)
        return;
    const QSize header(prepared_->Width(), prepared_->Height());
    if (window_.DecodeScaleFor(header, prepared_->Orientation()) != prepared_->DecodeScale()) {
        Drop();
        ShownDecoded();
        return;
    }
    if (prepared_->IsDecoded())
        Decoded();
}

void PicturePreparer::ColoursChanged()
{
    if (!prepared_ || prepared_->SameColoursFor(CurrentColourTarget()))
        return;
    Drop();
    ShownDecoded();
}

void PicturePreparer::CountFreeable()
{
    if (!prepared_)
        return;
    // Its memory counts as freeable once it is whole and its thread is done with it.
    const QImage made = shown_.Ready(prepared_.get(), form_.size, form_.orientation);
    SetFreeableMemory(static_cast<std::uint64_t>(prepared_->BitmapSoFar().sizeInBytes() + made.sizeInBytes()));
}

std::unique_ptr<TJPEGImage> PicturePreparer::Take(const std::string& path)
{
    std::unique_ptr<TJPEGImage> prepared = std::move(prepared_);
    const bool ready = prepared && path_ == path && prepared->IsDecoded() && prepared->DecodeFailure().empty();
    if (ready) {
        const QImage made = shown_.Ready(prepared.get(), form_.size, form_.orientation);
        if (!made.isNull())
            prepared->KeepMadeAhead({prepared->BitmapSoFar().cacheKey(), form_.size, form_.orientation, made});
    }
    wanted_.reset();
    Drop();
    if (!ready)
        return nullptr;
    return prepared;
}
