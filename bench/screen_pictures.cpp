/*
 * Makes JPEG test pictures and judges from a grabbed frame whether one of them is displayed. The
 * writing half decodes one generated JPEG to RGB rows, derives the variants from those rows, and
 * decodes each file's final bytes again into a full-size corner and an eighth-size whole. The
 * judging half takes these as its reference: the corner is matched pixel by pixel for an
 * actual-size view, the eighth through block averages for a scaled one. Frames on both sides hold
 * 0x00RRGGBB pixels, so screen and reference compare directly.
 */
#include "screen_pictures.h"

#include "jpeg_generator.h"
#include "scratch_folder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>  // jpeglib.h needs FILE
#include <cstdlib>
#include <functional>

#include <jpeglib.h>

namespace {

// Used for the generated picture and for the re-encoded variants alike.
constexpr int kQuality = 90;
// Equal within this much a channel: the same decoder gives the same pixels.
constexpr int kPixelTolerance = 1;
// The textured part: rows and columns where neighbouring pixels differ this often.
constexpr double kTexturedShare = 0.2;
constexpr int kGridColumns = 16, kGridRows = 12;
// Mean difference (levels a channel) of the grid's averages for the same picture.
constexpr double kSameGridDistance = 12;
// Relative, not absolute: a 3:2 picture (1.5) is accepted between about 1.455 and 1.545.
constexpr double kProportionTolerance = 0.03;

using RowSource = std::function<const unsigned char*(int y)>;

// Asks `rows` for each scanline once, from the top down. The returned pointer must hold width * 3
// RGB bytes and stay valid until the next request, so a caller may reuse one buffer.
std::vector<unsigned char> Encode(int width, int height, bool progressive, const RowSource& rows)
{
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);  // a compression error ends the benchmark
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // With a null buffer and zero size libjpeg allocates the memory itself and enlarges it as
    // needed. Pointer and size are final after jpeg_finish_compress, and the caller has to free
    // the buffer.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // Must follow in_color_space, from which the defaults are derived, and precede the quality and
    // progression settings, which it would overwrite.
    jpeg_set_defaults(&info);  // 4:2:0
    jpeg_set_quality(&info, kQuality, TRUE);
    info.optimize_coding = TRUE;
    if (progressive)
        jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        // libjpeg's row type is not const, though compression just reads the row.
        JSAMPROW row = const_cast<JSAMPROW>(rows(static_cast<int>(info.next_scanline)));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::vector<unsigned char> bytes(buffer, buffer + size);
    std::free(buffer);
    return bytes;
}

