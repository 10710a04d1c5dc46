/*
 * Generates JPEGs in memory, alters their bytes, and decodes them with libjpeg as a reference
 * result. MakeJpeg feeds the compressor one row at a time from PatternRow, which derives each
 * pixel from the recipe and the coordinates alone, so a test can compute the colour it expects.
 * The byte editors return an altered copy; WithMarkerInScanData finds its place through
 * ScanDataOffset. DecodeWithLibjpeg owns the decoder's state and runs StartTrapped, then
 * ReadRowsTrapped, which turn libjpeg's fatal errors into return codes.
 */
#include "tests/support/jpeg_fixtures.h"

#include <QFile>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include <jpeglib.h>

namespace {

bool IsCmyk(JpegColors colors)
{
    return colors == JpegColors::AdobeCmyk || colors == JpegColors::AdobeYcck
        || colors == JpegColors::PlainCmyk;
}

int Gray(QRgb color)
{
    // The weights add up to 1000 and the 500 rounds to nearest: pure red gives (76245 + 500) /
    // 1000 = 76, white stays 255.
    return (qRed(color) * 299 + qGreen(color) * 587 + qBlue(color) * 114 + 500) / 1000;
}

// The ink values (C, M, Y, K) of the quadrant holding (x, y).
void QuadrantInks(int x, int y, int width, int height, unsigned char inks[4])
{
    // With an odd size the middle column or row goes to the right or bottom: at width 5, columns 0
    // and 1 are left, 2 to 4 right.
    const bool right = x >= width / 2;
    const bool bottom = y >= height / 2;
    std::fill(inks, inks + 4, 0);
    if (!bottom)
        inks[right ? 1 : 0] = 255;
    else if (!right)
        inks[2] = 255;
    else
        inks[3] = 128;
}

std::vector<unsigned char> PatternRow(const JpegRecipe& recipe, int y)
{
    const int components = recipe.colors == JpegColors::Grayscale ? 1 : IsCmyk(recipe.colors) ? 4 : 3;
    std::vector<unsigned char> row(static_cast<std::size_t>(recipe.width) * components);
    for (int x = 0; x < recipe.width; ++x) {
        unsigned char* pixel = row.data() + static_cast<std::size_t>(x) * components;
        if (IsCmyk(recipe.colors)) {
            QuadrantInks(x, y, recipe.width, recipe.height, pixel);
            // Cyan (255, 0, 0, 0) becomes (0, 255, 255, 255), and the half black's 128 becomes
            // 127.
            if (recipe.colors != JpegColors::PlainCmyk)
                for (int i = 0; i < 4; ++i)
                    pixel[i] = static_cast<unsigned char>(255 - pixel[i]);
            continue;
        }
        const QRgb color = recipe.colors == JpegColors::Solid ? recipe.solid
            : recipe.colors == JpegColors::RgbQuadrants      ? QuadrantColor(x, y, recipe.width, recipe.height)
                                                             : PatternColor(x, y, recipe.width, recipe.height);
        if (components == 1) {
            pixel[0] = static_cast<unsigned char>(Gray(color));
        } else {
            pixel[0] = static_cast<unsigned char>(qRed(color));
            pixel[1] = static_cast<unsigned char>(qGreen(color));
            pixel[2] = static_cast<unsigned char>(qBlue(color));
        }
    }
    return row;
}

// A valid progression of exactly `count` scans for three components: one DC scan
// (successively refined to make up the remainder) and the AC coefficients of each
// component cut into equal bands.
std::vector<jpeg_scan_info> ScanScript(int count)
{
    // The count splits as 1 + refinements + 3 * bands: 6 scans are one DC scan, 2 refinements and
    // one AC band per component. A count under 4 leaves no band, and there are only 63 AC
    // coefficients to share out.
    const int refinements = (count - 1) % 3;
    const int bands = (count - 1) / 3;
    if (bands < 1 || bands > 63)
        throw std::invalid_argument("scan count out of range");
    std::vector<jpeg_scan_info> script;
    // The first DC scan leaves out the lowest `refinements` bits; each scan after it adds one bit,
    // down to bit 0.
    script.push_back({3, {0, 1, 2, 0}, 0, 0, 0, refinements});
    for (int a = refinements; a >= 1; --a)
        script.push_back({3, {0, 1, 2, 0}, 0, 0, a, a - 1});
    for (int component = 0; component < 3; ++component)
        for (int band = 0; band < bands; ++band)
            script.push_back({1, {component, 0, 0, 0}, 1 + band * 63 / bands, (band + 1) * 63 / bands, 0, 0});
    return script;
}

// `pub` must stay the first member: libjpeg knows only its address, and TrapErrorExit casts that
// back to the whole struct.
struct TrapError {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

void TrapErrorExit(j_common_ptr info)
{
    // libjpeg requires error_exit not to return. The jump goes to the setjmp made last, so each
    // trapped function sets its own before calling libjpeg.
    std::longjmp(reinterpret_cast<TrapError*>(info->err)->jump, 1);
}

// Dropping warnings here means that damage libjpeg can recover from leaves the error code at 0.
void IgnoreMessage(j_common_ptr, int) {}
void IgnoreOutput(j_common_ptr) {}

struct PlainDecode {
    jpeg_decompress_struct info;
    TrapError error;
};

// The setjmp frames hold no C++ objects: the error leaves through longjmp.
int StartTrapped(PlainDecode* decode, bool quantize)
{
    if (setjmp(decode->error.jump))
        return decode->error.pub.msg_code;
    // Reading the header fills in the default decode settings, so ours go between it and
    // jpeg_start_decompress.
    jpeg_read_header(&decode->info, TRUE);
    decode->info.do_block_smoothing = TRUE;
    if (quantize) {
        decode->info.quantize_colors = TRUE;
        decode->info.desired_number_of_colors = 236;
    }
    jpeg_start_decompress(&decode->info);
    return 0;
}

int ReadRowsTrapped(PlainDecode* decode, unsigned char* pixels, std::size_t rowBytes)
{
    if (setjmp(decode->error.jump))
        return decode->error.pub.msg_code;
    // output_scanline counts finished rows, so it gives both the next row's place in `pixels` and,
    // after an error, how many rows are good.
    while (decode->info.output_scanline < decode->info.output_height) {
        JSAMPROW row = pixels + decode->info.output_scanline * rowBytes;
        jpeg_read_scanlines(&decode->info, &row, 1);
    }
    jpeg_finish_decompress(&decode->info);
    return 0;
}

}  // namespace

QRgb PatternColor(int x, int y, int width, int height)
{
    // The guards avoid dividing by zero when a side is 1 pixel. Blue uses the low four bits of x ^
    // y: (5, 3) gives 6 * 16 = 96.
    const int red = width > 1 ? x * 255 / (width - 1) : 0;
    const int green = height > 1 ? y * 255 / (height - 1) : 0;
    const int blue = ((x ^ y) * 16) & 0xFF;
    return qRgb(red, green, blue);
}

QRgb QuadrantColor(int x, int y, int width, int height)
{
    static constexpr QRgb kColors[2][2] = {{qRgb(255, 0, 0), qRgb(0, 255, 0)}, {qRgb(0, 0, 255), qRgb(255, 255, 255)}};
    return kColors[y >= height / 2][x >= width / 2];
}

Bytes MakeJpeg(const JpegRecipe& recipe)
{
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    // Starting from null and 0 makes libjpeg allocate the output and grow it; the caller then has
    // to free it.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);

    info.image_width = static_cast<JDIMENSION>(recipe.width);
    info.image_height = static_cast<JDIMENSION>(recipe.height);
    switch (recipe.colors) {
    case JpegColors::Rgb:
    case JpegColors::RgbQuadrants:
    case JpegColors::Solid: info.input_components = 3; info.in_color_space = JCS_RGB; break;
    case JpegColors::Grayscale: info.input_components = 1; info.in_color_space = JCS_GRAYSCALE; break;
    default: info.input_components = 4; info.in_color_space = JCS_CMYK; break;
    }
    // The defaults depend on the input colour space set above and overwrite the other parameters,
    // so every override comes after this call.
    jpeg_set_defaults(&info);
    // This also resets the sampling factors and the Adobe marker flag, hence its place before both
    // are adjusted.
    if (recipe.colors == JpegColors::AdobeYcck)
        jpeg_set_colorspace(&info, JCS_YCCK);
    if (recipe.colors == JpegColors::PlainCmyk)
        info.write_Adobe_marker = FALSE;
    jpeg_set_quality(&info, recipe.quality, TRUE);
    info.restart_interval = static_cast<unsigned int>(recipe.restartInterval);
    // samplingAcross switches both factors on, so samplingDown has to be set with it: 2 and 1
    // halve the other components' resolution across only.
    if (recipe.samplingAcross > 0) {
        info.comp_info[0].h_samp_factor = recipe.samplingAcross;
        info.comp_info[0].v_samp_factor = recipe.samplingDown;
    }
    info.arith_code = recipe.arithmetic ? TRUE : FALSE;

    // info.scan_info points into this vector, so it has to outlive the compression.
    std::vector<jpeg_scan_info> script;
    if (recipe.progressive && recipe.scanCount > 0) {
        script = ScanScript(recipe.scanCount);
        info.scan_info = script.data();
        info.num_scans = static_cast<int>(script.size());
    } else if (recipe.progressive) {
        jpeg_simple_progression(&info);
    }

    // Extra markers can be written only after the start and before the first row; the ICC call
    // splits a long profile into several APP2 chunks.
    jpeg_start_compress(&info, TRUE);
    if (!recipe.app1.empty())
        jpeg_write_marker(&info, JPEG_APP0 + 1, recipe.app1.data(), static_cast<unsigned int>(recipe.app1.size()));
    if (!recipe.icc.empty())
        jpeg_write_icc_profile(&info, recipe.icc.data(), static_cast<unsigned int>(recipe.icc.size()));
    while (info.next_scanline < info.image_height) {
        std::vector<unsigned char> row = PatternRow(recipe, static_cast<int>(info.next_scanline));
        JSAMPROW rowPointer = row.data();
        jpeg_write_scanlines(&info, &rowPointer, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // The buffer's final address and size are known once compression has finished, and destroying
    // the compressor does not free it.
    Bytes result(buffer, buffer + size);
    std::free(buffer);
    return result;
}

Bytes BytesOf(std::string_view text)
{
    return Bytes(text.begin(), text.end());
}

Bytes Truncated(const Bytes& data, std::size_t size)
{
    return Bytes(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(std::min(size, data.size())));
}

// The frame header (baseline or progressive) declaring another size.
Bytes WithDeclaredSize(Bytes data, int width, int height)
{
    // From the FF byte, the marker, length and precision take up to offset 4, then come height and
    // width, high byte first: a height of 300 is written as 01 2C. Without a frame header the data
    // comes back unchanged.
    for (std::size_t at = 2; at + 8 < data.size(); ++at)
        if (data[at] == 0xFF && (data[at + 1] == 0xC0 || data[at + 1] == 0xC2)) {
            data[at + 5] = static_cast<unsigned char>(height >> 8);
            data[at + 6] = static_cast<unsigned char>(height);
            data[at + 7] = static_cast<unsigned char>(width >> 8);
            data[at + 8] = static_cast<unsigned char>(width);
            break;
        }
    return data;
}

std::size_t ScanDataOffset(const Bytes& data)
{
    std::size_t at = 2;
    while (at + 3 < data.size()) {
        if (data[at] != 0xFF)
            return 0;
        const unsigned char marker = data[at + 1];
        // A marker may be preceded by extra FF bytes as padding; step over them one at a time.
        if (marker == 0xFF) {
            ++at;
            continue;
        }
        const std::size_t length = (std::size_t{data[at + 2]} << 8) | data[at + 3];
        if (marker == 0xDA)
            return at + 2 + length;
        // The length counts its own two bytes but not the marker's: a segment at 2 of length 16
        // puts the next at 20.
        at += 2 + length;
    }
    return 0;
}

Bytes WithMarkerInScanData(const Bytes& data, double fraction, unsigned char marker)
{
    const std::size_t begin = ScanDataOffset(data);
    std::size_t end = begin;
    // Stuffed zeros and restart markers (D0 to D7) belong to the scan; the first other marker ends
    // it.
    while (end + 1 < data.size()
           && !(data[end] == 0xFF && data[end + 1] != 0x00 && (data[end + 1] < 0xD0 || data[end + 1] > 0xD7)))
        ++end;
    std::size_t at = begin + static_cast<std::size_t>(fraction * static_cast<double>(end - begin));
    // Inserting right after an FF would part it from its second byte, so move on past the pair.
    while (at > begin && data[at - 1] == 0xFF)
        ++at;
    Bytes result(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(at));
    result.push_back(0xFF);
    result.push_back(marker);
    result.insert(result.end(), data.begin() + static_cast<std::ptrdiff_t>(at), data.end());
    return result;
}

void WriteFileBytes(const std::string& path, const Bytes& data)
{
    QFile file(QFile::decodeName(path.c_str()));
    // A short write counts as a failure too, so a test never goes on with a partial file.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write(reinterpret_cast<const char*>(data.data()), static_cast<qint64>(data.size()))
               != static_cast<qint64>(data.size()))
        throw std::runtime_error("cannot write " + path);
}

Bytes ReadFileBytes(const std::string& path)
{
    QFile file(QFile::decodeName(path.c_str()));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path);
    const QByteArray bytes = file.readAll();
    return Bytes(bytes.begin(), bytes.end());
}

TempDir::TempDir()
{
    if (!dir_.isValid())
        throw std::runtime_error("cannot create a temporary folder");
}

std::string TempDir::Path() const
{
    // Encoded as WriteFileBytes and ReadFileBytes decode it, so the path survives the round trip.
    return QFile::encodeName(dir_.path()).toStdString();
}

std::string TempDir::FilePath(std::string_view name) const
{
    return Path() + "/" + std::string(name);
}

std::string TempDir::Write(std::string_view name, const Bytes& data) const
{
    const std::string path = FilePath(name);
    WriteFileBytes(path, data);
    return path;
}

ReferenceDecode DecodeWithLibjpeg(const Bytes& data, bool quantize)
{
    PlainDecode decode;
    // jpeg_std_error fills in all the handlers, so the replacements must follow it.
    decode.info.err = jpeg_std_error(&decode.error.pub);
    decode.error.pub.error_exit = TrapErrorExit;
    decode.error.pub.emit_message = IgnoreMessage;
    decode.error.pub.output_message = IgnoreOutput;
    jpeg_create_decompress(&decode.info);
    jpeg_mem_src(&decode.info, data.data(), static_cast<unsigned long>(data.size()));

    ReferenceDecode result;
    result.errorCode = StartTrapped(&decode, quantize);
    if (result.errorCode == 0) {
        result.width = static_cast<int>(decode.info.output_width);
        result.height = static_cast<int>(decode.info.output_height);
        result.components = decode.info.output_components;
        const std::size_t rowBytes = static_cast<std::size_t>(result.width) * result.components;
        result.pixels.resize(rowBytes * result.height);
        // Copied before the rows are read, because jpeg_finish_decompress releases the colour
        // map's memory. A gray picture's map has a single channel, repeated here for red, green
        // and blue.
        if (decode.info.quantize_colors) {
            const JSAMPARRAY map = decode.info.colormap;
            for (int i = 0; i < decode.info.actual_number_of_colors; ++i) {
                if (decode.info.out_color_components == 1)
                    result.colorMap.push_back(qRgb(map[0][i], map[0][i], map[0][i]));
                else
                    result.colorMap.push_back(qRgb(map[0][i], map[1][i], map[2][i]));
            }
        }
        result.errorCode = ReadRowsTrapped(&decode, result.pixels.data(), rowBytes);
        result.rowsRead = static_cast<int>(decode.info.output_scanline);
    }
    jpeg_destroy_decompress(&decode.info);
    return result;
}
