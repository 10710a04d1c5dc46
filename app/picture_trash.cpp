/*
 * Moves the shown file to the trash and keeps a stack of what went there, each with its former
 * list place, so that putting back can restore both file and entry. Positions count from 1, with 0
 * for not listed, while list indexes count from 0. Both ways end by showing a picture, or an empty
 * window when trashing leaves none to show.
 */
#include "app/picture_trash.h"

#include "app/error_report.h"
#include "app/main_window.h"
#include "browse/core/browse_rules.h"
#include "browse/core/picture_list.h"
#include "browse/show_picture.h"
#include "platform/controls/t_edit.h"
#include "platform/controls/t_image.h"
#include "platform/controls/t_scroll_box.h"
#include "view/view_modes.h"

#include <algorithm>
#include <optional>

void PictureTrash::TrashShownPicture()
{
    const std::string path = window_.Image1->Picture().Path();
    if (path.empty())
        return;
    int32_t position = 0;
    FindPosition(*PictureFiles, path, position);
    // Runs before the list changes: when the move throws, list, position and stack stay as they
    // were.
    Trashed trashed{MoveToTrash(path), position - 1};
    trashed_.push_back(std::move(trashed));
    if (position > 0) {
        PictureFiles->Delete(position - 1);
        // The one that followed takes its place; after the last, the one before.
        if (PictureIndex > position)
            --PictureIndex;
    }
    showAtPosition();
}

void PictureTrash::PutBackLast()
{
    if (trashed_.empty())
        return;
    const Trashed last = trashed_.back();
    trashed_.pop_back();
    PutBack(last.file);
    int32_t position = 0;
    FindPosition(*PictureFiles, last.file.original, position);
    // An entry that is listed again by now is not inserted twice. Otherwise a place past the end
    // is cut back: listedAt 4 in a list of 2 inserts at 2, position 3.
    if (position == 0 && last.listedAt >= 0) {
        const int at = std::min(last.listedAt, PictureFiles->Count());
        PictureFiles->Insert(at, last.file.original);
        position = at + 1;
    }
    if (position > 0) {
        PictureIndex = position;
        ShowCurrentPicture(window_);
    } else {
        ShowPicture(window_, last.file.original);
        window_.SetCaption(SplitPath(last.file.original).fileName);
    }
}

// Shows the entry at the position, kept within the list; with the list empty, or
// when that entry cannot be shown, no picture: the trashed one must not stay.
void PictureTrash::showAtPosition()
{
    const int count = PictureFiles->Count();
    // Trashing the fifth of five leaves position 5 with four entries, so 4 is shown.
    PictureIndex = count > 0 ? std::clamp<int32_t>(PictureIndex, 1, count) : 0;
    std::optional<std::string> failure;
    if (count > 0 && !(failure = FailureOf([this] { ShowCurrentPicture(window_); })))
        return;
    window_.Image1->Picture().Clear();
    window_.Image1->update();
    const QSize box = window_.PictureShown(QSize(0, 0), 1);
    window_.ScrollBox1->SetWidth(box.width());
    window_.ScrollBox1->SetHeight(box.height());
    window_.Edit2->setText(QString::fromStdString(CounterText(PictureIndex, count)));
    window_.SetCaption("Orlavo");
    if (failure)
        ShowErrorReport(*failure);
}
