#pragma once
// Smooth scaling by area averaging: every output pixel is the exact mean of the
// source area it covers (integer sums, one rounding at the end). The source is
// read one row at a time, top down, so it never has to be whole in memory, rows
// that repeat are summed once, and the work can stop between rows.
#include <QImage>
#include <QList>
#include <QSize>

#include <atomic>
#include <cstdint>
#include <functional>

struct RowSource {
    QSize size;
    // Rows of 3 bytes a pixel (R, G, B), or of 1 byte a pixel indexing colors.
    bool indexed = false;
    QList<QRgb> colors;
    // Rows [repeatFrom, height) repeat rows [repeatFrom - period, repeatFrom);
    // none when period is 0. row is asked only for rows above repeatFrom.
    int repeatFrom = 0;
    int period = 0;
    std::function<const uchar*(int y)> row;
};

// The memory AreaScaled takes for a target of that size (its result included).
std::uint64_t AreaScalingMemory(const RowSource& source, QSize target);

// The source at exactly target's size, Format_RGB32. Null when stopped (checked
// between rows) or when the memory cannot be had.
QImage AreaScaled(const RowSource& source, QSize target, const std::atomic<bool>* stop = nullptr);
