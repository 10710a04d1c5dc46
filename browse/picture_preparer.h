#pragma once
// Makes one picture ready ahead of need: once the shown picture has decoded, the
// wanted file is read and decoded in the background at the lowest priority. A
// display that reads the same, unchanged file takes the decoded picture in place of
// the one it loaded. At most one picture is held; a display lets it go whether it
// takes it or not, and so does a change of the wanted file.
#include "platform/picture/graphic.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

class TJPEGImage;

class PicturePreparer {
public:
    PicturePreparer();
    ~PicturePreparer();
    PicturePreparer(const PicturePreparer&) = delete;
    PicturePreparer& operator=(const PicturePreparer&) = delete;

    // The file wanted next, none for nothing; asked on the window's thread once the
    // shown picture has decoded, and at Rethink.
    void SetWanted(std::function<std::optional<std::string>()> wanted) { wanted_ = std::move(wanted); }
    // The wanted file may have changed: prepare it, when the shown picture has decoded.
    void Rethink();

    // A display loaded `loaded` from its file: the prepared picture comes back in its
    // place when it has decoded without failure from the same state of the same
    // file at the same size; otherwise `loaded` does.
    std::unique_ptr<TGraphic> Take(std::unique_ptr<TGraphic> loaded);
    // The shown picture's events, with the preparer told when its decoding ends.
    GraphicEvents Watch(const TGraphic& shown, GraphicEvents events);

    // The file held (decoding or decoded), empty when none.
    const std::string& PreparedPath() const { return path_; }
    const TJPEGImage* Prepared() const { return prepared_.get(); }

private:
    void ShownDecoded(const TGraphic& shown);
    void Prepare(const std::string& path);
    void Drop();

    std::function<std::optional<std::string>()> wanted_;
    std::unique_ptr<TJPEGImage> prepared_;
    std::string path_;
    bool shownDecoded_ = false;
    // Queued calls find the preparer through this while it lives.
    std::shared_ptr<PicturePreparer*> self_;
};
