/*
 * Interposes operator new and delete, mmap and jpeg_CreateDecompress, so that one chosen
 * allocation fails in the way its caller expects. The operators and mmap take their return address
 * and let it decide, against the program's code range, whether the call counts. Libjpeg's
 * allocations are counted by wrappers put into a decompressor's memory manager once it is created.
 * These paths meet in CountFails, which numbers the allocations under three shared atomics. A test
 * arms, runs the code, disarms, and can then ask whether the chosen allocation was reached.
 */
#include "tests/support/failing_allocations/failing_allocations.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>  // jpeglib.h needs FILE
#include <cstdlib>
#include <new>

#include <dlfcn.h>
#include <execinfo.h>
#include <jerror.h>
#include <jpeglib.h>
#include <link.h>
#include <sys/mman.h>

namespace {

// The gate for the other two: they are written before it is set, and CountFails touches them only
// after seeing it true.
std::atomic<bool> armed{false};
std::atomic<long> counted{0};
std::atomic<long> failAt{0};

// The executable's code, where orlavo_lib lies.
struct Code {
    // A half-open range: end is the first address past the code. Left at 0 and 0, it holds no
    // address, so nothing would count.
    std::uintptr_t start = 0;
    std::uintptr_t end = 0;
};

int FindProgramCode(dl_phdr_info* info, std::size_t, void* found)
{
    // The first object listed is the program itself.
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        // Segment addresses are relative to where the object was loaded. Loaded at 0x500000, a
        // segment at 0x1000 of size 0x2000 gives start 0x501000 and end 0x503000.
        const ElfW(Phdr)& header = info->dlpi_phdr[i];
        if (header.p_type == PT_LOAD && (header.p_flags & PF_X))
            *static_cast<Code*>(found) = {info->dlpi_addr + header.p_vaddr, info->dlpi_addr + header.p_vaddr + header.p_memsz};
    }
    // A nonzero result ends dl_iterate_phdr's walk, so no shared library's code overwrites the
    // range.
    return 1;
}

Code ProgramCode()
{
    Code code;
    dl_iterate_phdr(&FindProgramCode, &code);
    return code;
}

// A null caller lies outside the range, which is how the nothrow operators stay uncounted.
bool FromProgram(const void* caller)
{
    // Found at the first allocation, before main, while no other thread runs.
    static const Code program = ProgramCode();
    const auto address = reinterpret_cast<std::uintptr_t>(caller);
    return address >= program.start && address < program.end;
}

// One counted allocation: whether it is the one to fail. With
// ORLAVO_ALLOCATION_TRACE set, the failing one's stack goes to standard error.
bool CountFails()
{
    if (!armed.load(std::memory_order_acquire))
        return false;
    // fetch_add gives the count before this call, hence the + 1. With failAt 3, the third call
    // reads 2 and matches, and the fourth reads 3 and passes. Each number goes to one thread
    // alone, so just one allocation fails; failAt 0 never matches, as the numbers start at 1.
    if (counted.fetch_add(1, std::memory_order_relaxed) + 1 != failAt.load(std::memory_order_relaxed))
        return false;
    if (std::getenv("ORLAVO_ALLOCATION_TRACE")) {
        void* frames[32];
        backtrace_symbols_fd(frames, backtrace(frames, 32), 2);
    }
    return true;
}

bool CountFailsFrom(const void* caller)
{
    // The caller is tested first, so allocations from outside the program do not advance the
    // count.
    return FromProgram(caller) && CountFails();
}

void* Allocate(std::size_t size, const void* caller)
{
    if (CountFailsFrom(caller))
        return nullptr;
    // malloc(0) may return null, which the callers would take for a failure; operator new must
    // give a real pointer even for size 0.
    return std::malloc(size ? size : 1);
}

void* AllocateAligned(std::size_t size, std::align_val_t alignment, const void* caller)
{
    if (CountFailsFrom(caller))
        return nullptr;
    void* memory = nullptr;
    // posix_memalign refuses alignments smaller than a pointer, so a request for 4 becomes 8 on a
    // 64-bit system.
    const std::size_t byAlignment = std::max(static_cast<std::size_t>(alignment), sizeof(void*));
    return posix_memalign(&memory, byAlignment, size ? size : 1) == 0 ? memory : nullptr;
}

