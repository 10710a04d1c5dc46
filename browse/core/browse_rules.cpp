/*
 * Works on paths and list positions alone, holding no state of its own. Positions are 1-based with
 * 0 for none: FindPosition yields one, the step guards and the slideshow wrap judge or move it,
 * and EntryAt turns it back into the list's 0-based index.
 */
#include "browse/core/browse_rules.h"

#include "browse/core/picture_list.h"

PathParts SplitPath(std::string_view path, std::string_view delimiters)
{
    const size_t at = path.find_last_of(delimiters);
    if (at == std::string_view::npos)
        return {std::string(), std::string(path)};
    return {std::string(path.substr(0, at + 1)), std::string(path.substr(at + 1))};
}

std::string PictureExtension(std::string_view path, std::string_view delimiters)
{
    std::string marks(delimiters);
    // With the dot among the delimiters, one backward search tells which comes last: "a.b/c" stops
    // at the slash and gives no extension.
    marks += '.';
    const size_t at = path.find_last_of(marks);
    if (at == std::string_view::npos || path[at] != '.')
        return {};
    return std::string(path.substr(at + 1));
}

bool IsJpegExtension(std::string_view extension)
{
    // Keeps the lowered copy below within its four bytes.
    if (extension.size() < 3 || extension.size() > 4)
        return false;
    char lower[4];
    for (size_t i = 0; i < extension.size(); ++i) {
        const char c = extension[i];
        lower[i] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    const std::string_view name(lower, extension.size());
    return name == "jpg" || name == "jpeg" || name == "jpe" || name == "jfif";
}

std::string CounterText(int32_t index, int count)
{
    return std::to_string(index) + " / " + std::to_string(count);
}

bool SameEntry(std::string_view a, std::string_view b)
{
    return a == b;
}

void FindPosition(const TStringList& list, std::string_view path, int32_t& index)
{
    const int count = list.Count();
    for (int i = 0; i < count; ++i)
        if (SameEntry(list.Strings(i), path))
            index = i + 1;
}

bool CanStepNext(int32_t index, int count)
{
    // Of 3 entries, position 2 may step (2 < 2 is false) and 3 may not; an empty list refuses 0,
    // since -1 < 0.
    return !(int64_t{count} - 1 < index);
}

bool CanStepPrevious(int32_t index)
{
    return !(index < 2);
}

int32_t NextSlideIndex(int32_t index, int count)
{
    // Position 5 of 5 wraps to 1; an empty list also gives 1, which EntryAt then rejects.
    if (index >= count)
        index = 0;
    return index + 1;
}

const std::string& EntryAt(const TStringList& list, int32_t index)
{
    // Wraps like the 32-bit position itself rather than overflowing at its lowest value.
    return list.Strings(static_cast<int32_t>(static_cast<uint32_t>(index) - 1u));
}
