#pragma once
// Makes the next picture ready ahead of need. Asked for a file, it waits for the
// shown picture to have decoded, then reads the file on a thread of its own,
// reads its header here, and decodes it in the background at the lowest priority,
// at the scale the window's view gives a picture of that size. A display of that
// file takes the decoded picture instead of reading and decoding it again. At most
// one picture is held; a display lets it go whether it takes it or not, and so
// does a change of the wanted file.
#include "platform/decoding/decoding_state.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

enum class StepDirection { Forward, Backward };

class BrowseWindow;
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

    // The picture made ready from path, decoded whole without failure: handed
    // over. Whatever else is held is let go.
    std::unique_ptr<TJPEGImage> Take(const std::string& path);

    // The file held (read, decoding or decoded), empty when none.
    const std::string& PreparedPath() const { return path_; }
    // Loading while its file is read; then its decoding's state. Cancelled when
    // nothing is held.
    DecodingState State() const;
    const TJPEGImage* Prepared() const { return prepared_.get(); }

private:
    void ShownDecoded();
    void Start(const std::string& path);
    void Read(std::shared_ptr<const FileBytes> bytes);
    void Drop();

    BrowseWindow& window_;
    std::optional<std::string> wanted_;
    StepDirection onward_ = StepDirection::Forward;
    std::string path_;
    bool reading_ = false;
    std::unique_ptr<TJPEGImage> prepared_;
    // Reads finishing after a later start or a drop are not taken.
    std::uint64_t generation_ = 0;
    // Queued calls find the preparer through this while it lives.
    std::shared_ptr<PicturePreparer*> self_;
};
