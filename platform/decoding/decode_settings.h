#pragma once
// How a JPEG picture is decoded for display, and the bitmap format that follows.
#include "platform/decoding/colour_target.h"
#include "platform/decoding/picture_colours.h"

#include <QImage>

#include <cstdint>
#include <cstdio>  // jpeglib.h needs FILE
#include <memory>
#include <vector>

#include <jpeglib.h>

struct DecodeSettings {
    // Format_RGB888, or Format_Indexed8 for libjpeg's 236-colour quantisation.
    QImage::Format format = QImage::Format_RGB888;
    // libjpeg's output scaling, scaleNumerator/scaleDenominator of the picture's
    // size (libjpeg-turbo scales by M/8, M = 1..16).
    int scaleNumerator = 1;
    int scaleDenominator = 1;
    PictureColours colours;
    // Where its colours go; the window's choice when the decoding was asked for.
    ColourTarget target;
};

// Grayscale always goes through libjpeg's quantiser, colour when the screen wants
// 8 bits. Four-component pictures are turned into RGB by us, so they stay 24-bit.
// The picture's colours and the target are the caller's to fill in (see
// picture_colours.h and colour_target.h).
DecodeSettings DisplaySettings(const jpeg_decompress_struct& header);

// Applies the settings to a decompression whose header has been read, and has
// libjpeg work out the output's size.
void ApplyDecodeSettings(j_decompress_ptr info, const DecodeSettings& settings);

bool HasFourComponents(const jpeg_decompress_struct& info);
