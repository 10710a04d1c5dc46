/*
 * Loads BMP, ICO, GIF and metafile data through one shared loader driven by a ForeignFormat entry.
 * Each constructor passes its entry; LoadFromBytes checks the signature, throws that format's
 * failure on a mismatch, and otherwise lets Qt decode into image_. Size and drawing come from
 * image_, so a picture that holds no image reports 0 x 0 and draws nothing.
 */
#include "platform/picture/foreign_graphics.h"

#include "platform/failures.h"
#include "platform/files/file_bytes.h"

#include <QPainter>
#include <climits>
#include <cstring>

struct ForeignFormat {
    bool (*hasSignature)(const unsigned char* data, size_t size);
    void (*reject)();  // throws; [[noreturn]] cannot be put on a pointer (clang refuses it)
    const char* qtFormat;  // nullptr where Qt has no reader
};

namespace {

// The length is passed in because some prefixes contain zero bytes, where strlen would stop.
bool startsWith(const unsigned char* data, size_t size, const char* prefix, size_t length)
{
    return size >= length && std::memcmp(data, prefix, length) == 0;
}

bool isBitmap(const unsigned char* d, size_t n) { return startsWith(d, n, "BM", 2); }
bool isIcon(const unsigned char* d, size_t n) { return startsWith(d, n, "\0\0\1\0", 4); }
bool isGif(const unsigned char* d, size_t n)
{
    return startsWith(d, n, "GIF87a", 6) || startsWith(d, n, "GIF89a", 6);
}
bool isMetafile(const unsigned char* d, size_t n)
{
    const bool placeable = startsWith(d, n, "\xD7\xCD\xC6\x9A", 4);
    const bool windows = startsWith(d, n, "\1\0\x09\0", 4) || startsWith(d, n, "\2\0\x09\0", 4);
    // The first four bytes alone are too common to tell an enhanced metafile, so the mark at
    // offset 40 must match too; n >= 44 keeps that compare inside the data.
    const bool enhanced = startsWith(d, n, "\1\0\0\0", 4) && n >= 44 && std::memcmp(d + 40, " EMF", 4) == 0;
    return placeable || windows || enhanced;
}

[[noreturn]] void rejectBitmap() { throw EInvalidGraphic("Bitmap image is not valid"); }
[[noreturn]] void rejectIcon() { throw EInvalidGraphic("Icon image is not valid"); }
[[noreturn]] void rejectGif() { throw GIFException("Invalid GIF signature"); }
[[noreturn]] void rejectMetafile() { throw EInvalidGraphic("Metafile is not valid"); }

// Each picture keeps a reference to its entry, so the entries need static storage.
const ForeignFormat kBitmap{&isBitmap, &rejectBitmap, "BMP"};
const ForeignFormat kIcon{&isIcon, &rejectIcon, "ICO"};
const ForeignFormat kGif{&isGif, &rejectGif, "GIF"};
const ForeignFormat kMetafile{&isMetafile, &rejectMetafile, nullptr};

}  // namespace

TBitmap::TBitmap() : TForeignGraphic(kBitmap) {}
TIcon::TIcon() : TForeignGraphic(kIcon) {}
TGIFImage::TGIFImage() : TForeignGraphic(kGif) {}
TMetafile::TMetafile() : TForeignGraphic(kMetafile) {}

void TForeignGraphic::LoadFromBytes(std::shared_ptr<const FileBytes> bytes)
{
    if (!format_.hasSignature(bytes->data(), bytes->size()))
        format_.reject();
    // The size is handed over as an int, so larger data, like a format without a Qt reader, leaves
    // image_ as it was.
    if (format_.qtFormat && bytes->size() <= static_cast<size_t>(INT_MAX))
        image_.loadFromData(bytes->data(), static_cast<int>(bytes->size()), format_.qtFormat);
}

void TForeignGraphic::Draw(QPainter& painter, const QRect& visible)
{
    if (!image_.isNull())
        painter.drawImage(visible.topLeft(), image_, visible);
}
