#pragma once
// The program's own command line, read after Qt has taken its options out:
// picture files or one folder to open, the start options (--turn,
// --no-colour-profile, --fit, --zoom, --full-screen, --slideshow), --help,
// --version and "--".
// Arguments stay bytes: a file name need not be valid UTF-8.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct CommandLine {
    enum class Action { Run, Help, Version, Refuse };
    Action action = Action::Run;
    std::vector<std::string> paths;  // Run: the files or the folder to open, in the order given
    bool turn = false;                // Run: start with "Turn as the camera did" on
    bool plainColours = false;        // Run: start with "Colours as the picture's profile says" off
    // Run: the view to start in; of --fit and --zoom, the last given counts.
    bool fit = false;
    std::optional<double> zoom;       // screen pixels per picture pixel
    bool fullScreen = false;
    bool slideshow = false;           // Run: start the slideshow once a picture is open
    std::optional<int> slideDelay;    // seconds, for the delay box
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
