#pragma once
// Culling: the shown picture's file goes to the desktop's trash and the next
// picture shows (Delete); the last ones trashed come back, in reverse order
// (Ctrl+Z). Nothing is ever deleted outright.
#include "platform/files/trash.h"

#include <vector>

class TfrmMain;

class PictureTrash {
public:
    explicit PictureTrash(TfrmMain& window) : window_(window) {}

    // A file that cannot be trashed stays where it is, with a report (thrown).
    void TrashShownPicture();
    // Puts back the last picture trashed and shows it; nothing when none is left.
    void PutBackLast();

private:
    struct Trashed {
        TrashedFile file;
        int listedAt;  // its 0-based place in the list, -1 when it was not listed
    };
    void showAtPosition();

    TfrmMain& window_;
    std::vector<Trashed> trashed_;
};
