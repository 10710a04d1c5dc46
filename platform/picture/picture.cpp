#include "platform/picture/picture.h"

#include "browse/core/browse_rules.h"
#include "browse/picture_formats.h"
#include "platform/failures.h"

void TPicture::LoadFromFile(const std::string& path)
{
    const std::string extension = PictureExtension(path);
    const PictureFormat* format = FindPictureFormat(extension);
    if (!format)
        throw EInvalidGraphic("Unknown picture file extension (." + extension + ")");
    std::unique_ptr<TGraphic> loaded = format->create();
    loaded->LoadFromFile(path);
    loaded->SetDecodeScale(loadScale_);
    loaded = preparer_.Take(std::move(loaded));
    // The old picture goes first: its decoding stops before the new one starts.
    graphic_ = std::move(loaded);
    ++loads_;
    if (events_)
        graphic_->StartDecoding(preparer_.Watch(*graphic_, *events_));
}
