// Applying the lookup table 64 pixels at a time with AVX-512, chosen at run time: the
// channels split by byte permutes, each level's node and fraction looked up a byte at a
// time, tetrahedra found 64 pixels a vector, one block ahead of the sums; then two
// pixels' corners read in two 32-byte loads and weighed by one multiply-add, the same
// integer sums as the scalar path but for fractions in 1/256ths; their levels computed
// eight pixels a vector by the encoding's half octaves' quadratics, not read one by one
// from its table.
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

// Interleaving two vectors' lanes in order, a's below b's, from lane `from` of each;
// `Spacing` lanes apart, the lanes between them 0 (left to a zeroing mask).
template <typename Lane, int Lanes, int Spacing = 2>
constexpr std::array<Lane, Lanes> Interleave(int from)
{
    std::array<Lane, Lanes> indices{};
    for (int lane = 0; lane < Lanes / Spacing; ++lane) {
        indices[lane * Spacing] = static_cast<Lane>(from + lane);
        indices[lane * Spacing + Spacing / 2] = static_cast<Lane>(Lanes + from + lane);
    }
    return indices;
}

// Two channels' bytes as 16-bit pairs, 32 pixels a vector.
constexpr std::array<std::uint8_t, 64> kBytePairs[2] = {Interleave<std::uint8_t, 64>(0),
                                                        Interleave<std::uint8_t, 64>(32)};
// Two weights' bytes as the 16-bit halves of a 32-bit lane, 16 pixels a vector.
constexpr std::array<std::uint8_t, 64> kWeightPairs[4] = {
    Interleave<std::uint8_t, 64, 4>(0), Interleave<std::uint8_t, 64, 4>(16), Interleave<std::uint8_t, 64, 4>(32),
    Interleave<std::uint8_t, 64, 4>(48)};
constexpr std::array<std::uint16_t, 32> kWordPairs[2] = {Interleave<std::uint16_t, 32>(0),
                                                         Interleave<std::uint16_t, 32>(16)};
constexpr std::array<std::uint32_t, 16> kDwordPairs[2] = {Interleave<std::uint32_t, 16>(0),
                                                          Interleave<std::uint32_t, 16>(8)};

// Where four pixels' sums lie in their vector (pixel 0 .. 3, channel 0 .. 3, the
// fourth never stored): the multiply-add leaves two pixels' pairs of corners by
// channel, red and green in one 128-bit lane, blue and the fourth in the next, and the
// pairs of two such vectors add up by 32-bit shuffles in their lanes, the first's
// pixels below.
constexpr int LaneOf(int pixel, int channel)
{
    return 4 * (2 * (pixel % 2) + channel / 2) + 2 * (pixel / 2) + channel % 2;
}

constexpr int ChannelOfLane(int lane)
{
    return lane / 4 % 2 * 2 + lane % 2;
}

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
            const int four = pixel / 4, word = four % 2 * 16 + LaneOf(pixel % 4, channel);
            indices[16 * channel + pixel] = static_cast<std::uint8_t>(64 * (four / 2) + 2 * word + 1);
        }
    return indices;
}

constexpr std::array<std::uint8_t, 64> kPack = Pack();

// Where the curves differ: each word's shift from its piece to its slot in
// lut.piecesByChannel, by its channel (the fourth's words as red's).
constexpr std::array<std::uint16_t, 32> SlotShifts()
{
    constexpr int kDarkestPiece = 2 * (127 - LevelPieces::kOctaves);
    std::array<std::uint16_t, 32> shifts{};
    for (int word = 0; word < 32; ++word)
        shifts[word] = static_cast<std::uint16_t>(RgbLut::kPieceSlots * (ChannelOfLane(word % 16) % 3) - kDarkestPiece);
    return shifts;
}

constexpr std::array<std::uint16_t, 32> kSlotShifts = SlotShifts();

// A block's tetrahedra, by pixel.
struct Tetrahedra {
    // Where its corners start in lut.tetrahedra, in 8 bytes.
    alignas(64) std::uint32_t corners[kBlock];
    // The weights of its four corners, 16 bits each.
    alignas(64) std::uint64_t weights[kBlock];
};

