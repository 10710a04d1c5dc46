/*
 * Decodes one in-memory JPEG at full size into a buffer that the constructor allocates once and
 * each Decode reuses. libjpeg errors and an output larger than that buffer leave by the same
 * longjmp, which lands in Decode's setjmp branch, destroys the decompressor and returns false.
 */
#include "limit_decoder.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace {

constexpr int kQuantizedColors = 236;
constexpr JDIMENSION kRowsPerCall = 16;  // one iMCU row of 2x2-subsampled data

struct ErrorTrap {
    // Must stay the first member: libjpeg hands back a pointer to it, which LeaveDecode casts to
    // the whole ErrorTrap to reach jump.
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

void LeaveDecode(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<ErrorTrap*>(info->err)->jump, 1);
}

void IgnoreWarning(j_common_ptr, int) {}

}  // namespace

LimitDecoder::LimitDecoder(std::size_t capacity) : pixels_(capacity)  // zero-filled: touched
{
}

std::size_t LimitDecoder::RowBytes(int width, bool grayscale)
{
    // Rounds up to a multiple of 4: 5 RGB pixels take 15 bytes, and 15 + 3 with the low two bits
    // cleared is 16.
    return (static_cast<std::size_t>(width) * (grayscale ? 1 : 3) + 3) & ~std::size_t{3};
}

std::size_t LimitDecoder::OutputBytes(int width, int height, bool grayscale)
{
    return RowBytes(width, grayscale) * static_cast<std::size_t>(height);
}

bool LimitDecoder::Decode(const std::vector<unsigned char>& bytes, bool grayscale)
{
    jpeg_decompress_struct info;
    ErrorTrap trap;
    info.err = jpeg_std_error(&trap.manager);
    trap.manager.error_exit = &LeaveDecode;
    trap.manager.emit_message = &IgnoreWarning;
    jpeg_create_decompress(&info);
    if (setjmp(trap.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    info.scale_num = 1;
    info.scale_denom = 1;
    info.do_block_smoothing = TRUE;
    if (grayscale) {
        info.quantize_colors = TRUE;
        info.desired_number_of_colors = kQuantizedColors;
    } else {
        info.out_color_space = JCS_RGB;
    }
    jpeg_start_decompress(&info);
    const std::size_t stride = RowBytes(static_cast<int>(info.output_width), grayscale);
    if (stride * info.output_height > pixels_.size())
        LeaveDecode(reinterpret_cast<j_common_ptr>(&info));
    JSAMPROW rows[kRowsPerCall];
    while (info.output_scanline < info.output_height) {
        // The last call may have fewer rows left: 100 rows can go as six calls of 16 and one of 4.
        // The loop follows output_scanline because libjpeg may deliver fewer rows than asked.
        const JDIMENSION count = std::min(kRowsPerCall, info.output_height - info.output_scanline);
        for (JDIMENSION i = 0; i < count; ++i)
            rows[i] = pixels_.data() + (info.output_scanline + i) * stride;
        jpeg_read_scanlines(&info, rows, count);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}