// Decodes the first `rows` rows (all when 0) at scale 1/denominator as the viewer
// does (RGB, block smoothing on), keeping `columns` columns (all when 0).
Frame Decode(const std::vector<unsigned char>& bytes, int denominator, int rows, int columns)
{
    jpeg_decompress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    info.scale_num = 1;
    info.scale_denom = static_cast<unsigned int>(denominator);
    info.do_block_smoothing = TRUE;
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    Frame frame;
    // The scaled size is known once decompression has started.
    const int width = static_cast<int>(info.output_width);
    frame.width = columns > 0 ? std::min(columns, width) : width;
    frame.height = rows > 0 ? std::min(rows, static_cast<int>(info.output_height)) : static_cast<int>(info.output_height);
    frame.pixels.resize(static_cast<std::size_t>(frame.width) * frame.height);
    // A full output row even when fewer columns are kept, since libjpeg writes whole scanlines.
    std::vector<unsigned char> row(static_cast<std::size_t>(width) * 3);
    for (int y = 0; y < frame.height; ++y) {
        JSAMPROW out = row.data();
        jpeg_read_scanlines(&info, &out, 1);
        for (int x = 0; x < frame.width; ++x) {
            const unsigned char* p = &row[static_cast<std::size_t>(x) * 3];
            frame.pixels[static_cast<std::size_t>(y) * frame.width + x] =
                (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
        }
    }
    // Abort instead of finish: jpeg_finish_decompress raises an error when scanlines remain
    // unread, as they do when just the corner's rows were wanted.
    jpeg_abort_decompress(&info);
    jpeg_destroy_decompress(&info);
    return frame;
}

// Variant 0 as generated; 1 mirrored and inverted; 2 upside down, its channels
// turned round (red from green, green from blue, blue from red).
void WriteVariantRow(int variant, const unsigned char* source, int width, unsigned char* out)
{
    // Handles the changes within a row; turning variant 2 upside down is left to the caller, which
    // picks the source row. `out` must not overlap `source`, because mirroring reads from the
    // opposite end.
    for (int x = 0; x < width; ++x) {
        const unsigned char* from = source + 3 * static_cast<std::size_t>(variant == 1 ? width - 1 - x : x);
        unsigned char* to = out + 3 * static_cast<std::size_t>(x);
        for (int c = 0; c < 3; ++c) {
            if (variant == 1)
                to[c] = static_cast<unsigned char>(255 - from[c]);
            else if (variant == 2)
                to[c] = from[(c + 1) % 3];
            else
                to[c] = from[c];
        }
    }
}

// c is 0 for red, 1 for green, 2 for blue: for 0x102030, c = 1 shifts by 8 and gives 0x20.
int Channel(std::uint32_t pixel, int c)
{
    return static_cast<int>((pixel >> (16 - 8 * c)) & 0xFF);
}

// The maximum, not the sum, so a tolerance applies to each channel separately.
int LargestChannelDifference(std::uint32_t a, std::uint32_t b)
{
    int largest = 0;
    for (int c = 0; c < 3; ++c)
        largest = std::max(largest, std::abs(Channel(a, c) - Channel(b, c)));
    return largest;
}

// x and y are inclusive, x + width and y + height exclusive. The default, empty area means nothing
// was found.
struct Area {
    int x = 0, y = 0, width = 0, height = 0;
};

using Grid = std::array<double, kGridColumns * kGridRows * 3>;

// Averages each channel per block, which makes areas of different sizes comparable. The area must
// lie inside the frame, as At checks no bounds.
Grid GridOf(const Frame& frame, const Area& area)
{
    Grid grid{};
    for (int row = 0; row < kGridRows; ++row)
        for (int column = 0; column < kGridColumns; ++column) {
            // Multiplying before dividing makes the blocks tile the area without gaps or overlap.
            // For a width of 100, the blocks start at 0, 6, 12 and so on, and the last covers 93
            // to 99.
            const int left = area.x + column * area.width / kGridColumns;
            const int right = area.x + (column + 1) * area.width / kGridColumns;
            const int top = area.y + row * area.height / kGridRows;
            const int bottom = area.y + (row + 1) * area.height / kGridRows;
            std::array<double, 3> sum{};
            for (int y = top; y < bottom; ++y)
                for (int x = left; x < right; ++x)
                    for (int c = 0; c < 3; ++c)
                        sum[c] += Channel(frame.At(x, y), c);
            // At least 1, so a block without pixels averages 0 instead of dividing by zero.
            const double count = std::max(1, (right - left) * (bottom - top));
            for (int c = 0; c < 3; ++c)
                grid[static_cast<std::size_t>((row * kGridColumns + column) * 3 + c)] = sum[c] / count;
        }
    return grid;
}

// Mean absolute difference over the 16 * 12 * 3 = 576 averages, in channel levels: if each average
// is off by 5, the result is 5.
double Distance(const Grid& a, const Grid& b)
{
    double sum = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        sum += std::abs(a[i] - b[i]);
    return sum / static_cast<double>(a.size());
}

// The part of the frame a photograph covers: its noise makes neighbours differ,
// where flat backgrounds, frames and edges do not.
Area TexturedArea(const Frame& frame)
{
    // A row counts changes between horizontal neighbours, a column those between vertical ones.
    // The last row and column stay at 0, because their pixels would need a neighbour outside the
    // frame.
    std::vector<int> rowChanges(static_cast<std::size_t>(frame.height)), columnChanges(static_cast<std::size_t>(frame.width));
    for (int y = 0; y + 1 < frame.height; ++y)
        for (int x = 0; x + 1 < frame.width; ++x) {
            const std::uint32_t here = frame.At(x, y);
            rowChanges[static_cast<std::size_t>(y)] += here != frame.At(x + 1, y);
            columnChanges[static_cast<std::size_t>(x)] += here != frame.At(x, y + 1);
        }
    // Takes the outermost entries that reach the threshold and ignores what lies between, so a
    // smooth band inside the picture does not split it. Gives -1, -1 when none reaches it.
    const auto span = [](const std::vector<int>& changes, double least) {
        int first = -1, last = -1;
        for (int i = 0; i < static_cast<int>(changes.size()); ++i)
            if (changes[static_cast<std::size_t>(i)] >= least) {
                first = first < 0 ? i : first;
                last = i;
            }
        return std::pair{first, last};
    };
    // In a frame 1280 wide a row needs 256 changes. The floor of 16 takes over below 80 pixels.
    const auto [top, bottom] = span(rowChanges, std::max(16.0, kTexturedShare * frame.width));
    const auto [left, right] = span(columnChanges, std::max(16.0, kTexturedShare * frame.height));
    if (top < 0 || left < 0)
        return {};
    // first and last are both inclusive, hence the + 1.
    return {left, top, right - left + 1, bottom - top + 1};
}

}  // namespace