// One block's tetrahedra, as the scalar path chooses them (ties weigh nothing).
COLOUR_AVX512 inline void FindTetrahedra(const RgbLut& lut, const __m512i (&block)[3], Tetrahedra& found)
{
    __m512i nodes[3], fractions[3];
    for (int channel = 0; channel < 3; ++channel) {
        const __m512i levels = rgb_planes::Split(block, channel);
        const __mmask64 upper = _mm512_movepi8_mask(levels);
        nodes[channel] = rgb_planes::LookUp(lut.nodeBytes[RgbLut::kNode], levels, upper);
        fractions[channel] = rgb_planes::LookUp(lut.nodeBytes[RgbLut::kFraction], levels, upper);
    }
    const __m512i fr = fractions[0], fg = fractions[1], fb = fractions[2];
    const __m512i highRedGreen = _mm512_max_epu8(fr, fg), lowRedGreen = _mm512_min_epu8(fr, fg);
    const __m512i hi = _mm512_max_epu8(highRedGreen, fb), lo = _mm512_min_epu8(lowRedGreen, fb);
    const __m512i mid = _mm512_max_epu8(lowRedGreen, _mm512_min_epu8(highRedGreen, fb));
    // As in the scalar path: red leads when largest, then green; blue trails when
    // smallest, then green.
    const __mmask64 gOverR = _mm512_cmpgt_epu8_mask(fg, fr), bOverR = _mm512_cmpgt_epu8_mask(fb, fr);
    const __mmask64 bOverG = _mm512_cmpgt_epu8_mask(fb, fg);
    const __mmask64 redLeads = ~(gOverR | bOverR), blueTrails = ~(bOverG | bOverR);
    const __mmask64 blueLeads = ~redLeads & bOverG, greenLeads = ~redLeads & ~bOverG;
    // Trailing along the earlier of the other two axes: red where blue leads, else not blue.
    const __mmask64 earlierTrails = (blueLeads & gOverR) | (~blueLeads & ~blueTrails);
    constexpr int kTetrahedronUnits = sizeof(RgbLut::Tetrahedron) / 8;
    __m512i tetrahedron = _mm512_maskz_mov_epi8(greenLeads, _mm512_set1_epi8(2 * kTetrahedronUnits));
    tetrahedron = _mm512_mask_mov_epi8(tetrahedron, blueLeads, _mm512_set1_epi8(4 * kTetrahedronUnits));
    tetrahedron = _mm512_mask_add_epi8(tetrahedron, earlierTrails, tetrahedron, _mm512_set1_epi8(kTetrahedronUnits));

    // Where the corners start, in 8 bytes: node (r * kGrid + g) * kGrid + b's
    // tetrahedra, then this one among them, as (r * kGrid + g) * kNodeUnits + b *
    // kTetrahedraPerNode * kTetrahedronUnits + tetrahedron, by byte pairs'
    // multiply-adds, then word pairs'.
    constexpr int kNodeUnits = RgbLut::kGrid * RgbLut::kTetrahedraPerNode * kTetrahedronUnits;
    static_assert(RgbLut::kGrid < 128 && RgbLut::kTetrahedraPerNode * kTetrahedronUnits < 128 &&
                  kNodeUnits < (1 << 15));
    const __m512i redGreen = _mm512_set1_epi16(RgbLut::kGrid | 1 << 8);
    const __m512i blueTetrahedron = _mm512_set1_epi16(RgbLut::kTetrahedraPerNode * kTetrahedronUnits | 1 << 8);
    const __m512i byNode = _mm512_set1_epi32(kNodeUnits | 1 << 16);
    for (int half = 0; half < 2; ++half) {
        const __m512i order = rgb_planes::Load(kBytePairs[half].data());
        const __m512i first = _mm512_maddubs_epi16(_mm512_permutex2var_epi8(nodes[0], order, nodes[1]), redGreen);
        const __m512i second =
            _mm512_maddubs_epi16(_mm512_permutex2var_epi8(nodes[2], order, tetrahedron), blueTetrahedron);
        for (int quarter = 0; quarter < 2; ++quarter)
            _mm512_store_si512(&found.corners[half * 32 + quarter * 16],
                               _mm512_madd_epi16(_mm512_permutex2var_epi16(
                                                     first, rgb_planes::Load(kWordPairs[quarter].data()), second),
                                                 byNode));
    }

    // The weights 1 - hi, hi - mid, mid - lo and lo; the first as 255 - hi, one added
    // in 16 bits.
    const __m512i notHi = _mm512_xor_si512(hi, _mm512_set1_epi8(-1));
    const __m512i second = _mm512_sub_epi8(hi, mid), third = _mm512_sub_epi8(mid, lo);
    constexpr __mmask64 kLowBytes = 0x5555555555555555ull;
    for (int quarter = 0; quarter < 4; ++quarter) {
        const __m512i order = rgb_planes::Load(kWeightPairs[quarter].data());
        const __m512i firstTwo = _mm512_maskz_permutex2var_epi8(kLowBytes, notHi, order, second);
        const __m512i lastTwo = _mm512_maskz_permutex2var_epi8(kLowBytes, third, order, lo);
        for (int eighth = 0; eighth < 2; ++eighth)
            _mm512_store_si512(&found.weights[quarter * 16 + eighth * 8],
                               _mm512_add_epi64(_mm512_permutex2var_epi32(
                                                    firstTwo, rgb_planes::Load(kDwordPairs[eighth].data()), lastTwo),
                                                _mm512_set1_epi64(1)));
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

// A block's 192 bytes, `count` pixels of them: fewer than kBlock only for a row's last,
// zeros past its end.
template <bool kWhole>
COLOUR_AVX512 inline void FindTetrahedraAt(const RgbLut& lut, const std::uint8_t* p, std::size_t count,
                                           Tetrahedra& found)
{
    __m512i block[3];
    const auto bytes = static_cast<unsigned>(count * 3);
    for (unsigned third = 0; third < 3; ++third)
        block[third] = kWhole ? rgb_planes::Load(p + third * 64)
                              : _mm512_maskz_loadu_epi8(_bzhi_u64(~0ull, bytes > third * 64 ? bytes - third * 64 : 0),
                                                        p + third * 64);
    FindTetrahedra(lut, block, found);
}

// A tetrahedron's corners, `at` 8 bytes into `tetrahedra`.
COLOUR_AVX512 inline __m256i Corners(const char* tetrahedra, std::uint32_t at)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(tetrahedra + std::size_t{at} * 8));
}

