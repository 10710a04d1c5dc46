/*
 * Keeps a floating panel of facts about the shown picture filled and in its corner. Opening,
 * closing and a new picture run follow, which rereads the facts if the load differs, then place,
 * which hides the panel or puts it at the top right of the room host picks. Resizes, moves and
 * view changes run place alone. open_ is set only once panel_ exists, so both use the panel
 * unchecked while it is true.
 */
#include "view/picture_information.h"

#include "platform/controls/form_client.h"
#include "platform/controls/t_image.h"
#include "platform/facts/fact_lines.h"
#include "platform/picture/jpeg_image.h"
#include "view/full_screen_view.h"
#include "view/information_panel.h"
#include "view/picture_context_menu.h"
#include "view/view_modes.h"

#include <QAction>
#include <QEvent>

#include <algorithm>
#include <new>
#include <span>

namespace {

// Between the panel and the edges of the room it sits in.
constexpr int kMargin = 8;

std::vector<FactLine> FactsOf(const TPicture& picture)
{
    const TJPEGImage* jpeg = picture.Jpeg();
    if (!jpeg)
        return {};
    const std::shared_ptr<const FileBytes>& bytes = jpeg->FileData();
    // Only a view into the picture's bytes, which it does not keep alive; no bytes give an empty
    // one.
    const std::span<const unsigned char> data =
        bytes ? std::span<const unsigned char>(bytes->data(), bytes->size()) : std::span<const unsigned char>();
    return DescribePicture(picture.Path(), ReadPictureFacts(data));
}

}  // namespace

PictureInformation::PictureInformation(ViewModes& views, const PictureWindow& window)
    : QObject(window.window), views_(views), window_(window)
{
    QAction* entry = views_.ContextMenu()->PictureInformation;
    connect(entry, &QAction::triggered, this, &PictureInformation::SetOpen);
    connect(&views_, &ViewModes::Changed, this, &PictureInformation::place);
    // The room's size, and the window's scrolling (the toolbar scrolls away with the canvas).
    window_.client->viewport()->installEventFilter(this);
    views_.FullScreenView()->installEventFilter(this);
    window_.workspace->parentWidget()->installEventFilter(this);
}

InformationPanel* PictureInformation::Panel()
{
    if (!panel_) {
        panel_ = new (std::nothrow) InformationPanel(host());
        if (!panel_)
            return nullptr;
        panel_->hide();
        connect(panel_, &InformationPanel::CloseClicked, this, [this] { SetOpen(false); });
    }
    return panel_;
}

void PictureInformation::SetOpen(bool open)
{
    open_ = open && Panel();  // out of memory, it stays closed
    // Unticks the entry again when no panel could be made; setChecked does not emit triggered, so
    // this never re-enters SetOpen.
    views_.ContextMenu()->PictureInformation->setChecked(open_);
    // Before place, which sizes the panel to its lines.
    follow();
    place();
}

void PictureInformation::PictureChanged()
{
    follow();
    place();
}

bool PictureInformation::eventFilter(QObject*, QEvent* event)
{
    if (event->type() == QEvent::Resize || event->type() == QEvent::Move)
        place();
    return false;
}

void PictureInformation::follow()
{
    const TPicture& picture = window_.image->Picture();
    // Opened at load 3, closed, and reopened at load 5, it reads only load 5; reopened still at 3,
    // it keeps its lines.
    if (!open_ || picture.Loads() == shownLoad_)
        return;
    try {
        panel_->SetLines(FactsOf(picture));
    } catch (const std::bad_alloc&) {
        panel_->SetLines({});  // out of memory: better nothing than half
    }
    // Set after a failure too, so the same load is not tried again.
    shownLoad_ = picture.Loads();
}

void PictureInformation::place()
{
    if (!open_) {
        if (panel_)
            panel_->hide();
        return;
    }
    QWidget* room = host();
    // setParent hides the panel; the show below brings it back.
    if (panel_->parentWidget() != room)
        panel_->setParent(room);
    // In the window, below the toolbar while it shows.
    const int top = views_.IsFullScreen() ? 0 : std::max(0, window_.workspace->mapTo(room, QPoint()).y());
    panel_->adjustSize();
    // A room 800 wide and a panel of 300 give x = 492; a room too narrow gives 0, keeping the left
    // edge in sight.
    panel_->move(std::max(0, room->width() - panel_->width() - kMargin), top + kMargin);
    panel_->show();
    panel_->raise();
}

QWidget* PictureInformation::host() const
{
    if (views_.IsFullScreen())
        return views_.FullScreenView();
    return window_.client->viewport();
}
