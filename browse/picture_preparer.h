#pragma once
// Makes the next picture ready ahead of need. Asked for a file, it waits for the
// shown picture to have decoded, then reads the file on a thread of its own,
// reads its header here, and decodes it in the background at the lowest priority,
// at the scale the window's view gives a picture of that size; where that view
// shows it smaller than decoded (fitted), the smooth picture it shows is made too,
// likewise in the background. A display of that file takes the decoded picture,
// with what was made of it, instead of reading and decoding it again. At most
// one picture is held; a display lets it go whether it takes it or not, and so
// does a change of the wanted file.
#include "browse/browse_window.h"
#include "platform/decoding/decoding_state.h"
#include "platform/picture/shown_bitmap.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

enum class StepDirection { Forward, Backward };

class FileBytes;
class TJPEGImage;

class PicturePreparer {
public:
    explicit PicturePreparer(BrowseWindow& window);
    ~PicturePreparer();
    PicturePreparer(const PicturePreparer&) = delete;
    PicturePreparer& operator=(const PicturePreparer&) = delete;

    // The file to make ready (none: let go of what is held), and the direction of
    // the steps it is for.
    void Want(std::optional<std::string> path, StepDirection onward);
    StepDirection Onward() const { return onward_; }

    // The window's view changed: what is held is made again for it where it is
    // not what a display in this view would make.
    void ViewChanged();
    // Where pictures' colours go changed: what is held is made again where its
    // pixels would change.
    void ColoursChanged();
    // The shown picture has decoded: a wanted picture may start.
    void ShownDecoded();

    // The picture made ready from path, decoded whole without failure: handed
    // over. Whatever else is held is let go.
    std::unique_ptr<TJPEGImage> Take(const std::string& path);

    // The file held (read, decoding or decoded), empty when none.
    const std::string& PreparedPath() const { return path_; }
    // Loading while its file is read; then its decoding's state, Decoding while
    // the view's smooth picture of it is being made. Cancelled when nothing is held.
    DecodingState State() const;
    const TJPEGImage* Prepared() const { return prepared_.get(); }

private:
    bool MayStart() const;
    void Start(const std::string& path);
    void Read(std::shared_ptr<const FileBytes> bytes);
    void Decoded();
    void CountFreeable();
    void Drop();

    BrowseWindow& window_;
    std::optional<std::string> wanted_;
    StepDirection onward_ = StepDirection::Forward;
    std::string path_;
    bool reading_ = false;
    // Set to end the read under way: its thread is free at the next chunk.
    std::shared_ptr<std::atomic<bool>> readStop_;
    std::unique_ptr<TJPEGImage> prepared_;
    // The smooth picture of prepared_ as the view draws it, where it does so.
    BrowseWindow::DrawnForm form_;
    ShownBitmap shown_;
    // Reads finishing after a later start or a drop are not taken.
    std::uint64_t generation_ = 0;
    // Queued calls find the preparer through this while it lives.
    std::shared_ptr<PicturePreparer*> self_;
};
