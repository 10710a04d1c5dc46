#pragma once
// The open dialog's preview of one file, made in two steps that run on a worker
// thread: reading the file and its header, then decoding it at the smallest size
// that fills the box it is drawn in. Between them the window's thread decides
// whether the decoding fits the memory there is. JPEG files go through our
// decoder, GIF, bitmap and icon files through Qt's readers; the file's extension
// chooses, as it does when a file is opened.
#include "platform/decoding/decode_settings.h"
#include "platform/files/file_bytes.h"

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

// Whether a file of that name can have a preview at all (metafiles and unknown
// extensions have none).
bool HasPicturePreview(const std::string& path);

// A file read and its picture's header understood, ready to be decoded.
struct PreviewSource {
    std::shared_ptr<const FileBytes> bytes;  // null: nothing to preview
    QSize size;                              // the picture's own size
    QSize shown;                             // the size it is drawn at, in the box
    QSize output;                            // the size it decodes at
    std::uint64_t memory = 0;                // what decoding it takes, bitmap included
    // JPEG: how libjpeg decodes it; memory beyond the bitmap is libjpeg's.
    bool jpeg = false;
    DecodeSettings settings;
    std::uint64_t libjpegMemory = 0;
    // Others: the Qt reader's format.
    QByteArray format;
};

// What the preview shows: the picture at its decoded size, and its own size.
// Both null when there is nothing to show.
struct PreviewPicture {
    QImage image;
    QSize size;
};

// Any thread; never throws. box is in device pixels. Nothing to preview for an
// empty box, a file that cannot be read (missing, a folder, a FIFO), a faulty header, or a
// file larger than the memory there is.
PreviewSource ReadPreviewSource(const std::string& path, QSize box);

// Any thread; never throws. Nothing when the decoding fails, or when stop is set
// (the decoding then ends early).
PreviewPicture DecodePreview(const PreviewSource& source, const std::atomic<bool>& stop);