// One block's levels from its tetrahedra, `count` pixels of it.
template <bool kWhole, bool kOneCurve>
COLOUR_AVX512 inline void ApplyBlock(const RgbLut& lut, std::uint8_t* p, std::size_t count, const Tetrahedra& found)
{
    // A pair of pixels' corners, the first's in the low half, times their weights
    // gives their channels' sums in pairs of corners, and two pairs' shuffled add up
    // to four pixels' sums; the 8 bytes each load takes past its corners, the next
    // tetrahedron's, sum in the lanes of a fourth channel never stored. A partial
    // block's pixels past its end, up to the sixteen the levels take at once, come
    // from zeros: their tetrahedra are real ones, their levels never stored. The
    // offset is given back, no rounding added: the sums are scaled as floats.
    const char* tetrahedra = reinterpret_cast<const char*>(lut.tetrahedra.data());
    const __m512i start = _mm512_set1_epi32(RgbLut::kLinearOffset << RgbLut::kByteFractionBits);
    // A sum over the weights (1 << kByteFractionBits) of linear light << kLinearBits.
    const __m512 unit = _mm512_set1_ps(1.0f / (1 << (RgbLut::kByteFractionBits + RgbLut::kLinearBits)));
    const int pixels = static_cast<int>(count), sixteens = (pixels + 15) / 16;
    __m512i packs[kBlock / 16];
    for (int sixteen = 0; sixteen < sixteens; ++sixteen) {
        __m512 linear[4];
        for (int four = 0; four < 4; ++four) {
            __m512 pairs[2];
            for (int pair = 0; pair < 2; ++pair) {
                const int first = sixteen * 16 + four * 4 + pair * 2;
                const __m512i values =
                    _mm512_inserti64x4(_mm512_castsi256_si512(Corners(tetrahedra, found.corners[first])),
                                       Corners(tetrahedra, found.corners[first + 1]), 1);
                const __m512i weights =
                    _mm512_or_si512(_mm512_maskz_set1_epi64(0x0F, static_cast<long long>(found.weights[first])),
                                    _mm512_maskz_set1_epi64(0xF0, static_cast<long long>(found.weights[first + 1])));
                pairs[pair] = _mm512_castsi512_ps(_mm512_madd_epi16(values, weights));
            }
            const __m512i sums = _mm512_add_epi32(
                start, _mm512_add_epi32(_mm512_castps_si512(_mm512_shuffle_ps(pairs[0], pairs[1], 0x88)),
                                        _mm512_castps_si512(_mm512_shuffle_ps(pairs[0], pairs[1], 0xDD))));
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

// Each block's tetrahedra are found a block ahead of its sums: the sums' loads then
// do not wait on the stores just made (a quarter faster, measured).
template <bool kOneCurve>
COLOUR_AVX512 void ApplyBlocks(const RgbLut& lut, std::uint8_t* pixels, std::size_t count)
{
    const std::size_t blocks = count / kBlock, rest = count % kBlock;
    Tetrahedra found[2];
    if (blocks > 0)
        FindTetrahedraAt<true>(lut, pixels, kBlock, found[0]);
    for (std::size_t block = 0; block < blocks; ++block) {
        if (block + 1 < blocks)
            FindTetrahedraAt<true>(lut, pixels + (block + 1) * kBlock * 3, kBlock, found[(block + 1) % 2]);
        ApplyBlock<true, kOneCurve>(lut, pixels + block * kBlock * 3, kBlock, found[block % 2]);
    }
    if (rest > 0) {
        std::uint8_t* last = pixels + blocks * kBlock * 3;
        FindTetrahedraAt<false>(lut, last, rest, found[0]);
        ApplyBlock<false, kOneCurve>(lut, last, rest, found[0]);
    }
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
