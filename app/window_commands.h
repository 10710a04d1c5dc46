#pragma once
// What each command of the command table (view/command_table.h) does in the
// window, whichever window's key or entry asked for it.
enum class Command;
class TfrmMain;

void RunCommand(TfrmMain& window, Command command);
