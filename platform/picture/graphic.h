#pragma once
// A picture object: loads one file, reports its size, and draws itself unscaled.
#include <string>

class QPainter;
class QRect;

class TGraphic {
public:
    virtual ~TGraphic() = default;
    TGraphic() = default;
    TGraphic(const TGraphic&) = delete;
    TGraphic& operator=(const TGraphic&) = delete;

    // Fails with the failure classes of platform/failures.h; a failed load leaves
    // nothing the caller keeps.
    virtual void LoadFromFile(const std::string& path) = 0;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    // Draws the picture with its top-left corner at (0, 0), touching only the
    // pixels inside visible. May fail (a JPEG decodes at its first draw); the
    // caller reports the failure after the paint.
    virtual void Draw(QPainter& painter, const QRect& visible) = 0;
};
