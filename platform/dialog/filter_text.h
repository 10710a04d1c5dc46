#pragma once
// The entries of a file dialog's filter text: "Text shown|patterns|Text shown|patterns|...",
// each patterns field a ";"-separated list such as "*.jpg;*.jpeg".
#include <string>
#include <vector>

struct FilterEntry {
    std::string text;                   // shown in the file-type list as it is
    std::vector<std::string> patterns;  // blanks around each pattern removed

    bool operator==(const FilterEntry&) const = default;
};

// Fields are read in pairs. As with the system dialogs that take such texts,
// the list ends at the first empty field, and a text without its patterns
// field is left out.
std::vector<FilterEntry> ParseFilter(const std::string& filter);
