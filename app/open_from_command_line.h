#pragma once
// Opening the file or folder named on the command line, in the shown window.
#include <string>

class TfrmMain;

// A picture file opens as if chosen in the open dialog; a folder opens its first
// listed picture. A relative path is taken from the working folder. Failures go
// to the error report, as the dialog's do.
void OpenFromCommandLine(TfrmMain& window, const std::string& path);