// Variants from 3 up would carry the same picture as variant 0, so a useful count is at most 3. On
// a failed write the files already written stay in the folder.
std::vector<ExpectedPicture> WritePictureVariants(const PictureKind& kind, const std::string& folder, int count,
                                                  int cornerWidth, int cornerHeight)
{
    // The generated picture decoded once, then each variant made from its rows.
    const std::vector<unsigned char> generated = MakePhotoJpeg({kind.width, kind.height, kind.progressive, false, kQuality});
    jpeg_decompress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, generated.data(), static_cast<unsigned long>(generated.size()));
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    // Row offsets rest on kind.width, so the generated JPEG must have exactly the kind's size.
    const std::size_t stride = static_cast<std::size_t>(kind.width) * 3;
    std::vector<unsigned char> source(stride * static_cast<std::size_t>(kind.height));
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = source.data() + stride * info.output_scanline;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);

    std::vector<ExpectedPicture> pictures;
    // One buffer serves all rows and variants, since Encode consumes a row before it asks for the
    // next.
    std::vector<unsigned char> row(stride);
    for (int variant = 0; variant < count; ++variant) {
        const std::vector<unsigned char> bytes =
            variant == 0 ? generated : Encode(kind.width, kind.height, kind.progressive, [&](int y) {
                const int from = variant == 2 ? kind.height - 1 - y : y;
                WriteVariantRow(variant, source.data() + stride * static_cast<std::size_t>(from), kind.width, row.data());
                return row.data();
            });
        char name[16];
        std::snprintf(name, sizeof name, "/%02d.jpg", variant);
        // Decoded from the bytes that go to disk, so the losses of re-encoding are part of the
        // expectation. Rows come before columns in the arguments; 0, 0 keeps everything, so
        // 6000x4000 becomes 750x500.
        ExpectedPicture picture{folder + name, kind.width, kind.height, Decode(bytes, 1, cornerHeight, cornerWidth),
                                Decode(bytes, 8, 0, 0)};
        if (!WriteBytes(picture.path, bytes))
            return {};
        pictures.push_back(std::move(picture));
    }
    return pictures;
}

// Tries offsets row by row; the first one whose probes match decides the result. The corner must
// be at least 8x8, as the probes reach index 7.
Recognition ShowsAtActualSize(const Frame& frame, const ExpectedPicture& picture)
{
    const Frame& corner = picture.corner;
    // Scroll bars and the window's edges may hide the corner's far side: compare
    // what lies this far inside the frame.
    constexpr int kSearch = 64, kHidden = 32;
    // Five pixels reject nearly every wrong offset cheaply before the full comparison.
    const std::array<std::pair<int, int>, 5> probes{{{0, 0}, {7, 0}, {0, 7}, {7, 7}, {3, 4}}};
    for (int dy = 0; dy < std::min(kSearch, frame.height - 8); ++dy)
        for (int dx = 0; dx < std::min(kSearch, frame.width - 8); ++dx) {
            bool candidate = true;
            for (const auto& [px, py] : probes)
                candidate = candidate
                    && LargestChannelDifference(frame.At(dx + px, dy + py), corner.At(px, py)) <= kPixelTolerance;
            if (!candidate)
                continue;
            // For a frame 800 wide and dx = 10, at most 758 columns are compared. In a small frame
            // this can drop to zero or below.
            const int width = std::min(corner.width, frame.width - dx - kHidden);
            const int height = std::min(corner.height, frame.height - dy - kHidden);
            long differing = 0;
            int largest = 0;
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x) {
                    const int difference = LargestChannelDifference(frame.At(dx + x, dy + y), corner.At(x, y));
                    largest = std::max(largest, difference);
                    differing += difference > kPixelTolerance;
                }
            char detail[160];
            std::snprintf(detail, sizeof detail, "corner at (%d,%d), %dx%d compared, %ld pixels differ (largest %d)",
                          dx, dy, width, height, differing, largest);
            // The size checks matter: with nothing compared, differing is 0 as well.
            if (differing == 0 && width > 0 && height > 0)
                return {true, detail};
            return {false, detail};
        }
    return {false, "the picture's corner is nowhere near the top left"};
}

Recognition ShowsWhole(const Frame& frame, const ExpectedPicture& picture, const std::vector<ExpectedPicture>& others)
{
    const Area area = TexturedArea(frame);
    // Also keeps every grid block non-empty and the division below away from zero.
    if (area.width < 16 || area.height < 16)
        return {false, "no picture-like area"};
    char detail[200];
    const double proportions = static_cast<double>(area.width) / area.height;
    const double expected = static_cast<double>(picture.width) / picture.height;
    if (std::abs(proportions / expected - 1) > kProportionTolerance) {
        std::snprintf(detail, sizeof detail, "textured area %dx%d at (%d,%d), not the picture's proportions",
                      area.width, area.height, area.x, area.y);
        return {false, detail};
    }
    const Grid shown = GridOf(frame, area);
    // Used for the others' eighths too, so they must be at least this large; variants of one kind
    // are equal in size.
    const Area whole{0, 0, picture.eighth.width, picture.eighth.height};
    const double distance = Distance(shown, GridOf(picture.eighth, whole));
    // Stays this large when there are no others, leaving the absolute limit to decide.
    double nearestOther = 1e9;
    for (const ExpectedPicture& other : others)
        if (other.path != picture.path)
            nearestOther = std::min(nearestOther, Distance(shown, GridOf(other.eighth, whole)));
    std::snprintf(detail, sizeof detail, "%dx%d at (%d,%d), grid distance %.1f (nearest other picture %.1f)",
                  area.width, area.height, area.x, area.y, distance, nearestOther);
    // The match must also be clear: with the nearest other at 9, a distance of 4 passes, but 5
    // fails although it is below 12.
    return {distance <= kSameGridDistance && distance < nearestOther / 2, detail};
}
