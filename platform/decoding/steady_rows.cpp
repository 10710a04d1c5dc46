#include "platform/decoding/steady_rows.h"

#include <cstring>
#include <numeric>

namespace {

// Longer periods are not worth proving: the decoding simply goes on.
constexpr int kLongestPeriod = 256;
// The iMCU row being read at the warning, the one after (fancy upsampling and
// block smoothing reach that far) and a spare.
constexpr int kSettlingImcuRows = 3;

}  // namespace

SteadyRowsWatch::SteadyRowsWatch(const jpeg_decompress_struct& info, const EndOfDataPoint& point)
{
    if (!point.seen || point.scan != 1 || point.componentsInScan != info.num_components || info.arith_code
        || info.quantize_colors)
        return;
    const int imcuHeight = info.max_v_samp_factor * info.min_DCT_scaled_size;
    int periodMcuRows = 1;
    if (point.restartInterval > 0) {
        // After each restart marker the decoder reads one MCU of zero bits from the
        // same reset state: the same MCU wherever a restart falls. Non-interleaved
        // scans have MCU rows of one block row, iMCU rows only with one row a block.
        if (point.componentsInScan == 1 && info.max_v_samp_factor != 1)
            return;
        const long interval = static_cast<long>(point.restartInterval);
        periodMcuRows = static_cast<int>(interval / std::gcd(interval, static_cast<long>(point.mcusPerRow)));
        if (periodMcuRows > kLongestPeriod)
            return;
    }
    period_ = periodMcuRows * imcuHeight;
    if (period_ <= 0 || period_ > kLongestPeriod)
        return;
    settledFrom_ = (static_cast<int>(point.iMcuRow) + kSettlingImcuRows) * imcuHeight;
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
