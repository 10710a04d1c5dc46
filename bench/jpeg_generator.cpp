/*
 * Builds synthetic photograph-like pictures and compresses them in memory with libjpeg.
 * MakePhotoJpeg sets up the compressor, then pulls one row at a time from PhotoRows, which adds
 * slow light waves, two grids of interpolated noise and per-pixel grain. One seeded generator
 * feeds both grids and then the grain, so rows must be asked for once each, from the top down, for
 * a recipe to give the same pixels every time. The seed comes from the width and height alone, so
 * two recipes differing just in quality compress the same picture.
 */
#include "jpeg_generator.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>  // jpeglib.h needs FILE
#include <cstdlib>
#include <numbers>

#include <jpeglib.h>

namespace {

// A small fast generator: the pictures need noise, not statistics.
class Noise {
public:
    // The state must not be zero: shifts and XORs would keep it zero for good. Setting the lowest
    // bit rules that out for any seed.
    explicit Noise(std::uint64_t seed) : state_(seed | 1) {}
    std::uint32_t Next()
    {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 7;
        state_ ^= state_ << 17;
        return static_cast<std::uint32_t>(state_ >> 16);
    }
    // Uniform in [-1, 1].
    float Signed() { return static_cast<float>(Next() & 0xFFFF) / 32767.5f - 1.0f; }

private:
    std::uint64_t state_;
};

// Random values on a square grid, interpolated: texture at the scale of the cell.
class ValueNoise {
public:
    // Two extra columns and rows leave a right and lower neighbour for the last pixel. With width
    // 6000 and cell 14 there are 430 columns; x = 5999 falls in column 428 and reads 429, the
    // last. columns_ must stay declared before values_, whose size uses it.
    ValueNoise(int width, int height, int cell, Noise& noise)
        : cell_(cell), columns_(width / cell + 2), values_(static_cast<std::size_t>(columns_) * (height / cell + 2))
    {
        for (float& value : values_)
            value = noise.Signed();
    }
    // Fills out[x] for every x of row y.
    void Row(int y, std::vector<float>& out) const
    {
        const int gy = y / cell_;
        const float fy = static_cast<float>(y % cell_) / cell_;
        const float* top = &values_[static_cast<std::size_t>(gy) * columns_];
        const float* bottom = top + columns_;
        for (int x = 0; x < static_cast<int>(out.size()); ++x) {
            const int gx = x / cell_;
            const float fx = static_cast<float>(x % cell_) / cell_;
            const float upper = top[gx] + (top[gx + 1] - top[gx]) * fx;
            const float lower = bottom[gx] + (bottom[gx + 1] - bottom[gx]) * fx;
            // Blends across first, then down. With cell 14, x = 20 lies 6/14 of the way from grid
            // column 1 to column 2.
            out[x] = upper + (lower - upper) * fy;
        }
    }

private:
    int cell_;
    int columns_;
    std::vector<float> values_;
};

// A few slow waves along one axis: the large shapes and the light of a scene.
std::vector<float> Waves(int length, float amplitude, float cycles, float phase)
{
    std::vector<float> wave(static_cast<std::size_t>(length));
    for (int i = 0; i < length; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(length);
        wave[i] = amplitude
            * (std::sin(2 * std::numbers::pi_v<float> * (cycles * t + phase))
               + 0.4f * std::sin(2 * std::numbers::pi_v<float> * (2.7f * cycles * t + 2 * phase)));
    }
    return wave;
}

unsigned char Clamp(float value)
{
    // Adding a half before the cast cuts off the fraction rounds to nearest: 117.6 becomes 118.
    return static_cast<unsigned char>(std::clamp(value + 0.5f, 0.0f, 255.0f));
}

class PhotoRows {
public:
    explicit PhotoRows(const GeneratedJpeg& recipe)
        : recipe_(recipe), noise_(0x9E3779B97F4A7C15ull ^ static_cast<std::uint64_t>(recipe.width) * 31 ^ recipe.height),
          coarse_(recipe.width, recipe.height, 14, noise_), fine_(recipe.width, recipe.height, 3, noise_),
          lightX_(Waves(recipe.width, 45, 1.3f, 0.1f)), lightY_(Waves(recipe.height, 35, 0.9f, 0.6f)),
          redX_(Waves(recipe.width, 25, 0.7f, 0.3f)), blueY_(Waves(recipe.height, 30, 1.1f, 0.8f)),
          maskX_(Waves(recipe.width, 1, 1.7f, 0.2f)), maskY_(Waves(recipe.height, 1, 1.2f, 0.4f)),
          coarseRow_(recipe.width), fineRow_(recipe.width),
          row_(static_cast<std::size_t>(recipe.width) * (recipe.grayscale ? 1 : 3))
    {
    }

    // The returned row is reused, so it holds only until the next call.
    unsigned char* Row(int y)
    {
        coarse_.Row(y, coarseRow_);
        fine_.Row(y, fineRow_);
        unsigned char* out = row_.data();
        for (int x = 0; x < recipe_.width; ++x) {
            // Textured ground where the mask is high, smooth sky elsewhere.
            const float mask = std::clamp(maskX_[x] * maskY_[y] + 0.3f, 0.0f, 1.0f);
            const float texture = mask * (50 * coarseRow_[x] + 40 * fineRow_[x]);
            const float light = 118 + lightX_[x] + lightY_[y] + texture;
            if (recipe_.grayscale) {
                *out++ = Clamp(light + 9 * noise_.Signed());
                continue;
            }
            *out++ = Clamp(light + redX_[x] + 0.3f * texture + 9 * noise_.Signed());
            *out++ = Clamp(light - 0.2f * redX_[x] + 9 * noise_.Signed());
            *out++ = Clamp(light + blueY_[y] - 0.5f * texture + 10 * noise_.Signed());
        }
        return row_.data();
    }

private:
    // The order of these members matters: noise_ must exist before the grids that draw from it
    // while being built.
    GeneratedJpeg recipe_;
    Noise noise_;
    ValueNoise coarse_, fine_;
    std::vector<float> lightX_, lightY_, redX_, blueY_, maskX_, maskY_;
    std::vector<float> coarseRow_, fineRow_;
    std::vector<unsigned char> row_;
};

}  // namespace

std::vector<unsigned char> MakePhotoJpeg(const GeneratedJpeg& recipe)
{
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);  // a compression error ends the benchmark
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(recipe.width);
    info.image_height = static_cast<JDIMENSION>(recipe.height);
    info.input_components = recipe.grayscale ? 1 : 3;
    info.in_color_space = recipe.grayscale ? JCS_GRAYSCALE : JCS_RGB;
    // The defaults depend on the input colour space, so it is set first; they also reset the
    // quality, so that comes after.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, recipe.quality, TRUE);
    info.optimize_coding = TRUE;  // as cameras' and editors' files usually are
    if (recipe.progressive)
        jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    PhotoRows rows(recipe);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = rows.Row(static_cast<int>(info.next_scanline));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // libjpeg sets buffer and size when compression finishes, and leaves the memory to the caller,
    // hence the copy and the free.
    std::vector<unsigned char> bytes(buffer, buffer + size);
    std::free(buffer);
    return bytes;
}
