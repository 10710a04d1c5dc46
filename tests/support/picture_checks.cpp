/*
 * Builds a reference image from a JPEG, measures how far two images differ, and follows this
 * process's peak memory through the kernel's /proc files.
 */
#include "tests/support/picture_checks.h"

#include <QFile>

#include <algorithm>
#include <cstdlib>
#include <cstring>

QImage ReferenceImage(const Bytes& jpeg)
{
    const ReferenceDecode decode = DecodeWithLibjpeg(jpeg, false);
    QImage image(decode.width, decode.height, QImage::Format_RGB888);
    // Copied row by row because QImage pads scan lines to four bytes: at width 5 a packed row has
    // 15 bytes, an image row 16.
    for (int y = 0; y < decode.height; ++y)
        std::memcpy(image.scanLine(y), &decode.pixels[std::size_t(y) * decode.width * 3], std::size_t(decode.width) * 3);
    return image;
}

Difference Compare(const QImage& a, const QImage& b)
{
    Difference difference;
    long long total = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            // b is read at a's coordinates, so both need the same size.
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            for (int d : {qRed(p) - qRed(q), qGreen(p) - qGreen(q), qBlue(p) - qBlue(q)}) {
                difference.largest = std::max(difference.largest, std::abs(d));
                total += std::abs(d);
            }
        }
    difference.mean = double(total) / (3.0 * a.width() * a.height());
    return difference;
}

bool Near(QRgb got, QRgb want, int tolerance)
{
    // The bound is exclusive: at 32, a channel may be 31 off.
    return qAbs(qRed(got) - qRed(want)) < tolerance && qAbs(qGreen(got) - qGreen(want)) < tolerance
        && qAbs(qBlue(got) - qBlue(want)) < tolerance;
}

bool ResetPeakMemory()
{
    // Writing 5 sets VmHWM back to the current resident size.
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

qint64 PeakMemory()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong() * 1024;
    return -1;
}
