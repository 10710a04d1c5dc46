#pragma once
// Photograph-like JPEGs for the benchmarks: smooth light and colour gradients,
// patches of mid-scale texture and fine sensor noise, so that the entropy decoding
// costs what it costs on a real photograph (a flat picture decodes far too fast).
#include <string>
#include <vector>

struct GeneratedJpeg {
    int width = 0;
    int height = 0;
    bool progressive = false;
    bool grayscale = false;
    int quality = 90;
};

std::vector<unsigned char> MakePhotoJpeg(const GeneratedJpeg& spec);

// Writes the bytes to path; false when the file cannot be written whole.
bool WriteBytes(const std::string& path, const std::vector<unsigned char>& bytes);

// A temporary folder under $TMPDIR (or /tmp), removed with its files.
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
