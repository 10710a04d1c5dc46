/*
 * Moves a zoom factor along one ascending table and turns factors into pixel sizes and text. The
 * table's ends are the smallest and largest zoom, and both searches in ZoomStepFrom rely on its
 * order. MostZoomWithin gives a cap of the kind ZoomStepFrom takes as `most`.
 */
#include "view/zoom_steps.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

constexpr std::array<double, 15> kSteps{1.0 / 8, 1.0 / 6, 1.0 / 4, 1.0 / 3, 1.0 / 2, 2.0 / 3, 1, 1.5,
                                        2,       3,       4,       6,       8,       12,      16};

// Factors closer than this are the same step (a fitted factor computed from sizes
// lands a hair beside a step).
constexpr double kSame = 1e-6;

int ZoomedSide(int side, double factor)
{
    const double zoomed = std::round(side * factor);
    // Clamped while still a double, because casting a value beyond int's range is undefined.
    return static_cast<int>(std::clamp(zoomed, 1.0, 2147483647.0));
}

}  // namespace

std::span<const double> ZoomSteps()
{
    return kSteps;
}

double SmallestZoom()
{
    return kSteps.front();
}

double LargestZoom()
{
    return kSteps.back();
}

double ZoomStepFrom(double factor, int steps, double most)
{
    // A factor below 1/8 can thus still step in to 1/8, however small `most` is.
    most = std::max(most, SmallestZoom());
    double next = factor;
    for (; steps > 0; --steps) {
        // From 0.6 the first step in is 2/3; the relative margin keeps a factor a hair under 1
        // from stepping merely to 1.
        const auto above = std::find_if(kSteps.begin(), kSteps.end(), [&](double s) { return s > next * (1 + kSame); });
        if (above == kSteps.end() || *above > most * (1 + kSame))
            break;
        next = *above;
    }
    for (; steps < 0; ++steps) {
        const auto below =
            std::find_if(kSteps.rbegin(), kSteps.rend(), [&](double s) { return s < next * (1 - kSame); });
        if (below == kSteps.rend())
            break;
        next = *below;
    }
    return next;
}

QSize ZoomedSize(QSize picture, double factor)
{
    if (picture.isEmpty())
        return QSize(0, 0);
    return QSize(ZoomedSide(picture.width(), factor), ZoomedSide(picture.height(), factor));
}

double MostZoomWithin(QSize picture, int limit)
{
    const int side = std::max(picture.width(), picture.height());
    if (side <= 0)
        return LargestZoom();
    return std::max(SmallestZoom(), double(limit) / side);
}

QString ZoomText(double factor)
{
    // Rounded to tenths of a percent: 1/6 gives 167 tenths, shown as 16.7.
    const double percent = std::round(factor * 1000) / 10;
    const bool whole = std::abs(percent - std::round(percent)) < 0.05;
    return (whole ? QString::number(qint64(std::round(percent))) : QString::number(percent, 'f', 1))
         + QStringLiteral(" %");
}
