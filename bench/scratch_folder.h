#pragma once
// Temporary files for the benchmarks.
#include <string>
#include <vector>

// A temporary folder under $TMPDIR (or /tmp), removed with its contents.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    bool IsValid() const { return !path_.empty(); }
    // The full path of a file or subfolder name in the folder.
    std::string FilePath(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// Writes the bytes to path; false when the file cannot be written whole.
bool WriteBytes(const std::string& path, const std::vector<unsigned char>& bytes);
