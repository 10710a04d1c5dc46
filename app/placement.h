#pragma once
#include <QPoint>
#include <QSize>

// The window's top-left corner when first shown: centred on the whole desktop (all
// screens), each half rounded toward zero, never negative.
QPoint PlaceWindow(QSize desktop, QSize window);
