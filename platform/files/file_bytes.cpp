#include "platform/files/file_bytes.h"

#include "platform/files/available_memory.h"
#include "platform/failures.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Relative paths get the current folder in front; links are left unresolved.
std::string AbsolutePath(const std::string& path)
{
    if (!path.empty() && path.front() == '/')
        return path;
    char* folder = getcwd(nullptr, 0);
    if (!folder)
        return path;
    std::string absolute(folder);
    std::free(folder);
    if (absolute.back() != '/')
        absolute += '/';
    return absolute + path;
}

std::string TrimReason(std::string reason)
{
    while (!reason.empty() && std::string_view(" \t\r\n.").find(reason.back()) != std::string_view::npos)
        reason.pop_back();
    return reason;
}

[[noreturn]] void FailToOpen(const std::string& path, const std::string& reason)
{
    throw EFOpenError("Cannot open file \"" + AbsolutePath(path) + "\". " + TrimReason(reason));
}

[[noreturn]] void FailToOpen(const std::string& path, int error)
{
    FailToOpen(path, std::strerror(error));
}

// Only regular files are read: a FIFO or a device could block or never end.
void RequireRegularFile(const std::string& path, const struct stat& status)
{
    if (S_ISDIR(status.st_mode))
        FailToOpen(path, EISDIR);
    if (!S_ISREG(status.st_mode))
        FailToOpen(path, "Not a regular file");
}

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() { close(fd_); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

std::unique_ptr<unsigned char[]> AllocateBuffer(std::size_t size)
{
    if (!FitsInAvailableMemory(size))
        throw EOutOfMemory();
    try {
        return std::make_unique_for_overwrite<unsigned char[]>(size);
    } catch (const std::bad_alloc&) {
        throw EOutOfMemory();
    }
}

// Faulting in fresh memory 4 KiB at a time costs more than copying the file: let
// the kernel back the buffer's 2 MiB-aligned middle with huge pages before read()
// first touches it. Memory already in use (reused heap) is not affected.
void AllowHugePages(unsigned char* buffer, std::size_t size)
{
    constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
    const auto start = reinterpret_cast<std::uintptr_t>(buffer);
    const std::uintptr_t first = (start + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t last = (start + size) & ~(kHugePage - 1);
    if (first < last)
        madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

// Reads up to size bytes; fewer when the file shrank since fstat. A read asked to
// stop ends at the next chunk: a large file on slow media holds no thread long.
std::size_t ReadUpTo(const std::string& path, int fd, unsigned char* buffer, std::size_t size,
                     const std::atomic<bool>* stop)
{
    constexpr std::size_t kChunk = std::size_t{8} << 20;
    std::size_t done = 0;
    while (done < size) {
        if (stop && stop->load(std::memory_order_relaxed))
            throw ReadStopped();
        const ssize_t got = read(fd, buffer + done, std::min(size - done, kChunk));
        if (got == 0)
            break;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            FailToOpen(path, errno);
        }
        done += static_cast<std::size_t>(got);
    }
    return done;
}

long long Nanoseconds(const struct timespec& time)
{
    return static_cast<long long>(time.tv_sec) * 1000000000LL + time.tv_nsec;
}

FileIdentity IdentityOf(const struct stat& status)
{
    return {static_cast<unsigned long long>(status.st_dev), static_cast<unsigned long long>(status.st_ino),
            static_cast<long long>(status.st_size), Nanoseconds(status.st_mtim), Nanoseconds(status.st_ctim)};
}

// Taken after the read, so a write during it shows as a change.
FileIdentity IdentityOf(int fd)
{
    struct stat status;
    if (fstat(fd, &status) != 0)
        return {};
    return IdentityOf(status);
}

}  // namespace

FileBytes ReadPictureFile(const std::string& path, const std::atomic<bool>* stop)
{
    struct stat status;
    if (stat(path.c_str(), &status) != 0)
        FailToOpen(path, errno);
    RequireRegularFile(path, status);

    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        FailToOpen(path, errno);
    const Descriptor file(fd);
    // The path may have been replaced by something else since stat.
    if (fstat(fd, &status) != 0)
        FailToOpen(path, errno);
    RequireRegularFile(path, status);

    const std::size_t size = static_cast<std::size_t>(status.st_size);
    if (size == 0)
        return {};
    std::unique_ptr<unsigned char[]> buffer = AllocateBuffer(size);
    AllowHugePages(buffer.get(), size);
    const std::size_t length = ReadUpTo(path, fd, buffer.get(), size, stop);
    return FileBytes(std::move(buffer), length, IdentityOf(fd));
}

std::optional<FileIdentity> PictureFileIdentity(const std::string& path)
{
    struct stat status;
    if (stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode) || status.st_size == 0)
        return std::nullopt;
    return IdentityOf(status);
}