void* AllocateOrThrow(std::size_t size, const void* caller)
{
    if (void* memory = Allocate(size, caller))
        return memory;
    // Reached for a chosen failure and for a real one alike, so the calling code cannot tell them
    // apart.
    throw std::bad_alloc();
}

void* AllocateAlignedOrThrow(std::size_t size, std::align_val_t alignment, const void* caller)
{
    if (void* memory = AllocateAligned(size, alignment, caller))
        return memory;
    throw std::bad_alloc();
}

// libjpeg's memory manager, as its own code fails: the error exit with
// JERR_OUT_OF_MEMORY. Its entries are the same functions for every decompressor.
struct MemoryEntries {
    decltype(jpeg_memory_mgr::alloc_small) allocSmall;
    decltype(jpeg_memory_mgr::alloc_large) allocLarge;
    decltype(jpeg_memory_mgr::alloc_sarray) allocSarray;
    decltype(jpeg_memory_mgr::alloc_barray) allocBarray;
    decltype(jpeg_memory_mgr::request_virt_sarray) requestVirtSarray;
    decltype(jpeg_memory_mgr::request_virt_barray) requestVirtBarray;
    decltype(jpeg_memory_mgr::realize_virt_arrays) realizeVirtArrays;
};
// Set once, by the first decompressor the program creates.
std::atomic<const MemoryEntries*> libjpegEntries{nullptr};

const MemoryEntries& Libjpeg()
{
    // Valid only once CountThroughWrappers has stored the entries; it does so before installing
    // any wrapper, so no wrapper finds null here.
    return *libjpegEntries.load(std::memory_order_acquire);
}

// libjpeg's error_exit is not meant to return: the program's handler leaves by a jump or an
// exception, so the real allocation after it is skipped.
void FailLikeLibjpeg(j_common_ptr info)
{
    info->err->msg_code = JERR_OUT_OF_MEMORY;
    info->err->msg_parm.i[0] = 0;
    (*info->err->error_exit)(info);
}

// No caller test here: these calls come mostly from libjpeg's own code, and the wrappers sit only
// in decompressors the program created.
void CountLibjpeg(j_common_ptr info)
{
    if (CountFails())
        FailLikeLibjpeg(info);
}

void* AllocSmall(j_common_ptr info, int pool, std::size_t size)
{
    CountLibjpeg(info);
    return Libjpeg().allocSmall(info, pool, size);
}

void* AllocLarge(j_common_ptr info, int pool, std::size_t size)
{
    CountLibjpeg(info);
    return Libjpeg().allocLarge(info, pool, size);
}

JSAMPARRAY AllocSarray(j_common_ptr info, int pool, JDIMENSION width, JDIMENSION rows)
{
    CountLibjpeg(info);
    return Libjpeg().allocSarray(info, pool, width, rows);
}

JBLOCKARRAY AllocBarray(j_common_ptr info, int pool, JDIMENSION width, JDIMENSION rows)
{
    CountLibjpeg(info);
    return Libjpeg().allocBarray(info, pool, width, rows);
}

jvirt_sarray_ptr RequestVirtSarray(j_common_ptr info, int pool, boolean preZero, JDIMENSION width,
                                   JDIMENSION height, JDIMENSION access)
{
    CountLibjpeg(info);
    return Libjpeg().requestVirtSarray(info, pool, preZero, width, height, access);
}

jvirt_barray_ptr RequestVirtBarray(j_common_ptr info, int pool, boolean preZero, JDIMENSION width,
                                   JDIMENSION height, JDIMENSION access)
{
    CountLibjpeg(info);
    return Libjpeg().requestVirtBarray(info, pool, preZero, width, height, access);
}

void RealizeVirtArrays(j_common_ptr info)
{
    CountLibjpeg(info);
    Libjpeg().realizeVirtArrays(info);
}

void CountThroughWrappers(jpeg_memory_mgr& memory)
{
    // Initialised on the first call alone, before the assignments below replace the pointers.
    // Filled after them, it would hold the wrappers, and each would call itself without end.
    static const MemoryEntries entries{memory.alloc_small,         memory.alloc_large,
                                       memory.alloc_sarray,         memory.alloc_barray,
                                       memory.request_virt_sarray,  memory.request_virt_barray,
                                       memory.realize_virt_arrays};
    libjpegEntries.store(&entries, std::memory_order_release);
    memory.alloc_small = &AllocSmall;
    memory.alloc_large = &AllocLarge;
    memory.alloc_sarray = &AllocSarray;
    memory.alloc_barray = &AllocBarray;
    memory.request_virt_sarray = &RequestVirtSarray;
    memory.request_virt_barray = &RequestVirtBarray;
    memory.realize_virt_arrays = &RealizeVirtArrays;
}

