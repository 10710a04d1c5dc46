#pragma once
// Holds at most one picture object, replaced only by a load that succeeds.
#include "platform/picture/graphic.h"

#include <memory>
#include <string>

class TPicture {
public:
    // Chooses the picture class by the path's extension and loads the file into a
    // new object. On failure the held picture stays as it was.
    void LoadFromFile(const std::string& path);
    TGraphic* Graphic() const { return graphic_.get(); }

private:
    std::unique_ptr<TGraphic> graphic_;
};
