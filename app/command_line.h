#pragma once
// The program's own command line, read after Qt has taken its options out:
// at most one picture file or folder to open, --help, --version and "--".
// Arguments stay bytes: a file name need not be valid UTF-8.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct CommandLine {
    enum class Action { Run, Help, Version, Refuse };
    Action action = Action::Run;
    std::optional<std::string> path;  // Run: the file or folder to open, if any
    std::string complaint;            // Refuse: what is wrong, for standard error
};

// arguments excludes the program name. --help and --version win over any
// mistake elsewhere on the line, so they answer whatever else was typed.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

std::string UsageText();
std::string VersionText();

// path made absolute against folder (the working folder), with "." segments and
// doubled slashes dropped. ".." is kept: through a symbolic link it means
// something else than cutting the previous segment.
std::string AbsolutePath(std::string_view path, std::string_view folder);
