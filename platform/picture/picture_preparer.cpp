#include "platform/picture/picture_preparer.h"

#include "platform/failures.h"
#include "platform/decoding/background_work.h"
#include "platform/decoding/decode_memory.h"
#include "platform/picture/jpeg_image.h"

#include <new>

PicturePreparer::PicturePreparer() : self_(std::make_shared<PicturePreparer*>(this)) {}

PicturePreparer::~PicturePreparer()
{
    Drop();
}

void PicturePreparer::Drop()
{
    // Its decoding stops at its next rows; the thread is joined like every other.
    prepared_.reset();
    path_.clear();
    SetFreeableMemory(0);
}

std::unique_ptr<TGraphic> PicturePreparer::Take(std::unique_ptr<TGraphic> loaded)
{
    shownDecoded_ = false;
    std::unique_ptr<TJPEGImage> prepared = std::move(prepared_);
    Drop();
    const auto* jpeg = dynamic_cast<const TJPEGImage*>(loaded.get());
    if (prepared && jpeg && prepared->IsDecoded() && prepared->DecodeFailure().empty()
        && prepared->SameDecodingAs(*jpeg))
        return prepared;
    return loaded;
}

GraphicEvents PicturePreparer::Watch(const TGraphic& shown, GraphicEvents events)
{
    const auto* jpeg = dynamic_cast<const TJPEGImage*>(&shown);
    if (!jpeg || jpeg->IsDecoded()) {
        ShownDecoded(shown);
        return events;
    }
    events.ended = [this, &shown, ended = std::move(events.ended)] {
        if (ended)
            ended();
        ShownDecoded(shown);
    };
    return events;
}

void PicturePreparer::ShownDecoded(const TGraphic& shown)
{
    // A picture decoded scaled down is shown in a fitted view, whose next picture
    // decodes at its own scale: a full-size one would not be taken.
    const auto* jpeg = dynamic_cast<const TJPEGImage*>(&shown);
    if (jpeg && jpeg->BitmapSoFar().size() != QSize(jpeg->Width(), jpeg->Height()))
        return;
    shownDecoded_ = true;
    // After the command that showed the picture has set the position it steps from.
    PostToWindow([self = std::weak_ptr<PicturePreparer*>(self_)] {
        if (const std::shared_ptr<PicturePreparer*> alive = self.lock())
            (*alive)->Rethink();
    });
}

void PicturePreparer::Rethink()
{
    if (!shownDecoded_ || !wanted_)
        return;
    const std::optional<std::string> wanted = wanted_();
    if (!wanted) {
        Drop();
        return;
    }
    if (prepared_ && path_ == *wanted)
        return;
    Drop();
    Prepare(*wanted);
}

void PicturePreparer::Prepare(const std::string& path)
{
    auto picture = std::make_unique<TJPEGImage>();
    try {
        // Refused like a display would be, a picture that would not fit is not prepared.
        picture->LoadFromFile(path);
    } catch (const Exception&) {
        return;  // reported, if still so, when a display reaches it
    } catch (const std::bad_alloc&) {
        return;
    }
    if (picture->IsDecoded())
        return;  // nothing to decode
    prepared_ = std::move(picture);
    path_ = path;
    // Failures are kept by the picture, never reported: a display decodes afresh.
    GraphicEvents quiet;
    quiet.idle = true;
    quiet.ended = [this] {
        if (prepared_ && prepared_->DecodeFailure().empty())
            SetFreeableMemory(static_cast<std::uint64_t>(prepared_->BitmapSoFar().sizeInBytes()));
    };
    prepared_->StartDecoding(quiet);
    if (!prepared_->DecodeFailure().empty())
        Drop();  // it could not start: nothing is prepared
}
