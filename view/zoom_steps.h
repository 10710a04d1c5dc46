#pragma once
// The zoom factors the views step through, as a photographer expects them: from
// 1/8 up to 16 times, 100 % among them, each about 1.3 to 1.5 times the one
// before; the size a picture takes at a factor, and the factor as the user reads it.
// A factor is screen pixels per picture pixel.
#include <QSize>
#include <QString>

#include <span>

// 12.5, 16.7, 25, 33.3, 50, 66.7, 100, 150, 200, 300, 400, 600, 800, 1200, 1600 %.
std::span<const double> ZoomSteps();
double SmallestZoom();
double LargestZoom();

// The step `steps` steps in (> 0) or out (< 0) from `factor`, going no further
// than the steps' ends and `most`: `factor` itself when there is no step that way.
// A factor between two steps (a fitted picture's) goes first to the next step
// that way.
double ZoomStepFrom(double factor, int steps, double most);

// The picture's size at `factor`, rounded, no side below 1 (empty for an empty picture).
QSize ZoomedSize(QSize picture, double factor);

// The largest factor at which a picture of that size stays within `limit` pixels
// on each side (the widgets' limit); at least the smallest step.
double MostZoomWithin(QSize picture, int limit);

// "12.5 %", "100 %", "1600 %": one decimal where it is not a whole number.
QString ZoomText(double factor);
