// Applying the lookup table 64 pixels at a time with AVX-512, chosen at run time: the
// channels split by byte permutes, the axes' offsets and fractions looked up a byte at
// a time, cells and tetrahedra found in 16-bit lanes, 32 pixels a vector; then each
// pixel's cell read in one load and weighed by one multiply-add, the weights of the
// four corners off its tetrahedron zero, the same integer sums as the scalar path;
// their levels computed eight pixels a vector by the encoding's half octaves'
// quadratics, not read one by one from its table.
#include "platform/colour/rgb_lut.h"
#include "platform/colour/rgb_processor.h"

#if defined(__x86_64__)

// GCC 12's AVX-512 intrinsics start from deliberately undefined vectors, which its
// own uninitialised-use checks then report.
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#endif
#include "platform/colour/level_pieces_avx512.h"
#include "platform/colour/rgb_planes_avx512.h"

#include <algorithm>

namespace {

using rgb_planes::kBlock;

// Widening bytes to 16 bits in pixel order: pixels `from` .. `from` + 31, each one's
// low byte from the first vector, its high byte from the second.
constexpr std::array<std::uint8_t, 64> Widen(int from)
{
    std::array<std::uint8_t, 64> indices{};
    for (int pixel = 0; pixel < 32; ++pixel) {
        indices[pixel * 2] = static_cast<std::uint8_t>(from + pixel);
        indices[pixel * 2 + 1] = static_cast<std::uint8_t>(64 + from + pixel);
    }
    return indices;
}

// Interleaving two vectors' lanes in order, a's below b's: `Lanes` of the 64 bytes,
// `from` .. `from` + Lanes / 2 - 1 of each.
template <typename Lane, int Lanes>
constexpr std::array<Lane, Lanes> Interleave(int from)
{
    std::array<Lane, Lanes> indices{};
    for (int lane = 0; lane < Lanes / 2; ++lane) {
        indices[lane * 2] = static_cast<Lane>(from + lane);
        indices[lane * 2 + 1] = static_cast<Lane>(Lanes + from + lane);
    }
    return indices;
}

constexpr std::array<std::uint8_t, 64> kWiden[2] = {Widen(0), Widen(32)};
constexpr std::array<std::uint16_t, 32> kInterleave16[2] = {Interleave<std::uint16_t, 32>(0),
                                                            Interleave<std::uint16_t, 32>(16)};
constexpr std::array<std::uint32_t, 16> kInterleave32[2] = {Interleave<std::uint32_t, 16>(0),
                                                            Interleave<std::uint32_t, 16>(8)};
constexpr std::array<std::uint64_t, 8> kInterleave64[2] = {Interleave<std::uint64_t, 8>(0),
                                                           Interleave<std::uint64_t, 8>(4)};

// Levels packed sixteen pixels a vector by channel (pixel i's channel c at byte
// 16c + i), as the block's bytes: `third` of the block's three vectors from packs
// `third` and `third` + 1 for a whole block; for one pack alone (`third` -1), its 48
// bytes in order.
constexpr std::array<std::uint8_t, 64> Join(int third)
{
    std::array<std::uint8_t, 64> indices{};
    for (int byte = 0; byte < (third < 0 ? 48 : 64); ++byte) {
        const int at = (third < 0 ? 0 : third * 64) + byte, pixel = at / 3;
        const int pack = third < 0 ? 0 : pixel / 16 - third;
        indices[byte] = static_cast<std::uint8_t>(pack * 64 + 16 * (at % 3) + pixel % 16);
    }
    return indices;
}

constexpr std::array<std::uint8_t, 64> kJoin[3] = {Join(0), Join(1), Join(2)};
constexpr std::array<std::uint8_t, 64> kCompact = Join(-1);

// Sixteen pixels' levels as a pack from the words of the levels of fours 0 and 1 and
// of fours 2 and 3: a level is its word's high byte.
constexpr std::array<std::uint8_t, 64> Pack()
{
    std::array<std::uint8_t, 64> indices{};
    for (int channel = 0; channel < 4; ++channel)
        for (int pixel = 0; pixel < 16; ++pixel) {
            const int four = pixel / 4, word = four % 2 * 16 + 4 * channel + pixel % 4;
            indices[16 * channel + pixel] = static_cast<std::uint8_t>(64 * (four / 2) + 2 * word + 1);
        }
    return indices;
}

constexpr std::array<std::uint8_t, 64> kPack = Pack();

// Where the curves differ: each word's shift from its piece to its slot in
// lut.piecesByChannel, by its channel (word w's is (w % 16) / 4, the zeros' words as
// red's).
constexpr std::array<std::uint16_t, 32> SlotShifts()
{
    constexpr int kDarkestPiece = 2 * (127 - LevelPieces::kOctaves);
    std::array<std::uint16_t, 32> shifts{};
    for (int word = 0; word < 32; ++word)
        shifts[word] = static_cast<std::uint16_t>(RgbLut::kPieceSlots * (word % 16 / 4 % 3) - kDarkestPiece);
    return shifts;
}

constexpr std::array<std::uint16_t, 32> kSlotShifts = SlotShifts();

// A block's cells and tetrahedra, by pixel.
struct Tetrahedra {
    // The cell's byte offset in lut.cells.
    alignas(64) std::uint32_t cells[kBlock];
    // The weights of its corners in the cell's order.
    alignas(64) std::uint16_t weights[kBlock][8];
};

// Eight vectors of 32 pixels' 16-bit values stored as eight in a row a pixel.
COLOUR_AVX512 inline void StoreEights(std::uint16_t (*to)[8], const __m512i (&values)[8])
{
    for (int half = 0; half < 2; ++half) {
        const __m512i order16 = rgb_planes::Load(kInterleave16[half].data());
        __m512i pairs[4];
        for (int pair = 0; pair < 4; ++pair)
            pairs[pair] = _mm512_permutex2var_epi16(values[pair * 2], order16, values[pair * 2 + 1]);
        for (int quarter = 0; quarter < 2; ++quarter) {
            const __m512i order32 = rgb_planes::Load(kInterleave32[quarter].data());
            const __m512i low = _mm512_permutex2var_epi32(pairs[0], order32, pairs[1]);
            const __m512i high = _mm512_permutex2var_epi32(pairs[2], order32, pairs[3]);
            for (int eighth = 0; eighth < 2; ++eighth)
                _mm512_store_si512(to[half * 16 + quarter * 8 + eighth * 4],
                                   _mm512_permutex2var_epi64(low, rgb_planes::Load(kInterleave64[eighth].data()), high));
        }
    }
}

// One block's tetrahedra, as the scalar path chooses them.
COLOUR_AVX512 inline void FindTetrahedra(const RgbLut& lut, const __m512i (&block)[3], Tetrahedra& found)
{
    // Per channel and 32 pixels, the offsets and the fractions.
    __m512i offsets[3][2], fractions[3][2];
    for (int channel = 0; channel < 3; ++channel) {
        const __m512i levels = rgb_planes::Split(block, channel);
        const __mmask64 upper = _mm512_movepi8_mask(levels);
        const auto& bytes = lut.axisBytes[channel];
        const __m512i offsetLow = rgb_planes::LookUp(bytes[RgbLut::kOffsetLow], levels, upper);
        const __m512i offsetHigh = rgb_planes::LookUp(bytes[RgbLut::kOffsetHigh], levels, upper);
        const __m512i fractionLow = rgb_planes::LookUp(bytes[RgbLut::kFractionLow], levels, upper);
        const __m512i fractionHigh = rgb_planes::LookUp(bytes[RgbLut::kFractionHigh], levels, upper);
        for (int half = 0; half < 2; ++half) {
            const __m512i widen = rgb_planes::Load(kWiden[half].data());
            offsets[channel][half] = _mm512_permutex2var_epi8(offsetLow, widen, offsetHigh);
            fractions[channel][half] = _mm512_permutex2var_epi8(fractionLow, widen, fractionHigh);
        }
    }
    const __m512i one = _mm512_set1_epi16(1 << RgbLut::kFractionBits);
    constexpr int kCellShift = 6;  // 64 bytes a cell
    static_assert(sizeof(RgbLut::Cell) == 1 << kCellShift);
    for (int half = 0; half < 2; ++half) {
        // The largest offset sums to less than 1 << 16.
        const __m512i base =
            _mm512_add_epi16(_mm512_add_epi16(offsets[0][half], offsets[1][half]), offsets[2][half]);
        const __m256i sixteens[2] = {_mm512_castsi512_si256(base), _mm512_extracti64x4_epi64(base, 1)};
        for (int sixteen = 0; sixteen < 2; ++sixteen)
            _mm512_store_si512(&found.cells[half * 32 + sixteen * 16],
                               _mm512_slli_epi32(_mm512_cvtepu16_epi32(sixteens[sixteen]), kCellShift));
        const __m512i fr = fractions[0][half], fg = fractions[1][half], fb = fractions[2][half];
        const __m512i hi = _mm512_max_epu16(_mm512_max_epu16(fr, fg), fb);
        const __m512i lo = _mm512_min_epu16(_mm512_min_epu16(fr, fg), fb);
        const __m512i mid = _mm512_sub_epi16(_mm512_add_epi16(fr, _mm512_add_epi16(fg, fb)), _mm512_add_epi16(hi, lo));
        // As in the scalar path: red leads when largest, then green; blue trails
        // when smallest, then green. The second corner is one step from the base, the
        // third one step short of the far corner.
        const __mmask32 gOverR = _mm512_cmpgt_epu16_mask(fg, fr), bOverR = _mm512_cmpgt_epu16_mask(fb, fr);
        const __mmask32 bOverG = _mm512_cmpgt_epu16_mask(fb, fg);
        const auto redLeads = static_cast<__mmask32>(~(gOverR | bOverR));
        const auto blueTrails = static_cast<__mmask32>(~(bOverG | bOverR));
        const __m512i second = _mm512_sub_epi16(hi, mid), third = _mm512_sub_epi16(mid, lo);
        const __m512i weights[8] = {
            _mm512_sub_epi16(one, hi),
            _mm512_maskz_mov_epi16(static_cast<__mmask32>(~redLeads & bOverG), second),         // blue
            _mm512_maskz_mov_epi16(static_cast<__mmask32>(~redLeads & ~bOverG), second),        // green
            _mm512_maskz_mov_epi16(static_cast<__mmask32>(~blueTrails & gOverR), third),        // green, blue
            _mm512_maskz_mov_epi16(redLeads, second),                                            // red
            _mm512_maskz_mov_epi16(static_cast<__mmask32>(~blueTrails & ~gOverR), third),       // red, blue
            _mm512_maskz_mov_epi16(blueTrails, third),                                           // red, green
            lo,
        };
        StoreEights(&found.weights[half * 32], weights);
    }
}

// 32 levels' coefficients by each channel's pieces, for a display whose curves
// differ: the slot among all three channels' pieces, in one of two pairs of vectors.
struct CurveByChannel {
    const RgbLut& lut;
    COLOUR_AVX512 __m512i operator()(int power, __m512i piece) const
    {
        const __m512i slot = _mm512_add_epi16(piece, rgb_planes::Load(kSlotShifts.data()));
        const std::int16_t* byChannel = lut.piecesByChannel[power].data();
        const __m512i low =
            _mm512_permutex2var_epi16(rgb_planes::Load(byChannel), slot, rgb_planes::Load(byChannel + 32));
        const __m512i high =
            _mm512_permutex2var_epi16(rgb_planes::Load(byChannel + 64), slot, rgb_planes::Load(byChannel + 96));
        return _mm512_mask_mov_epi16(low, _mm512_test_epi16_mask(slot, _mm512_set1_epi16(64)), high);
    }
};

// Eight pixels' levels, from two fours' linear light, by the display's curve or curves.
template <bool kOneCurve>
COLOUR_AVX512 inline __m512i LevelsOf(const RgbLut& lut, __m512 first, __m512 second)
{
    if (kOneCurve)
        return level_pieces::LevelsOf(lut.encodePieces[0], first, second);
    return level_pieces::LevelsBy(CurveByChannel{lut}, first, second);
}

// One block, `count` pixels of it: fewer than kBlock only for a row's last.
template <bool kWhole, bool kOneCurve>
COLOUR_AVX512 inline void ApplyBlock(const RgbLut& lut, std::uint8_t* p, std::size_t count)
{
    __m512i block[3];
    if (kWhole) {
        for (int third = 0; third < 3; ++third)
            block[third] = rgb_planes::Load(p + third * 64);
    } else {
        const auto bytes = static_cast<unsigned>(count * 3);
        for (unsigned third = 0; third < 3; ++third)
            block[third] = _mm512_maskz_loadu_epi8(_bzhi_u64(~0ull, bytes > third * 64 ? bytes - third * 64 : 0),
                                                   p + third * 64);
    }
    Tetrahedra found;
    FindTetrahedra(lut, block, found);

    // Each pixel's cell times its weights, repeated for each channel, gives its
    // channels' sums in pairs of corners; four pixels' add up to one vector of their
    // sums by channel (pixel j's channel c in lane 4c + j). A partial block's pixels
    // past its end, up to the sixteen the levels take at once, come from zeros: their
    // cells are real ones, their levels never stored. The offset is given back, no
    // rounding added: the sums are scaled as floats.
    const char* cells = reinterpret_cast<const char*>(lut.cells.data());
    const __m512i start = _mm512_set1_epi32(RgbLut::kLinearOffset << RgbLut::kFractionBits);
    // A sum over the weights (1 << kFractionBits) of linear light << kLinearBits.
    const __m512 unit = _mm512_set1_ps(1.0f / (1 << (RgbLut::kFractionBits + RgbLut::kLinearBits)));
    const int pixels = static_cast<int>(count), sixteens = (pixels + 15) / 16;
    __m512i packs[kBlock / 16];
    for (int sixteen = 0; sixteen < sixteens; ++sixteen) {
        __m512 linear[4];
        for (int four = 0; four < 4; ++four) {
            const int first = sixteen * 16 + four * 4;
            __m512i pairs[4];
            for (int pixel = 0; pixel < 4; ++pixel) {
                const __m512i weights = _mm512_broadcast_i32x4(
                    _mm_load_si128(reinterpret_cast<const __m128i*>(found.weights[first + pixel])));
                pairs[pixel] = _mm512_madd_epi16(_mm512_load_si512(cells + found.cells[first + pixel]), weights);
            }
            const __m512i halves01 = _mm512_add_epi32(_mm512_unpacklo_epi32(pairs[0], pairs[1]),
                                                      _mm512_unpackhi_epi32(pairs[0], pairs[1]));
            const __m512i halves23 = _mm512_add_epi32(_mm512_unpacklo_epi32(pairs[2], pairs[3]),
                                                      _mm512_unpackhi_epi32(pairs[2], pairs[3]));
            const __m512i sums = _mm512_add_epi32(
                start, _mm512_add_epi32(_mm512_unpacklo_epi64(halves01, halves23),
                                        _mm512_unpackhi_epi64(halves01, halves23)));
            linear[four] = _mm512_mul_ps(_mm512_cvtepi32_ps(sums), unit);
        }
        packs[sixteen] = _mm512_permutex2var_epi8(LevelsOf<kOneCurve>(lut, linear[0], linear[1]),
                                                  rgb_planes::Load(kPack.data()),
                                                  LevelsOf<kOneCurve>(lut, linear[2], linear[3]));
    }
    if (kWhole) {
        for (int third = 0; third < 3; ++third)
            _mm512_storeu_si512(p + third * 64, _mm512_permutex2var_epi8(
                                                    packs[third], rgb_planes::Load(kJoin[third].data()), packs[third + 1]));
        return;
    }
    for (int sixteen = 0; sixteen < sixteens; ++sixteen) {
        const int from = sixteen * 16, stored = std::min(16, pixels - from);
        _mm512_mask_storeu_epi8(p + from * 3, _bzhi_u64(~0ull, static_cast<unsigned>(stored * 3)),
                                _mm512_permutexvar_epi8(rgb_planes::Load(kCompact.data()), packs[sixteen]));
    }
}

}  // namespace

namespace {

template <bool kOneCurve>
COLOUR_AVX512 void ApplyBlocks(const RgbLut& lut, std::uint8_t* pixels, std::size_t count)
{
    const std::size_t whole = count / kBlock * kBlock;
    for (std::size_t done = 0; done < whole; done += kBlock)
        ApplyBlock<true, kOneCurve>(lut, pixels + done * 3, kBlock);
    if (count > whole)
        ApplyBlock<false, kOneCurve>(lut, pixels + whole * 3, count - whole);
}

}  // namespace

COLOUR_AVX512 void ApplyRgbLutAvx512(const RgbLut& lut, std::uint8_t* pixels, std::size_t count)
{
    if (lut.oneCurve)
        ApplyBlocks<true>(lut, pixels, count);
    else
        ApplyBlocks<false>(lut, pixels, count);
}

#else

void ApplyRgbLutAvx512(const RgbLut& lut, std::uint8_t* pixels, std::size_t count)
{
    ApplyRgbLutScalar(lut, pixels, count);
}

#endif
