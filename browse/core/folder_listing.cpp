#include "browse/core/folder_listing.h"

#include "browse/core/picture_list.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

struct DirCloser {
    DIR* dir;
    ~DirCloser() { closedir(dir); }
};

char lowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

char upperAscii(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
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

// The names found, kept in two flat buffers (as found and with capital letters) so
// that sorting a large folder compares slices without allocating.
class FoundNames {
public:
    void Add(std::string_view name)
    {
        entries_.push_back({static_cast<uint32_t>(names_.size()), static_cast<uint32_t>(name.size())});
        names_.append(name);
        for (char c : name)
            keys_.push_back(upperAscii(c));
    }

    void SortByName()
    {
        std::sort(entries_.begin(), entries_.end(), [this](const Entry& a, const Entry& b) {
            if (const int order = slice(keys_, a).compare(slice(keys_, b)))
                return order < 0;
            return slice(names_, a) < slice(names_, b);
        });
    }

    template <class Visit>
    void ForEach(Visit visit) const
    {
        for (const Entry& entry : entries_)
            visit(slice(names_, entry));
    }

private:
    struct Entry {
        uint32_t offset;
        uint32_t size;
    };
    static std::string_view slice(const std::string& buffer, const Entry& entry)
    {
        return std::string_view(buffer).substr(entry.offset, entry.size);
    }

    std::string names_;
    std::string keys_;
    std::vector<Entry> entries_;
};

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
    FoundNames found;
    // readdir's null is the end or a failure: both end the listing quietly.
    while (const dirent* entry = readdir(dir)) {
        const std::string_view name(entry->d_name);
        if (IsListedPictureName(name) && isRegularFile(dir, entry))
            found.Add(name);
    }
    found.SortByName();
    found.ForEach([&](std::string_view name) {
        // One allocation per path: a large folder lists tens of thousands of them.
        std::string path;
        path.reserve(folder.size() + name.size());
        path.append(folder).append(name);
        into.Add(std::move(path));
    });
}
