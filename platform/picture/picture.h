#pragma once
// Holds at most one picture object, replaced only by a load that succeeds.
#include "platform/picture/graphic.h"
#include "platform/picture/picture_preparer.h"

#include <memory>
#include <optional>
#include <string>

class TPicture {
public:
    // Chooses the picture class by the path's extension and loads the file into a
    // new object. On failure the held picture stays as it was. With background
    // decoding on, the new picture starts decoding once it replaced the old one.
    void LoadFromFile(const std::string& path);
    TGraphic* Graphic() const { return graphic_.get(); }
    // Counts the loads that succeeded: a new value means a new picture object, even
    // where it took the place (and the address) of an old one.
    unsigned Loads() const { return loads_; }

    // Every picture loaded from now on decodes in the background, telling events.
    void DecodeInBackground(GraphicEvents events) { events_ = std::move(events); }
    // Pictures loaded from now on decode at eighths/8 of their size.
    void SetLoadScale(int eighths) { loadScale_ = eighths; }

    // Makes the next picture ready ahead of need; loads take it when it is the same.
    PicturePreparer& Preparer() { return preparer_; }

private:
    PicturePreparer preparer_;  // outlives the shown picture, whose events reach it
    std::unique_ptr<TGraphic> graphic_;
    std::optional<GraphicEvents> events_;
    int loadScale_ = 8;
    unsigned loads_ = 0;
};
