#pragma once
// A JPEG picture: loading keeps the file's bytes and reads only the header; the
// whole picture is decoded once, at its first Draw, into a bitmap kept for every
// later paint.
#include "platform/files/file_bytes.h"
#include "platform/picture/graphic.h"

#include <QImage>

class TJPEGImage : public TGraphic {
public:
    // An empty file loads as a 0 x 0 picture. Fails with EFOpenError, EJPEG (libjpeg's
    // code for a faulty header) or EOutOfMemory (a bitmap of the header's size
    // would not fit); the object is unchanged then.
    void LoadFromFile(const std::string& path) override;
    int Width() const override { return width_; }
    int Height() const override { return height_; }
    // The first Draw decodes; a decoding failure is thrown once, after the part
    // decoded so far has been drawn, and the picture is never decoded again.
    void Draw(QPainter& painter, const QRect& visible) override;

    // Null until the first Draw; after a failed decode, as the failure left it.
    const QImage& Bitmap() const { return bitmap_; }
    bool IsGrayscale() const { return grayscale_; }
    bool IsProgressive() const { return progressive_; }

    // Full decodes since the program started.
    static int DecodeCount();

private:
    void Decode();

    FileBytes data_;
    int width_ = 0;
    int height_ = 0;
    bool grayscale_ = false;
    bool progressive_ = false;
    bool fourComponents_ = false;
    bool decodeTried_ = false;
    QImage bitmap_;
};