template <class Function>
Function Next(const char* name)
{
    // RTLD_NEXT searches the objects after this one, so it finds the library's function and not
    // the replacement defined here.
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}  // namespace

void ArmAllocations(long failAtCount)
{
    counted.store(0, std::memory_order_relaxed);
    failAt.store(failAtCount, std::memory_order_relaxed);
    // Stored last, with release: a thread that sees armed true through CountFails's acquire also
    // sees the reset count and the new failAt.
    armed.store(true, std::memory_order_release);
}

long DisarmAllocations()
{
    // Only the gate closes; counted and failAt keep their values, so AllocationFailed still
    // answers afterwards.
    armed.store(false, std::memory_order_release);
    return counted.load(std::memory_order_relaxed);
}

bool AllocationFailed()
{
    const long chosen = failAt.load(std::memory_order_relaxed);
    // With failAt 5, a count of 7 means the fifth was reached and a count of 4 that it was not. A
    // failAt of 0 gives false whatever the count.
    return chosen > 0 && counted.load(std::memory_order_relaxed) >= chosen;
}

// The bitmaps' memory (platform/decoding/bitmap_memory.cpp).
extern "C" void* mmap(void* address, std::size_t length, int protection, int flags, int file, off_t offset) noexcept
{
    using Mmap = void* (*)(void*, std::size_t, int, int, int, off_t);
    static const auto real = Next<Mmap>("mmap");
    if ((flags & MAP_ANONYMOUS) && CountFailsFrom(__builtin_return_address(0))) {
        // mmap reports failure by MAP_FAILED and errno, not by null.
        errno = ENOMEM;
        return MAP_FAILED;
    }
    return real(address, length, protection, flags, file, offset);
}

// The program's decompressors, their creation included: created from elsewhere
// (Qt's own JPEG reader), they are left as they are.
extern "C" void jpeg_CreateDecompress(j_decompress_ptr info, int version, std::size_t size)
{
    using Create = void (*)(j_decompress_ptr, int, std::size_t);
    static const auto real = Next<Create>("jpeg_CreateDecompress");
    if (!FromProgram(__builtin_return_address(0))) {
        real(info, version, size);
        return;
    }
    // The creation counts as one allocation. What libjpeg allocates inside it goes uncounted,
    // because the wrappers are installed only after it returns.
    if (CountFails()) {
        // As libjpeg fails when its memory manager cannot be made: nothing to free.
        info->mem = nullptr;
        info->global_state = 0;
        FailLikeLibjpeg(reinterpret_cast<j_common_ptr>(info));
    }
    real(info, version, size);
    // Must follow the real creation, which is what makes the memory manager.
    CountThroughWrappers(*info->mem);
}

// The return address is taken in the operator itself. Taken in a helper, it would point into this
// executable, and Qt's allocations would count as well.
void* operator new(std::size_t size) { return AllocateOrThrow(size, __builtin_return_address(0)); }
void* operator new[](std::size_t size) { return AllocateOrThrow(size, __builtin_return_address(0)); }
// The nothrow forms are not failed: the window's queue (PostToWindow) takes one for
// each call and drops the call when it fails, and a dropped decoding's news leaves
// its picture waiting for an end that never comes. Until that queue keeps its news
// without allocating, failing it would only find that one fault again and again.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size, nullptr); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size, nullptr); }
void* operator new(std::size_t size, std::align_val_t alignment)
{
    return AllocateAlignedOrThrow(size, alignment, __builtin_return_address(0));
}
void* operator new[](std::size_t size, std::align_val_t alignment)
{
    return AllocateAlignedOrThrow(size, alignment, __builtin_return_address(0));
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return AllocateAligned(size, alignment, nullptr);
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return AllocateAligned(size, alignment, nullptr);
}

// Every form of new above gets its memory from malloc or posix_memalign, and free releases both,
// so size and alignment can be ignored in all the forms of delete.
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete(void* memory, std::align_val_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::align_val_t) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t, std::align_val_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t, std::align_val_t) noexcept { std::free(memory); }
void operator delete(void* memory, std::align_val_t, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, std::align_val_t, const std::nothrow_t&) noexcept { std::free(memory); }
