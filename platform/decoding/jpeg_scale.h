#pragma once
// Scaled decoding: libjpeg-turbo decodes at M/8 of the full size (M = 1..16),
// much faster than in full when M is small.
#include <QSize>

constexpr int kJpegScaleDenominator = 8;

// The smallest M (1..8) whose decoded size, as libjpeg rounds it (up), is not below
// `shown` on either side: the picture is then only ever scaled down to be shown.
// 8 (full size) when `shown` is empty or not smaller than the picture.
int JpegScaleNumerator(QSize picture, QSize shown);

// libjpeg's output size at M/8.
QSize JpegScaledSize(QSize picture, int numerator);
