/*
 * Chooses how a JPEG is decoded from its header and then writes that choice into libjpeg's
 * decompression object. DisplaySettings only reads the header; ApplyDecodeSettings changes the
 * object, so it belongs between reading the header and starting the decompression.
 */
#include "platform/decoding/decode_settings.h"

#include "platform/decoding/pixel_format.h"

namespace {
constexpr int kQuantizedColors = 236;
}

bool HasFourComponents(const jpeg_decompress_struct& info)
{
    return info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
}

DecodeSettings DisplaySettings(const jpeg_decompress_struct& header)
{
    const bool grayscale = header.jpeg_color_space == JCS_GRAYSCALE;
    const bool quantized = grayscale || (JpegOutputIs8Bit() && !HasFourComponents(header));
    DecodeSettings settings;
    settings.format = quantized ? QImage::Format_Indexed8 : QImage::Format_RGB888;
    return settings;
}

void ApplyDecodeSettings(j_decompress_ptr info, const DecodeSettings& settings)
{
    info->scale_num = static_cast<unsigned int>(settings.scaleNumerator);
    info->scale_denom = static_cast<unsigned int>(settings.scaleDenominator);
    info->do_block_smoothing = TRUE;
    // Only these three layouts fit the bitmap; libjpeg refuses other inputs.
    if (HasFourComponents(*info))
        info->out_color_space = JCS_CMYK;
    else if (info->jpeg_color_space != JCS_GRAYSCALE)
        info->out_color_space = JCS_RGB;
    if (settings.format == QImage::Format_Indexed8) {
        info->quantize_colors = TRUE;
        info->desired_number_of_colors = kQuantizedColors;
    }
    // Comes last because the result depends on the fields set above: the scale gives the output's
    // width and height, and quantising makes it one byte a pixel instead of three.
    jpeg_calc_output_dimensions(info);
}
