/*
 * Finds the smallest libjpeg scale that still covers the shown size, by trying the numerators
 * upwards from 1.
 */
#include "platform/decoding/jpeg_scale.h"

namespace {

int ScaledSide(int side, int numerator)
{
    const long long scaled = static_cast<long long>(side) * numerator;
    // Adding 7 before the division rounds up: a side of 1001 at 3/8 gives (3003 + 7) / 8 = 376.
    return static_cast<int>((scaled + kJpegScaleDenominator - 1) / kJpegScaleDenominator);
}

}  // namespace

QSize JpegScaledSize(QSize picture, int numerator)
{
    return {ScaledSide(picture.width(), numerator), ScaledSide(picture.height(), numerator)};
}

int JpegScaleNumerator(QSize picture, QSize shown)
{
    if (shown.isEmpty())
        return kJpegScaleDenominator;
    for (int numerator = 1; numerator < kJpegScaleDenominator; ++numerator) {
        const QSize decoded = JpegScaledSize(picture, numerator);
        if (decoded.width() >= shown.width() && decoded.height() >= shown.height())
            return numerator;
    }
    return kJpegScaleDenominator;
}
