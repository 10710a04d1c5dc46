#include "platform/picture/bitmap_memory.h"

#include "platform/files/available_memory.h"
#include "platform/failures.h"

#include <new>

#include <sys/mman.h>

namespace {

constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
// Below this a bitmap takes 4 KiB pages. Above it, a page fault costs more than
// clearing a whole huge page, so even a bitmap smaller than one gets a huge page.
constexpr std::size_t kSmallBitmap = std::size_t{64} << 10;

struct Mapping {
    void* address;
    std::size_t length;
};

void ReleaseMapping(void* info)
{
    const Mapping* mapping = static_cast<Mapping*>(info);
    munmap(mapping->address, mapping->length);
    delete mapping;
}

std::size_t BytesPerLine(int width, QImage::Format format)
{
    const std::size_t bytesPerPixel = format == QImage::Format_Indexed8 ? 1 : 3;
    return (static_cast<std::size_t>(width) * bytesPerPixel + 3) & ~std::size_t{3};
}

// Maps at least `length` bytes into mapping. Larger mappings start on a huge-page
// boundary and span whole huge pages: over-map by one huge page and give the
// slack on both sides back.
bool MapPixels(std::size_t length, Mapping& mapping)
{
    const int protection = PROT_READ | PROT_WRITE;
    const int flags = MAP_PRIVATE | MAP_ANONYMOUS;
    if (length < kSmallBitmap) {
        void* address = mmap(nullptr, length, protection, flags, -1, 0);
        mapping = {address, length};
        return address != MAP_FAILED;
    }
    const std::size_t whole = (length + kHugePage - 1) & ~(kHugePage - 1);
    const std::size_t padded = whole + kHugePage;
    void* raw = mmap(nullptr, padded, protection, flags, -1, 0);
    if (raw == MAP_FAILED)
        return false;
    const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (start + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t end = aligned + whole;
    if (aligned > start)
        munmap(raw, aligned - start);
    if (start + padded > end)
        munmap(reinterpret_cast<void*>(end), start + padded - end);
    mapping = {reinterpret_cast<void*>(aligned), end - aligned};
    madvise(mapping.address, mapping.length, MADV_HUGEPAGE);
    return true;
}

}  // namespace

std::uint64_t BitmapByteCount(int width, int height, QImage::Format format)
{
    return std::uint64_t{BytesPerLine(width, format)} * static_cast<std::uint64_t>(height);
}

bool BitmapFitsInMemory(int width, int height, QImage::Format format)
{
    return FitsInAvailableMemory(BitmapByteCount(width, height, format));
}

QImage AllocateBitmap(int width, int height, QImage::Format format)
{
    if (width <= 0 || height <= 0)
        return QImage();
    const std::size_t length = BitmapByteCount(width, height, format);
    if (!FitsInAvailableMemory(length))
        throw EOutOfMemory();
    Mapping* mapping = new (std::nothrow) Mapping{};
    if (!mapping)
        throw EOutOfMemory();
    if (!MapPixels(length, *mapping)) {
        delete mapping;
        throw EOutOfMemory();
    }
    QImage image(static_cast<uchar*>(mapping->address), width, height,
                 static_cast<qsizetype>(BytesPerLine(width, format)), format, &ReleaseMapping, mapping);
    if (image.isNull()) {
        ReleaseMapping(mapping);
        throw EOutOfMemory();
    }
    return image;
}
