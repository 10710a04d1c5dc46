#pragma once
// Checks on what a view shows: the reference picture to compare with, how far two
// pictures differ, a solid colour after JPEG's losses, and the process's peak
// resident memory.
#include "tests/support/jpeg_fixtures.h"

#include <QImage>
#include <QRgb>

// The picture as plain libjpeg decodes it, Format_RGB888.
QImage ReferenceImage(const Bytes& jpeg);

// The largest difference of one colour channel between two pictures of one size,
// and the mean difference over all channels.
struct Difference {
    int largest = 0;
    double mean = 0;
};
Difference Compare(const QImage& a, const QImage& b);

// Near enough to a solid colour, after JPEG's losses: each channel within tolerance.
bool Near(QRgb got, QRgb want, int tolerance = 32);

// Peak resident memory since the last reset, from the kernel's account of this
// process: growth of it shows a bitmap made whole, whatever freed it later. -1
// when it cannot be read; ResetPeakMemory is false when it cannot be reset.
bool ResetPeakMemory();
qint64 PeakMemory();
