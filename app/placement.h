#pragma once
#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

// The window's top-left corner when first shown: centred on the whole desktop (all
// screens), each half rounded toward zero, never negative.
QPoint PlaceWindow(QSize desktop, QSize window);

// The client area of a window whose outer size, frame included, is outer, with
// the outer edges placed as PlaceWindow places them.
QRect PlaceClient(QSize desktop, QSize outer, QMargins frame);
