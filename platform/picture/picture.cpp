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
    Replace(std::move(loaded), path);
}

void TPicture::LoadFromFile(const std::string& path, std::shared_ptr<const FileBytes> bytes,
                            std::unique_ptr<TGraphic> loaded)
{
    std::unique_ptr<TGraphic> chosen = chooseClass(path);
    if (loaded && typeid(*loaded) == typeid(*chosen))
        chosen = std::move(loaded);
    else if (bytes)
        chosen->LoadFromBytes(std::move(bytes));
    else
        chosen->LoadFromFile(path);
    Replace(std::move(chosen), path);
}

void TPicture::Replace(std::unique_ptr<TGraphic> loaded, const std::string& path)
{
    loaded->SetDecodeScale(loadScale_);
    std::string newPath = path;  // copied first: nothing below fails
    // The old picture goes first: its decoding stops before the new one starts.
    graphic_ = std::move(loaded);
    path_ = std::move(newPath);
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

bool TPicture::IsDecoded() const
{
    const auto* jpeg = dynamic_cast<const TJPEGImage*>(graphic_.get());
    return !jpeg || jpeg->IsDecoded();
}
