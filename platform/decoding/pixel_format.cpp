/*
 * Keeps one process-wide flag, false until set, and sets it from the primary screen's depth; no
 * screen counts as 24-bit.
 */
#include "platform/decoding/pixel_format.h"

#include <QGuiApplication>
#include <QScreen>

namespace {
bool eightBitOutput = false;
}

bool JpegOutputIs8Bit()
{
    return eightBitOutput;
}

void SetJpegOutputIs8Bit(bool eightBit)
{
    eightBitOutput = eightBit;
}

void DecidePixelFormatFromScreen()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    SetJpegOutputIs8Bit(screen && screen->depth() <= 8);
}
