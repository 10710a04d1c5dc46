#pragma once
// The file list's detail columns: names, sizes and types shown whole from the
// dialog's first size on. Widths come from the dialog's font, so they grow with
// the desktop's font and resolution.
#include "platform/dialog/filter_text.h"

#include <vector>

class QFileDialog;

// Sizes the size and type columns for the texts the folder model writes there
// (the types of the files the entries' patterns select, and folders), fits them
// to what each folder holds once it is read, and widens the dialog, when it
// first shows, until the names, sizes and types fit, as far as the screen allows.
void ShowFileColumnsWhole(QFileDialog& dialog, const std::vector<FilterEntry>& entries);
