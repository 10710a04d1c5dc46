#pragma once
// Whether JPEG pictures decode to 8-bit output (236 colours from libjpeg's
// quantiser) instead of 24-bit RGB. 24-bit unless decided otherwise.
bool JpegOutputIs8Bit();
// The setting itself, for pictures loaded from now on.
void SetJpegOutputIs8Bit(bool eightBit);

// Called once at start-up: 8-bit output only on a primary screen of 8 bits or less.
void DecidePixelFormatFromScreen();
