#pragma once
// What a JPEG picture says of its colours: its embedded ICC profile (APP2
// "ICC_PROFILE" chunks in sequence) or, without one, whether its EXIF names Adobe RGB.
#include "platform/decoding/decode_settings.h"

class JpegDecompressor;

// Before the header is read: keep the markers that may tell.
void KeepColourMarkers(j_decompress_ptr info);
// Once the header is read with those markers kept. A profile whose chunks do not
// add up, or larger than a profile may be, counts as none.
PictureColours ReadPictureColours(JpegDecompressor& decompressor);
