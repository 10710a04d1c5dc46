#include "platform/decoding/steady_rows.h"

#include <cstring>

namespace {

// The iMCU row being read at the warning, the next one (fancy upsampling reaches
// that far), two more (block smoothing of progressive scans looks two block rows
// away, and a block row of subsampled chroma is an iMCU row) and spares.
constexpr int kSettlingImcuRows = 6;

}  // namespace

SteadyRowsWatch::SteadyRowsWatch(const jpeg_decompress_struct& info, const EndOfDataPoint& point)
{
    if (!point.seen || point.scan != 1 || point.componentsInScan != info.num_components || info.arith_code
        || info.quantize_colors)
        return;
    // Zero blocks everywhere: one iMCU row repeats (its rows may differ from each
    // other only through upsampling, which is the same in every such row).
    period_ = info.max_v_samp_factor * info.min_DCT_scaled_size;
    if (period_ <= 0)
        return;
    settledFrom_ = (static_cast<int>(point.iMcuRow) + kSettlingImcuRows) * period_;
    watching_ = true;
}

SteadyRows SteadyRowsWatch::Check(const unsigned char* bits, std::size_t bytesPerLine, std::size_t rowBytes, int rows)
{
    if (!watching_ || rows < settledFrom_ + 2 * period_)
        return {};
    watching_ = false;
    for (int row = settledFrom_ + period_; row < rows; ++row)
        if (std::memcmp(bits + row * bytesPerLine, bits + (row - period_) * bytesPerLine, rowBytes) != 0)
            return {};
    return {rows, period_};
}

void FillSteadyRows(unsigned char* bits, std::size_t bytesPerLine, std::size_t rowBytes, SteadyRows steady, int first,
                    int last)
{
    for (int row = first; row < last; ++row) {
        const int source = steady.from - steady.period + (row - steady.from) % steady.period;
        std::memcpy(bits + row * bytesPerLine, bits + source * bytesPerLine, rowBytes);
    }
}
