#pragma once
// Opening the file or folder named on the command line, in the shown window.
// Whatever happens, the list is left to browse with next and previous.
#include <string>
#include <vector>

class TfrmMain;
struct CommandLine;

// The views and the delay the command line asks for (--turn, --no-colour-profile,
// --fit, --zoom, --slideshow=SECONDS), set before anything is shown.
void ApplyCommandLineViews(TfrmMain& window, const CommandLine& line);
// What starts once the command line's pictures are open: full screen and the
// slideshow (which needs a picture to show).
void StartFromCommandLine(TfrmMain& window, const CommandLine& line);

// One picture file opens as if chosen in the open dialog; when it cannot be
// shown, its failure is reported and its folder is listed all the same, with the
// position on it. A folder shows its first listed picture that can be shown,
// passing quietly over those that cannot and over empty files. Several files become the list, in the
// order given, starting at the first that can be shown. Relative paths are taken
// from the working folder. paths is not empty.
void OpenFromCommandLine(TfrmMain& window, const std::vector<std::string>& paths);
