#pragma once
// The command table's keys as shortcuts of one window: the main window or the
// full-screen view.
#include "view/command_table.h"

#include <functional>

class QWidget;

// Each command acting in `place` gets one shortcut in `owner`'s window, with all
// its keys, that hands the command to `run`.
void InstallCommandKeys(QWidget& owner, Where place, const std::function<void(Command)>& run);
