#include "platform/picture/picture.h"

#include "platform/decoding/decode_memory.h"
#include "platform/failures.h"
#include "platform/files/file_bytes.h"
#include "platform/picture/jpeg_image.h"

#include <new>
#include <typeinfo>

namespace {

std::unique_ptr<TGraphic> AlwaysJpeg(const std::string&)
{
    return std::make_unique<TJPEGImage>();
}

TPicture::ClassChooser chooseClass = &AlwaysJpeg;

}  // namespace

void TPicture::UseClasses(ClassChooser chooser)
{
    chooseClass = chooser;
}

void TPicture::LoadFromFile(const std::string& path)
{
    LoadFromFile(path, nullptr, nullptr);
}

void TPicture::LoadFromFile(const std::string& path, std::shared_ptr<const FileBytes> bytes,
                            std::unique_ptr<TGraphic> loaded)
{
    std::unique_ptr<TGraphic> chosen = chooseClass(path);
    const auto sameClass = [](const TGraphic& a, const TGraphic& b) { return typeid(a) == typeid(b); };
    if (loaded && sameClass(*loaded, *chosen)) {
        chosen = std::move(loaded);
    } else {
        // Refused only when it does not fit where the shown picture is let go.
        const ReplacedPictureMemory goes(graphic_ ? graphic_->HeldMemory() : 0);
        if (bytes)
            chosen->LoadFromBytes(std::move(bytes));
        else
            chosen->LoadFromFile(path);
    }
    Replace(path, std::move(chosen));
}

void TPicture::Replace(const std::string& path, std::unique_ptr<TGraphic> loaded)
{
    loaded->SetDecodeScale(loadScale_);
    // What can fail to allocate is made while the old picture still stands.
    std::string heldPath = path;
    std::optional<GraphicEvents> events = events_;
    if (events)
        events->ended = [this, ended = std::move(events->ended)] {
            if (ended)
                ended();
            if (OnDecoded)
                OnDecoded();
        };
    // The old picture goes first: its decoding stops before the new one starts.
    graphic_ = std::move(loaded);
    path_ = std::move(heldPath);
    ++loads_;
    if (!events)
        return;
    // From here the new picture is held whatever happens, so the views that follow
    // the held picture never keep the old one; a decoding that cannot start is
    // reported as a decoding's failure is.
    try {
        graphic_->StartDecoding(std::move(*events));
    } catch (const std::bad_alloc&) {
        reportFailure(EOutOfMemory().message());
    } catch (const Exception& failure) {
        reportFailure(failure.message());
    }
}

void TPicture::reportFailure(const std::string& message) noexcept
{
    try {
        if (events_ && events_->failed)
            events_->failed(message);
    } catch (...) {
        // Nothing is left to report it with.
    }
}

void TPicture::Clear()
{
    graphic_.reset();
    path_.clear();
    ++loads_;
}

TJPEGImage* TPicture::Jpeg() const
{
    return dynamic_cast<TJPEGImage*>(graphic_.get());
}

bool TPicture::IsDecoded() const
{
    const TJPEGImage* jpeg = Jpeg();
    return !jpeg || jpeg->IsDecoded();
}
