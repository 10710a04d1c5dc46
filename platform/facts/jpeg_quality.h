#pragma once
// The quality a JPEG file was most likely saved at, judged from its quantisation
// tables: libjpeg's standard tables scaled by the IJG quality formula, 1..100, and
// the quality whose tables come closest. Files made with other tables (some
// cameras' own) get the nearest such quality all the same: an estimate.
#include <array>
#include <cstdint>
#include <optional>

// 64 values in natural (row by row) order, as libjpeg keeps them.
using QuantTable = std::array<std::uint16_t, 64>;

// `chroma` is the table of the colour components, none for a grayscale picture.
int EstimateJpegQuality(const QuantTable& luma, const std::optional<QuantTable>& chroma);
