// Applying the matrix transform one pixel at a time: the path for any processor, the
// reference the AVX2 path must equal, and the tail of every row there. The clamps
// are written as the vector instructions compute them.
#include "platform/colour/rgb_matrix.h"
#include "platform/colour/rgb_processor.h"

#include <bit>

namespace {

std::uint8_t Encoded(const std::array<std::uint8_t, RgbMatrix::kEncodeEntries>& encode, float linear)
{
    const float dark = linear > RgbMatrix::kDarkest ? linear : RgbMatrix::kDarkest;
    const float kept = dark < 1.0f ? dark : 1.0f;
    return encode[(std::bit_cast<std::uint32_t>(kept) >> RgbMatrix::kIndexShift) - RgbMatrix::kIndexBias];
}

}  // namespace

void ApplyRgbMatrixScalar(const RgbMatrix& transform, std::uint8_t* pixels, std::size_t count)
{
    for (std::uint8_t* p = pixels; p != pixels + count * 3; p += 3) {
        const RgbMatrix::Share &r = transform.shares[0][p[0]], &g = transform.shares[1][p[1]],
                               &b = transform.shares[2][p[2]];
        for (int channel = 0; channel < 3; ++channel)
            p[channel] = Encoded(transform.encode[channel], r[channel] + g[channel] + b[channel]);
    }
}

void ApplyRgbMatrix(const RgbMatrix& transform, std::uint8_t* pixels, std::size_t count)
{
    if (transform.piecesFit && HasColourAvx512())
        ApplyRgbMatrixAvx512(transform, pixels, count);
    else if (HasColourAvx2())
        ApplyRgbMatrixAvx2(transform, pixels, count);
    else
        ApplyRgbMatrixScalar(transform, pixels, count);
}
