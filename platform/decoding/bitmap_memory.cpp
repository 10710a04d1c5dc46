#include "platform/decoding/bitmap_memory.h"

#include "platform/failures.h"

#include <atomic>
#include <new>

#include <sys/mman.h>

namespace {

constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
// Below this a bitmap takes 4 KiB pages. Above it, a page fault costs more than
// clearing a whole huge page, so even a bitmap smaller than one gets a huge page.
constexpr std::size_t kSmallBitmap = std::size_t{64} << 10;

// Where rows off a 32-byte boundary start (see RowStart): QImage wants 4-byte rows.
constexpr std::size_t kOffBoundary = 4;

// The mapping of the last small bitmap let go, kept with its pages faulted in: the
// next bitmap of as many huge pages takes it, and the kernel clears no page for it.
// Larger bitmaps give their memory back at once.
constexpr std::size_t kLargestKept = std::size_t{8} << 20;
struct Spare {
    void* address;
    std::size_t length;
};
std::atomic<Spare*> spare{nullptr};

void DropSpare(Spare* dropped)
{
    if (!dropped)
        return;
    munmap(dropped->address, dropped->length);
    delete dropped;
}

// Any thread: whether the mapping is kept (it is then no longer the caller's).
bool KeepSpare(void* address, std::size_t length)
{
    if (length > kLargestKept || length % kHugePage != 0)
        return false;
    auto* kept = new (std::nothrow) Spare{address, length};
    if (!kept)
        return false;
    DropSpare(spare.exchange(kept));
    return true;
}

void* TakeSpare(std::size_t length)
{
    Spare* taken = spare.exchange(nullptr);
    if (!taken || taken->length != length) {
        DropSpare(taken);
        return nullptr;
    }
    void* address = taken->address;
    delete taken;
    return address;
}

// Maps `rows` bytes that start `rowsFrom` bytes in. Larger mappings start on a
// huge-page boundary and span whole huge pages: over-map by one huge page and give
// the slack on both sides back.
std::shared_ptr<BitmapMemory> MapPixels(std::size_t rows, std::size_t rowsFrom)
{
    const std::size_t length = rowsFrom + rows;
    const int protection = PROT_READ | PROT_WRITE;
    const int flags = MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE;
    if (length < kSmallBitmap) {
        void* address = mmap(nullptr, length, protection, flags, -1, 0);
        return address == MAP_FAILED ? nullptr : std::make_shared<BitmapMemory>(address, length, false, rowsFrom);
    }
    const std::size_t whole = (length + kHugePage - 1) & ~(kHugePage - 1);
    if (void* kept = TakeSpare(whole))
        return std::make_shared<BitmapMemory>(kept, whole, true, rowsFrom);
    const std::size_t padded = whole + kHugePage;
    void* raw = mmap(nullptr, padded, protection, flags, -1, 0);
    if (raw == MAP_FAILED)
        return nullptr;
    const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (start + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t end = aligned + whole;
    if (aligned > start)
        munmap(raw, aligned - start);
    if (start + padded > end)
        munmap(reinterpret_cast<void*>(end), start + padded - end);
    void* address = reinterpret_cast<void*>(aligned);
    madvise(address, whole, MADV_HUGEPAGE);
    return std::make_shared<BitmapMemory>(address, whole, false, rowsFrom);
}

void ReleaseShare(void* share)
{
    delete static_cast<std::shared_ptr<BitmapMemory>*>(share);
}

}  // namespace

BitmapMemory::~BitmapMemory()
{
    if (!KeepSpare(address_, length_))
        munmap(address_, length_);
}

std::size_t BitmapBytesPerLine(int width, QImage::Format format)
{
    const std::size_t bytesPerPixel = format == QImage::Format_Indexed8 ? 1 : 3;
    return (static_cast<std::size_t>(width) * bytesPerPixel + 3) & ~std::size_t{3};
}

std::uint64_t BitmapByteCount(int width, int height, QImage::Format format)
{
    return std::uint64_t{BitmapBytesPerLine(width, format)} * static_cast<std::uint64_t>(height);
}

std::shared_ptr<BitmapMemory> AllocateBitmapMemory(int width, int height, QImage::Format format, RowStart start)
{
    std::shared_ptr<BitmapMemory> memory;
    if (width > 0 && height > 0) {
        try {
            memory = MapPixels(BitmapByteCount(width, height, format), start == RowStart::OffBoundary ? kOffBoundary : 0);
        } catch (const std::bad_alloc&) {
        }
    }
    if (!memory)
        throw EOutOfMemory();
    return memory;
}

QImage BitmapOver(const std::shared_ptr<BitmapMemory>& memory, int width, int height, QImage::Format format)
{
    if (width <= 0 || height <= 0)
        return QImage();
    auto* share = new std::shared_ptr<BitmapMemory>(memory);
    QImage image(memory->Bits(), width, height, static_cast<qsizetype>(BitmapBytesPerLine(width, format)), format,
                 &ReleaseShare, share);
    if (image.isNull()) {
        ReleaseShare(share);
        throw EOutOfMemory();
    }
    return image;
}

