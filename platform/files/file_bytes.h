#pragma once
// Reading a picture file whole into memory.
#include <atomic>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>

// Which file, and which state of it, the bytes were read from: any rewrite, touch or
// replacement changes one of these.
struct FileIdentity {
    unsigned long long device = 0;
    unsigned long long inode = 0;
    long long size = 0;
    long long modifiedNanoseconds = 0;
    long long changedNanoseconds = 0;
    bool operator==(const FileIdentity&) const = default;
};

// The bytes of one file, owned; the buffer is never zero-filled before the read.
class FileBytes {
public:
    FileBytes() = default;
    FileBytes(std::unique_ptr<unsigned char[]> data, std::size_t size, FileIdentity identity = {})
        : data_(std::move(data)), size_(size), identity_(identity)
    {
    }
    FileBytes(FileBytes&& other) noexcept
        : data_(std::move(other.data_)), size_(other.size_), identity_(other.identity_)
    {
        other.size_ = 0;
    }
    FileBytes& operator=(FileBytes&& other) noexcept
    {
        data_ = std::move(other.data_);
        size_ = other.size_;
        identity_ = other.identity_;
        other.size_ = 0;
        return *this;
    }

    const unsigned char* data() const { return data_.get(); }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    // From fstat of the open file once it was read; zero for an empty file.
    const FileIdentity& Identity() const { return identity_; }

private:
    std::unique_ptr<unsigned char[]> data_;
    std::size_t size_ = 0;
    FileIdentity identity_;
};

// Reads the regular file at path, as large as it was when opened. Anything else
// (missing, a folder, a FIFO, a device) fails with EFOpenError
// "Cannot open file "<absolute path>". <system's reason>" without blocking; a file
// larger than the available memory fails with EOutOfMemory. With stop, the read
// ends between chunks once it is set (any thread), throwing ReadStopped.
struct ReadStopped {};
FileBytes ReadPictureFile(const std::string& path, const std::atomic<bool>* stop = nullptr);

// The identity of the regular, non-empty file at path as it is now; none for
// anything else. Equal to the Identity() of bytes read from it while unchanged.
std::optional<FileIdentity> PictureFileIdentity(const std::string& path);
