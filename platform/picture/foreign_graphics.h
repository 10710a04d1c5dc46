#pragma once
// The picture classes the format table offers besides JPEG. Only JPEG data reaches
// them (the display's probe rejects everything else first), which they refuse with
// their own failure; data with their signature is loaded through Qt's readers.
#include "platform/picture/graphic.h"

#include <QImage>

struct ForeignFormat;

class TForeignGraphic : public TGraphic {
public:
    void LoadFromBytes(std::shared_ptr<const FileBytes> bytes) override;
    int Width() const override { return image_.width(); }
    int Height() const override { return image_.height(); }
    void Draw(QPainter& painter, const QRect& visible) override;

protected:
    explicit TForeignGraphic(const ForeignFormat& format) : format_(format) {}

private:
    const ForeignFormat& format_;
    QImage image_;
};

class TBitmap : public TForeignGraphic {
public:
    TBitmap();
};

class TIcon : public TForeignGraphic {
public:
    TIcon();
};

class TGIFImage : public TForeignGraphic {
public:
    TGIFImage();
};

class TMetafile : public TForeignGraphic {
public:
    TMetafile();
};

// Files without an extension: loads nothing, stays empty and draws nothing.
class TOleGraphic : public TGraphic {
public:
    void LoadFromFile(const std::string&) override {}
    void LoadFromBytes(std::shared_ptr<const FileBytes>) override {}
    int Width() const override { return 0; }
    int Height() const override { return 0; }
    void Draw(QPainter&, const QRect&) override {}
};
