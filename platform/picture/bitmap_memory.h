#pragma once
// Pixel memory for decoded pictures: an anonymous mapping the kernel may back with
// huge pages (fewer page faults and TLB misses on large pictures), handed to
// QImage without a copy and unmapped when the last QImage sharing it goes.
#include <QImage>

#include <cstdint>

// Rows padded to 4 bytes: 3 bytes a pixel for Format_RGB888, 1 for Format_Indexed8.
std::uint64_t BitmapByteCount(int width, int height, QImage::Format format);
bool BitmapFitsInMemory(int width, int height, QImage::Format format);

// An uninitialised (in practice zero) bitmap; EOutOfMemory when it does not fit the
// available memory or cannot be mapped.
QImage AllocateBitmap(int width, int height, QImage::Format format);
