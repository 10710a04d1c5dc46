/*
 * Makes a uniquely named folder and deletes it with its contents on destruction; a path left empty
 * by a failed creation tells IsValid and the destructor that there is none.
 */
#include "scratch_folder.h"

#include <cstdio>
#include <cstdlib>
#include <ftw.h>

namespace {

int RemoveOne(const char* path, const struct stat*, int, FTW*)
{
    return std::remove(path);
}

}  // namespace

ScratchFolder::ScratchFolder()
{
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/orlavo-bench-XXXXXX";
    if (mkdtemp(pattern.data()))
        path_ = pattern;
}

ScratchFolder::~ScratchFolder()
{
    if (!path_.empty())
        nftw(path_.c_str(), RemoveOne, 16, FTW_DEPTH | FTW_PHYS);
}

bool WriteBytes(const std::string& path, const std::vector<unsigned char>& bytes)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose runs even after a short write, and its result counts because buffered bytes may fail
    // only when flushed.
    return std::fclose(file) == 0 && written;
}
