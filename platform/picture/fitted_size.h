#pragma once
// How a picture fits a box: the rule the views and the open dialog's preview share.
#include <QSize>

// The size a picture is drawn at inside a box: its own when it fits, otherwise
// the largest size with its proportions that fits (never below 1 x 1).
// Empty when the picture or the box is empty.
QSize FittedSize(const QSize& picture, const QSize& box);
