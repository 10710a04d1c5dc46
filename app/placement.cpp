#include "app/placement.h"

#include <algorithm>

QPoint PlaceWindow(QSize desktop, QSize window)
{
    return {std::max(0, (desktop.width() - window.width()) / 2),
            std::max(0, (desktop.height() - window.height()) / 2)};
}
