// The toolkit-free browsing rules over arbitrary bytes: the path split with both
// delimiter sets, the extension rule, the listing's name rule, the counter text,
// and the position search, step guards, slideshow wrap and entry lookup on lists
// built from the input. Every promise is checked; a broken one traps.
#include "browse/core/browse_rules.h"
#include "browse/core/folder_listing.h"
#include "browse/core/picture_list.h"
#include "platform/failures.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr auto npos = std::string_view::npos;

void Require(bool promise)
{
    if (!promise)
        __builtin_trap();
}

char LowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

void CheckSplit(std::string_view path, std::string_view delimiters)
{
    const PathParts parts = SplitPath(path, delimiters);
    Require(parts.folder + parts.fileName == path);
    // The split point is the last delimiter: the folder part ends with it and the
    // file-name part holds none.
    Require(parts.fileName.find_first_of(delimiters) == npos);
    Require(parts.folder.empty() || delimiters.find(parts.folder.back()) != npos);

    // The extension comes from the file-name part alone: a dot in a folder never counts.
    const std::string extension = PictureExtension(path, delimiters);
    const std::size_t dot = parts.fileName.rfind('.');
    Require(extension == (dot == npos ? std::string() : parts.fileName.substr(dot + 1)));
}

void CheckListedName(std::string_view name)
{
    const std::size_t dot = name.rfind('.');
    std::string extension = dot == npos ? std::string() : std::string(name.substr(dot + 1));
    for (char& c : extension)
        c = LowerAscii(c);
    const bool jpeg = extension == "jpg" || extension == "jpeg" || extension == "jpe" || extension == "jfif";
    Require(IsListedPictureName(name) == (jpeg && name.front() != '.'));
}

// The text reads back as exactly the two numbers, in plain decimal.
void CheckCounter(std::int32_t index, int count)
{
    const std::string text = CounterText(index, count);
    Require(text != "0/0");
    const std::size_t separator = text.find(" / ");
    Require(separator != npos);
    std::int64_t readIndex = 0;
    std::int64_t readCount = 0;
    const char* const end = text.data() + text.size();
    const auto first = std::from_chars(text.data(), text.data() + separator, readIndex);
    const auto second = std::from_chars(text.data() + separator + 3, end, readCount);
    Require(first.ec == std::errc() && first.ptr == text.data() + separator && readIndex == index);
    Require(second.ec == std::errc() && second.ptr == end && readCount == count);
    Require(std::to_string(readIndex) + " / " + std::to_string(readCount) == text);
}

void CheckListRules(FuzzedDataProvider& input)
{
    std::vector<std::string> entries(input.ConsumeIntegralInRange<std::size_t>(0, 12));
    TStringList list;
    for (std::string& entry : entries) {
        entry = input.ConsumeRandomLengthString(24);
        list.Add(entry);
    }
    const int count = list.Count();
    Require(count == static_cast<int>(entries.size()));

    // The opened path: often one of the entries, so matches happen.
    const std::string path = !entries.empty() && input.ConsumeBool()
        ? entries[input.ConsumeIntegralInRange<std::size_t>(0, entries.size() - 1)]
        : input.ConsumeRandomLengthString(24);
    const std::int32_t before = input.ConsumeIntegral<std::int32_t>();
    std::int32_t index = before;
    FindPosition(list, path, index);
    const auto last = std::find(entries.rbegin(), entries.rend(), path);
    Require(index == (last == entries.rend() ? before : static_cast<std::int32_t>(entries.rend() - last)));

    const std::int32_t position = input.ConsumeIntegral<std::int32_t>();
    Require(CanStepNext(position, count) == (std::int64_t{position} + 1 <= count));
    Require(CanStepPrevious(position) == (position >= 2));
    if (count > 0 && position >= 0) {
        const std::int32_t next = NextSlideIndex(position, count);
        Require(next >= 1 && next <= count);
    }

    const bool inside = position >= 1 && position <= count;
    try {
        const std::string& entry = EntryAt(list, position);
        Require(inside && entry == entries[static_cast<std::size_t>(position - 1)]);
    } catch (const EStringListError& failure) {
        Require(!inside);
        const std::string& message = failure.message();
        Require(message.starts_with("List index out of bounds (") && message.ends_with(")"));
        if (position != INT32_MIN)
            Require(message == "List index out of bounds (" + std::to_string(position - 1) + ")");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    const std::string path = input.ConsumeRandomLengthString(256);
    CheckSplit(path, kLinuxPathDelimiters);
    CheckSplit(path, kWindowsPathDelimiters);
    CheckListedName(path);
    CheckListedName(SplitPath(path).fileName);
    const std::int32_t index = input.ConsumeIntegral<std::int32_t>();
    CheckCounter(index, input.ConsumeIntegral<int>());
    CheckListRules(input);
    return 0;
}
