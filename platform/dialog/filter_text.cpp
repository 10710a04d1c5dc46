/*
 * Cuts a filter text at each "|" and reads the fields two at a time, a shown text and then its
 * patterns, which are cut again at ";" and trimmed.
 */
#include "platform/dialog/filter_text.h"

namespace {

std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::string::size_type start = 0;
    for (;;) {
        const std::string::size_type end = text.find(separator, start);
        // At the last field end is npos, and substr clamps the count to what is left; an empty
        // text therefore yields one empty field.
        parts.push_back(text.substr(start, end - start));
        if (end == std::string::npos)
            return parts;
        start = end + 1;
    }
}

std::string TrimBlanks(const std::string& text)
{
    const std::string::size_type first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

std::vector<FilterEntry> ParseFilter(const std::string& filter)
{
    const std::vector<std::string> fields = Split(filter, '|');
    std::vector<FilterEntry> entries;
    // "A|*.a|B" gives three fields: i = 0 makes an entry, i = 2 has no partner and ends the loop.
    for (std::size_t i = 0; i + 1 < fields.size(); i += 2) {
        if (fields[i].empty() || fields[i + 1].empty())
            break;
        FilterEntry entry{fields[i], {}};
        for (const std::string& pattern : Split(fields[i + 1], ';')) {
            std::string trimmed = TrimBlanks(pattern);
            if (!trimmed.empty())
                entry.patterns.push_back(std::move(trimmed));
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}
