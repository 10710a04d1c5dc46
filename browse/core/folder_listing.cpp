#include "browse/core/folder_listing.h"

#include "browse/core/picture_list.h"

#include <dirent.h>
#include <sys/stat.h>

namespace {

struct DirCloser {
    DIR* dir;
    ~DirCloser() { closedir(dir); }
};

char lowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// The directory entry's own type where the file system gives it; the file system
// is asked only for links and unknown types.
bool isRegularFile(DIR* dir, const dirent* entry)
{
    if (entry->d_type == DT_REG)
        return true;
    if (entry->d_type != DT_LNK && entry->d_type != DT_UNKNOWN)
        return false;
    struct stat st;
    return fstatat(dirfd(dir), entry->d_name, &st, 0) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

bool IsListedPictureName(std::string_view name)
{
    if (name.size() < 4 || name.front() == '.')
        return false;
    const std::string_view tail = name.substr(name.size() - 4);
    return tail[0] == '.' && lowerAscii(tail[1]) == 'j' && lowerAscii(tail[2]) == 'p' &&
           lowerAscii(tail[3]) == 'g';
}

void ListFolderPictures(const std::string& folder, TStringList& into)
{
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return;
    DirCloser closer{dir};
    // readdir's null is the end or a failure: both end the listing quietly.
    while (const dirent* entry = readdir(dir)) {
        const std::string_view name(entry->d_name);
        if (!IsListedPictureName(name) || !isRegularFile(dir, entry))
            continue;
        // One allocation per path: a large folder lists tens of thousands of them.
        std::string path;
        path.reserve(folder.size() + name.size());
        path.append(folder).append(name);
        into.Add(std::move(path));
    }
}
