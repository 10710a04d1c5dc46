#pragma once
// Pictures dropped on the window. What counts is decided while dragging, from
// the names alone: one local file whose name ends in a JPEG extension (.jpg,
// .jpeg, .jpe, .jfif), in any letter case. Anything else (several files, other names, web addresses, text)
// is refused by the drag cursor, so no error box ever answers a drag.
#include <optional>
#include <string>

class QMimeData;
class TfrmMain;

// The dropped picture's path as bytes, or nothing when the drop is refused.
std::optional<std::string> DroppedPicture(const QMimeData& data);

// The window takes picture drops, over its picture area and toolbar alike, and
// opens a dropped picture as if chosen in the open dialog.
void AcceptPictureDrops(TfrmMain& window);
