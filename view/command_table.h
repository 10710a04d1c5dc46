#pragma once
// Every command of the window and the full-screen view, with all its keys (the
// first is the one the context menu shows), its context-menu text where it has an
// entry, where its keys act, and which focused control keeps a key from it. The
// window, the full-screen view and the context menu read this table; no other
// place binds a key. What each command does is the window's (app/window_commands).
//
// The keys act wherever the focus is, with the exceptions the keepers below name:
// the focused slideshow button keeps Space (and Return, no command's key), the
// delay box always takes + and - as signs (typing one starts an edit; there = and
// Ctrl with them zoom), and a box that the user is editing keeps its editing keys.
// Up and Down are the delay box's own; the mouse's back and forward buttons are
// app/step_buttons', not keys.
#include <QKeyCombination>
#include <QKeySequence>
#include <QString>

#include <vector>

enum class Command {
    Open,
    Next,
    Previous,
    First,
    Last,
    Slideshow,
    StopSlideshow,  // only while it runs
    Exit,
    ZoomIn,  // about the middle of what shows
    ZoomOut,
    ActualSize,
    FitToWindow,
    FullScreen,
    LeaveFullScreen,
    TurnAsCamera,  // on and off
    ManagedColours,
    Information,  // the picture information panel, open and closed
    CopyPicture,
    CopyPath,
    MoveToTrash,
    PutBack,
};

// Where a command's keys act (bits).
enum class Where { Window = 1, FullScreen = 2, Both = Window | FullScreen };

// The focused controls of the window that keep a key from its command (bits).
namespace KeptBy {
inline constexpr unsigned None = 0;
inline constexpr unsigned SlideshowButton = 1;   // whenever it has the focus
inline constexpr unsigned DelaySign = 2;         // the delay box whenever it has the focus
inline constexpr unsigned EditedDelayBox = 4;    // the delay box while the user edits it
inline constexpr unsigned EditedCounterBox = 8;  // the counter box while the user edits it
inline constexpr unsigned EditedBoxes = EditedDelayBox | EditedCounterBox;
}  // namespace KeptBy

struct CommandKey {
    QKeyCombination key;  // without the keypad's modifier: the keypad's keys count too
    unsigned keptBy = KeptBy::None;
};

struct CommandEntry {
    Command command;
    const char* name;      // its shortcuts' object name; null for a command without keys
    Where where;
    const char* menuText;  // the context menu's entry; none where null
    std::vector<CommandKey> keys;
};

inline const CommandEntry kCommandTable[] = {
    {Command::Open, "OpenKey", Where::Both, nullptr, {{Qt::CTRL | Qt::Key_O}}},
    {Command::Next, "NextKey", Where::Both, nullptr,
     {{Qt::Key_Right, KeptBy::EditedBoxes},
      {Qt::Key_Space, KeptBy::EditedDelayBox | KeptBy::SlideshowButton},
      {Qt::Key_PageDown},
      {Qt::ALT | Qt::Key_Right}}},
    {Command::Previous, "PreviousKey", Where::Both, nullptr,
     {{Qt::Key_Left, KeptBy::EditedBoxes},
      {Qt::Key_Backspace, KeptBy::EditedDelayBox},
      {Qt::Key_PageUp},
      {Qt::ALT | Qt::Key_Left}}},
    {Command::First, "FirstKey", Where::Both, nullptr, {{Qt::Key_Home, KeptBy::EditedBoxes}, {Qt::ALT | Qt::Key_Home}}},
    {Command::Last, "LastKey", Where::Both, nullptr, {{Qt::Key_End, KeptBy::EditedBoxes}, {Qt::ALT | Qt::Key_End}}},
    {Command::Slideshow, "SlideshowKey", Where::Both, nullptr, {{Qt::Key_F5}}},
    // In full screen Escape leaves it instead.
    {Command::StopSlideshow, "StopSlideshowKey", Where::Window, nullptr, {{Qt::Key_Escape}}},
    {Command::Exit, "ExitKey", Where::Both, nullptr, {{Qt::CTRL | Qt::Key_Q}}},
    // "+" takes Shift on most keyboards, "=" shares its key.
    {Command::ZoomIn, "ZoomInKey", Where::Both, "Zoom in",
     {{Qt::Key_Plus, KeptBy::DelaySign},
      {Qt::SHIFT | Qt::Key_Plus, KeptBy::DelaySign},
      {Qt::Key_Equal},
      {Qt::CTRL | Qt::Key_Plus},
      {Qt::CTRL | Qt::SHIFT | Qt::Key_Plus},
      {Qt::CTRL | Qt::Key_Equal}}},
    {Command::ZoomOut, "ZoomOutKey", Where::Both, "Zoom out",
     {{Qt::Key_Minus, KeptBy::DelaySign}, {Qt::CTRL | Qt::Key_Minus}}},
    {Command::ActualSize, "ActualSizeKey", Where::Both, "Actual size", {{Qt::CTRL | Qt::Key_0}}},
    {Command::FitToWindow, "FitToWindowKey", Where::Both, "Fit to window", {{Qt::CTRL | Qt::Key_F}}},
    {Command::FullScreen, "FullScreenKey", Where::Window, "Full screen", {{Qt::Key_F11}}},
    {Command::LeaveFullScreen, "LeaveFullScreenKey", Where::FullScreen, nullptr,
     {{Qt::Key_F11}, {Qt::Key_Escape}}},
    {Command::TurnAsCamera, "TurnKey", Where::Both, "Turn as the camera did", {{Qt::CTRL | Qt::Key_R}}},
    {Command::ManagedColours, nullptr, Where::Both, "Colours as the picture's profile says", {}},
    {Command::Information, "InformationKey", Where::Both, "Picture information", {{Qt::CTRL | Qt::Key_I}}},
    {Command::CopyPicture, "CopyPictureKey", Where::Both, "Copy picture",
     {{Qt::CTRL | Qt::Key_C, KeptBy::EditedBoxes}}},
    {Command::CopyPath, "CopyPathKey", Where::Both, "Copy path", {{Qt::CTRL | Qt::SHIFT | Qt::Key_C}}},
    {Command::MoveToTrash, "TrashKey", Where::Both, "Move to trash", {{Qt::Key_Delete, KeptBy::EditedBoxes}}},
    {Command::PutBack, "PutBackKey", Where::Both, "Put back from trash",
     {{Qt::CTRL | Qt::Key_Z, KeptBy::EditedBoxes}}},
};

bool ActsIn(const CommandEntry& entry, Where place);
const CommandEntry& EntryOf(Command command);
// The key the context menu shows; empty for a command without keys.
QKeySequence ShownKey(Command command);
QString MenuText(Command command);
// The key of a command acting in `place` that `pressed` is (the keypad's modifier
// left aside); null when it is none.
const CommandKey* FindKey(Where place, QKeyCombination pressed);
