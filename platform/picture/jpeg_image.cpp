#include "platform/picture/jpeg_image.h"

#include "platform/picture/bitmap_memory.h"
#include "platform/failures.h"
#include "platform/picture/jpeg_decompressor.h"
#include "platform/picture/pixel_format.h"

#include <QPainter>

#include <algorithm>
#include <exception>

namespace {

int decodeCount = 0;

constexpr int kQuantizedColors = 236;
constexpr JDIMENSION kRowsPerRead = 4;  // covers libjpeg's largest row group

struct JpegHeader {
    int width = 0;
    int height = 0;
    bool grayscale = false;
    bool progressive = false;
    bool fourComponents = false;
};

bool HasFourComponents(const jpeg_decompress_struct& info)
{
    return info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
}

// Grayscale always goes through libjpeg's quantiser, colour when the screen wants
// 8 bits. Four-component pictures are turned into RGB here, so they stay 24-bit.
QImage::Format BitmapFormat(bool grayscale, bool fourComponents)
{
    const bool quantized = grayscale || (JpegOutputIs8Bit() && !fourComponents);
    return quantized ? QImage::Format_Indexed8 : QImage::Format_RGB888;
}

JpegHeader ReadHeader(const FileBytes& data)
{
    JpegDecompressor decompressor(data.data(), data.size());
    auto read = [](j_decompress_ptr info) { jpeg_read_header(info, TRUE); };
    decompressor.Run(read);
    const jpeg_decompress_struct& info = decompressor.Info();
    return {static_cast<int>(info.image_width), static_cast<int>(info.image_height),
            info.jpeg_color_space == JCS_GRAYSCALE, info.progressive_mode != FALSE, HasFourComponents(info)};
}

QList<QRgb> ColorTable(const jpeg_decompress_struct& info)
{
    QList<QRgb> table;
    table.reserve(info.actual_number_of_colors);
    const JSAMPARRAY map = info.colormap;
    for (int i = 0; i < info.actual_number_of_colors; ++i) {
        if (info.out_color_components == 1)
            table.push_back(qRgb(map[0][i], map[0][i], map[0][i]));
        else
            table.push_back(qRgb(map[0][i], map[1][i], map[2][i]));
    }
    return table;
}

// Adobe's programs store CMYK inverted (255 = no ink): there the values already are
// the light each ink lets through.
void CmykRowToRgb(const JSAMPLE* cmyk, uchar* rgb, JDIMENSION width, bool inverted)
{
    const auto light = [inverted](JSAMPLE ink) { return inverted ? int{ink} : 255 - ink; };
    for (JDIMENSION x = 0; x < width; ++x, cmyk += 4, rgb += 3) {
        const int blackLight = light(cmyk[3]);
        for (int i = 0; i < 3; ++i)
            rgb[i] = static_cast<uchar>((light(cmyk[i]) * blackLight + 127) / 255);
    }
}

struct RowTarget {
    uchar* bits;
    qsizetype bytesPerLine;
    bool cmyk;
};

// Decodes straight into the bitmap's scan lines; CMYK goes through one row of
// libjpeg's own memory (freed with the decompression object) and is converted.
// Runs under the error trap: plain values only.
void ReadRows(j_decompress_ptr info, const RowTarget& target)
{
    const JSAMPARRAY cmykRow = target.cmyk
        ? (*info->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(info), JPOOL_IMAGE, info->output_width * 4, 1)
        : nullptr;
    while (info->output_scanline < info->output_height) {
        uchar* line = target.bits + info->output_scanline * target.bytesPerLine;
        if (cmykRow) {
            if (jpeg_read_scanlines(info, cmykRow, 1) == 1)
                CmykRowToRgb(cmykRow[0], line, info->output_width, info->saw_Adobe_marker);
            continue;
        }
        JSAMPROW rows[kRowsPerRead];
        const JDIMENSION count = std::min(kRowsPerRead, info->output_height - info->output_scanline);
        for (JDIMENSION i = 0; i < count; ++i)
            rows[i] = line + i * target.bytesPerLine;
        jpeg_read_scanlines(info, rows, count);
    }
}

}  // namespace

int TJPEGImage::DecodeCount()
{
    return decodeCount;
}

void TJPEGImage::LoadFromFile(const std::string& path)
{
    FileBytes data = ReadPictureFile(path);
    JpegHeader header;
    if (!data.empty()) {
        header = ReadHeader(data);
        // Refused now, while the picture shown so far can stay.
        if (!BitmapFitsInMemory(header.width, header.height, BitmapFormat(header.grayscale, header.fourComponents)))
            throw EOutOfMemory();
    }
    data_ = std::move(data);
    width_ = header.width;
    height_ = header.height;
    grayscale_ = header.grayscale;
    progressive_ = header.progressive;
    fourComponents_ = header.fourComponents;
    decodeTried_ = false;
    bitmap_ = QImage();
}

void TJPEGImage::Draw(QPainter& painter, const QRect& visible)
{
    if (data_.empty())
        return;
    std::exception_ptr failure;
    if (!decodeTried_) {
        decodeTried_ = true;  // a failing decode is reported once, never retried
        try {
            Decode();
        } catch (...) {
            failure = std::current_exception();
        }
    }
    const QRect part = visible & bitmap_.rect();
    if (!part.isEmpty())
        painter.drawImage(part.topLeft(), bitmap_, part);
    if (failure)
        std::rethrow_exception(failure);
}

void TJPEGImage::Decode()
{
    ++decodeCount;
    JpegDecompressor decompressor(data_.data(), data_.size());
    const QImage::Format format = BitmapFormat(grayscale_, fourComponents_);
    const bool quantized = format == QImage::Format_Indexed8;
    auto prepare = [quantized](j_decompress_ptr info) {
        jpeg_read_header(info, TRUE);
        info->scale_num = 1;
        info->scale_denom = 1;
        info->do_block_smoothing = TRUE;
        // Only these three layouts fit the bitmap; libjpeg refuses other inputs.
        if (HasFourComponents(*info))
            info->out_color_space = JCS_CMYK;
        else if (info->jpeg_color_space != JCS_GRAYSCALE)
            info->out_color_space = JCS_RGB;
        if (quantized) {
            info->quantize_colors = TRUE;
            info->desired_number_of_colors = kQuantizedColors;
        }
        jpeg_calc_output_dimensions(info);
    };
    decompressor.Run(prepare);

    // Allocated before decoding, so the rows decoded before a failure are kept.
    const jpeg_decompress_struct& output = decompressor.Info();
    bitmap_ = AllocateBitmap(static_cast<int>(output.output_width), static_cast<int>(output.output_height), format);
    // libjpeg's colour map comes with the start; a failure before it must still
    // leave a bitmap Qt can draw (it crashes on indexed pixels without colours).
    if (quantized)
        bitmap_.setColorTable(QList<QRgb>(kQuantizedColors, qRgb(0, 0, 0)));
    auto start = [](j_decompress_ptr info) { jpeg_start_decompress(info); };
    decompressor.Run(start);
    if (quantized)
        bitmap_.setColorTable(ColorTable(output));

    const RowTarget target{bitmap_.bits(), bitmap_.bytesPerLine(), output.out_color_space == JCS_CMYK};
    auto decode = [&target](j_decompress_ptr info) {
        ReadRows(info, target);
        jpeg_finish_decompress(info);
    };
    decompressor.Run(decode);
}
