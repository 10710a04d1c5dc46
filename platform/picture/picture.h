#pragma once
// Holds at most one picture object, replaced only by a load that succeeds.
#include "platform/picture/graphic.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

class TJPEGImage;

class TPicture {
public:
    // Makes the picture object for a path (by its extension, say); fails with
    // EInvalidGraphic for a path it has none for.
    using ClassChooser = std::unique_ptr<TGraphic> (*)(const std::string& path);
    // Set once at start-up; until then every file is taken for a JPEG picture.
    static void UseClasses(ClassChooser chooser);

    // Chooses the picture class for the path and loads the file into a new object.
    // On failure the held picture stays as it was. With background decoding on,
    // the new picture starts decoding once it replaced the old one.
    void LoadFromFile(const std::string& path);
    // The same from the file's bytes read already. `loaded` is the file loaded
    // already (by a probe, or made ready ahead of need): it is kept in place of a
    // new object when it is of the class the path chooses.
    void LoadFromFile(const std::string& path, std::shared_ptr<const FileBytes> bytes,
                      std::unique_ptr<TGraphic> loaded = {});
    TGraphic* Graphic() const { return graphic_.get(); }
    // The picture as a JPEG, the one kind that decodes; none for any other.
    TJPEGImage* Jpeg() const;
    // Holds no picture from now on (its decoding stops).
    void Clear();
    // The file the held picture was loaded from; empty when none is held.
    const std::string& Path() const { return path_; }
    // Counts the loads that succeeded: a new value means a new picture object, even
    // where it took the place (and the address) of an old one.
    unsigned Loads() const { return loads_; }

    // Every picture loaded from now on decodes in the background, telling events.
    void DecodeInBackground(GraphicEvents events) { events_ = std::move(events); }
    // Pictures loaded from now on decode at eighths/8 of their size.
    void SetLoadScale(int eighths) { loadScale_ = eighths; }

    // The held picture has nothing more to decode (or is none).
    bool IsDecoded() const;
    // Told when the held picture's decoding in the background ends.
    std::function<void()> OnDecoded;

private:
    void Replace(const std::string& path, std::unique_ptr<TGraphic> loaded);
    void reportFailure(const std::string& message) noexcept;

    std::unique_ptr<TGraphic> graphic_;
    std::string path_;
    std::optional<GraphicEvents> events_;
    int loadScale_ = 8;
    unsigned loads_ = 0;
};
