/*
 * Centres by halving the spare space: 800 wide on 1920 starts at 560, and an oversized window at
 * 0.
 */
#include "app/placement.h"

#include <algorithm>

QPoint PlaceWindow(QSize desktop, QSize window)
{
    return {std::max(0, (desktop.width() - window.width()) / 2),
            std::max(0, (desktop.height() - window.height()) / 2)};
}

QRect PlaceClient(QSize desktop, QSize outer, QMargins frame)
{
    return QRect(PlaceWindow(desktop, outer), outer).marginsRemoved(frame);
}
