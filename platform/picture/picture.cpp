#include "platform/picture/picture.h"

#include "platform/files/file_bytes.h"
#include "platform/picture/jpeg_image.h"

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
    std::unique_ptr<TGraphic> loaded = chooseClass(path);
    loaded->LoadFromFile(path);
    Replace(path, std::move(loaded));
}

void TPicture::LoadFromFile(const std::string& path, std::shared_ptr<const FileBytes> bytes,
                            std::unique_ptr<TGraphic> loaded)
{
    std::unique_ptr<TGraphic> chosen = chooseClass(path);
    const auto sameClass = [](const TGraphic& a, const TGraphic& b) { return typeid(a) == typeid(b); };
    if (loaded && sameClass(*loaded, *chosen))
        chosen = std::move(loaded);
    else if (bytes)
        chosen->LoadFromBytes(std::move(bytes));
    else
        chosen->LoadFromFile(path);
    Replace(path, std::move(chosen));
}

void TPicture::Replace(const std::string& path, std::unique_ptr<TGraphic> loaded)
{
    loaded->SetDecodeScale(loadScale_);
    std::string heldPath = path;
    // The old picture goes first: its decoding stops before the new one starts.
    graphic_ = std::move(loaded);
    path_ = std::move(heldPath);
    ++loads_;
    if (!events_)
        return;
    GraphicEvents events = *events_;
    events.ended = [this, ended = std::move(events.ended)] {
        if (ended)
            ended();
        if (OnDecoded)
            OnDecoded();
    };
    graphic_->StartDecoding(std::move(events));
}

void TPicture::Clear()
{
    graphic_.reset();
    path_.clear();
    ++loads_;
}

bool TPicture::IsDecoded() const
{
    const auto* jpeg = dynamic_cast<const TJPEGImage*>(graphic_.get());
    return !jpeg || jpeg->IsDecoded();
}
