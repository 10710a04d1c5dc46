#pragma once
// Pixel memory for decoded pictures: an anonymous mapping the kernel may back with
// huge pages (fewer page faults and TLB misses on large pictures). Its pages cost
// nothing until first touched. A decoding thread and the picture's QImage share it;
// it is unmapped when the last of them lets go.
#include <QImage>

#include <cstddef>
#include <cstdint>
#include <memory>

class BitmapMemory {
public:
    BitmapMemory(void* address, std::size_t length) : address_(address), length_(length) {}
    ~BitmapMemory();
    BitmapMemory(const BitmapMemory&) = delete;
    BitmapMemory& operator=(const BitmapMemory&) = delete;

    unsigned char* Bits() const { return static_cast<unsigned char*>(address_); }

private:
    void* address_;
    std::size_t length_;
};

// Rows padded to 4 bytes: 3 bytes a pixel for Format_RGB888, 1 for Format_Indexed8.
std::size_t BitmapBytesPerLine(int width, QImage::Format format);
std::uint64_t BitmapByteCount(int width, int height, QImage::Format format);

// Uninitialised (in practice zero) pixels for a bitmap of that size; EOutOfMemory
// when it cannot be mapped.
std::shared_ptr<BitmapMemory> AllocateBitmapMemory(int width, int height, QImage::Format format);
// A QImage over the memory, without a copy; it keeps the memory alive. Null for an
// empty size.
QImage BitmapOver(const std::shared_ptr<BitmapMemory>& memory, int width, int height, QImage::Format format);
// Both of the above.
QImage AllocateBitmap(int width, int height, QImage::Format format);
