#pragma once
// Pixel memory for decoded pictures: an anonymous mapping the kernel may back with
// huge pages (fewer page faults and TLB misses on large pictures). Its pages cost
// nothing until first touched. A decoding thread and the picture's QImage share it;
// it is unmapped when the last of them lets go, or kept for the next small bitmap.
#include <QImage>

#include <cstddef>
#include <cstdint>
#include <memory>

// Where a bitmap's first row starts. libjpeg-turbo's SIMD colour step writes a row
// that starts on a 32-byte boundary with non-temporal stores, past the caches: a
// conversion reading it right after waits for memory, at twice its own cost. Rows
// 4 bytes past the mapping's start (QImage's alignment) are written through the
// caches, but for every eighth row of widths whose rows are 4 bytes past a
// multiple of 8.
enum class RowStart {
    Aligned,      // rows that nothing reads back
    OffBoundary,  // rows whose colours are converted as they come
};

class BitmapMemory {
public:
    BitmapMemory(void* address, std::size_t length, bool recycled = false, std::size_t rowsFrom = 0)
        : address_(address), length_(length), rowsFrom_(rowsFrom), recycled_(recycled)
    {
    }
    ~BitmapMemory();
    BitmapMemory(const BitmapMemory&) = delete;
    BitmapMemory& operator=(const BitmapMemory&) = delete;

    unsigned char* Bits() const { return static_cast<unsigned char*>(address_) + rowsFrom_; }
    // Taken over from an earlier bitmap, its pixels still there (not zero).
    bool Recycled() const { return recycled_; }

private:
    void* address_;
    std::size_t length_;
    std::size_t rowsFrom_;  // bytes from address_ to the first row
    bool recycled_;
};

// Rows padded to 4 bytes: 3 bytes a pixel for Format_RGB888, 1 for Format_Indexed8.
std::size_t BitmapBytesPerLine(int width, QImage::Format format);
std::uint64_t BitmapByteCount(int width, int height, QImage::Format format);

// Uninitialised pixels for a bitmap of that size (zero, or an earlier bitmap's);
// EOutOfMemory when it cannot be mapped.
std::shared_ptr<BitmapMemory> AllocateBitmapMemory(int width, int height, QImage::Format format,
                                                   RowStart start = RowStart::Aligned);
// A QImage over the memory, without a copy; it keeps the memory alive. Null for an
// empty size.
QImage BitmapOver(const std::shared_ptr<BitmapMemory>& memory, int width, int height, QImage::Format format);
