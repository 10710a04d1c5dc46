#include "browse/core/folder_listing.h"

#include "browse/core/browse_rules.h"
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

// x and y from byte `from` on, ASCII letters taken as capitals.
int compareCapitalsFrom(size_t from, std::string_view x, std::string_view y)
{
    for (size_t i = from; i < x.size() && i < y.size(); ++i) {
        const auto p = static_cast<unsigned char>(upperAscii(x[i]));
        const auto q = static_cast<unsigned char>(upperAscii(y[i]));
        if (p != q)
            return p < q ? -1 : 1;
    }
    return x.size() == y.size() ? 0 : x.size() < y.size() ? -1 : 1;
}

// The names found, kept in one flat buffer, each with its first 16 bytes as sort
// key (capital letters, big-endian): sorting a large folder then compares two
// integers for nearly every pair, and never allocates.
class FoundNames {
public:
    void Add(std::string_view name)
    {
        Entry entry{{0, 0}, static_cast<uint32_t>(names_.size()), static_cast<uint32_t>(name.size())};
        for (size_t i = 0; i < name.size() && i < 16; ++i)
            entry.head[i / 8] |= uint64_t{static_cast<unsigned char>(upperAscii(name[i]))} << (56 - 8 * (i % 8));
        names_.append(name);
        entries_.push_back(entry);
    }

    // Appends folder + name to list for each name, in name order.
    void AddInNameOrder(const std::string& folder, TStringList& list)
    {
        std::sort(entries_.begin(), entries_.end(), [this](const Entry& a, const Entry& b) {
            if (a.head[0] != b.head[0])
                return a.head[0] < b.head[0];
            if (a.head[1] != b.head[1])
                return a.head[1] < b.head[1];
            const std::string_view x = name(a), y = name(b);
            if (const int order = compareCapitalsFrom(16, x, y))
                return order < 0;
            return x < y;
        });
        list.Reserve(list.Count() + static_cast<int>(entries_.size()));
        for (const Entry& entry : entries_) {
            // One allocation per path: a large folder lists tens of thousands of them.
            std::string path;
            path.reserve(folder.size() + entry.size);
            path.append(folder).append(name(entry));
            list.Add(std::move(path));
        }
    }

private:
    struct Entry {
        uint64_t head[2];  // a name shorter than 16 bytes is padded with 0, which no name holds
        uint32_t offset;
        uint32_t size;
    };

    std::string_view name(const Entry& entry) const
    {
        return std::string_view(names_).substr(entry.offset, entry.size);
    }

    std::string names_;
    std::vector<Entry> entries_;
};

}  // namespace

bool IsListedPictureName(std::string_view name)
{
    if (name.empty() || name.front() == '.')
        return false;
    const size_t dot = name.rfind('.');
    return dot != std::string_view::npos && IsJpegExtension(name.substr(dot + 1));
}

bool ListedBefore(std::string_view a, std::string_view b)
{
    if (const int order = compareCapitalsFrom(0, a, b))
        return order < 0;
    return a < b;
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
    found.AddInNameOrder(folder, into);
}
