#include "browse/show_picture.h"

#include "browse/browse_window.h"
#include "browse/core/browse_rules.h"
#include "browse/core/list_follow.h"
#include "browse/core/picture_list.h"
#include "browse/prepare_next.h"
#include "platform/controls/t_edit.h"
#include "platform/controls/t_image.h"
#include "platform/controls/t_scroll_box.h"
#include "platform/files/file_bytes.h"
#include "platform/picture/jpeg_image.h"

namespace {

// The picture made ready ahead of need, when it is still what a display of path
// would make: the same unchanged file, at the scale the view wants now.
std::unique_ptr<TJPEGImage> StillReady(BrowseWindow& window, const std::string& path)
{
    std::unique_ptr<TJPEGImage> prepared = window.NextPicture().Take(path);
    if (!prepared || PictureFileIdentity(path) != prepared->Identity())
        return nullptr;
    const QSize size(prepared->Width(), prepared->Height());
    if (window.DecodeScaleFor(size, prepared->Orientation()) != prepared->DecodeScale())
        return nullptr;
    return prepared;
}

enum class Shown { Anew, Again };

void Show(BrowseWindow& window, const std::string& path, std::shared_ptr<const FileBytes> bytes,
          std::unique_ptr<TJPEGImage> picture, Shown shown = Shown::Anew)
{
    // The view modes choose the scale the picture decodes at and the area's size.
    const QSize size(picture->Width(), picture->Height());
    const int orientation = picture->Orientation();
    TImage& image = window.PictureControl();
    image.Picture().SetLoadScale(window.DecodeScaleFor(size, orientation));
    image.Picture().LoadFromFile(path, std::move(bytes), std::move(picture));
    image.update();
    const QSize box = shown == Shown::Anew ? window.PictureShown(size, orientation)
                                           : window.PictureShownAgain(size, orientation);
    window.PictureArea().SetWidth(box.width());
    window.PictureArea().SetHeight(box.height());
}

void ReadAndShow(BrowseWindow& window, const std::string& path, Shown shown)
{
    // One read for the probe and the picture: the probe reads the header for the
    // size and, when the path chooses a JPEG picture, is that picture.
    auto bytes = std::make_shared<const FileBytes>(ReadPictureFile(path));
    auto probe = std::make_unique<TJPEGImage>();
    probe->LoadFromBytes(bytes);
    Show(window, path, std::move(bytes), std::move(probe), shown);
}

}  // namespace

void ShowPicture(BrowseWindow& window, const std::string& path)
{
    if (std::unique_ptr<TJPEGImage> prepared = StillReady(window, path)) {
        Show(window, path, nullptr, std::move(prepared));
        return;
    }
    ReadAndShow(window, path, Shown::Anew);
}

void ShowPictureAgain(BrowseWindow& window, const std::string& path)
{
    ReadAndShow(window, path, Shown::Again);
}

void ShowCurrentPicture(BrowseWindow& window, StepDirection onward)
{
    ShownEntryLeft.reset();
    const std::string entry = EntryAt(*PictureFiles, PictureIndex);
    // Made before the picture changes: once it shows, nothing is left to fail for
    // memory and leave the counter or the caption behind.
    const QString counter = QString::fromStdString(CounterText(PictureIndex, PictureFiles->Count()));
    const std::string caption = SplitPath(entry).fileName;
    ShowPicture(window, entry);
    window.CounterBox().setText(counter);
    window.SetCaption(caption);
    PrepareNext(window, onward);
}
