#include "platform/picture/area_scaler.h"

#include <algorithm>
#include <new>
#include <vector>

namespace {

// Output pixel o covers source units [o * from, (o + 1) * from) where one source
// pixel is `to` units wide: the weights are whole numbers and sum to `from`.
struct Span {
    int first = 0;     // first source pixel touched
    int last = 0;      // last source pixel touched
    int firstWeight = 0;
    int lastWeight = 0;  // 0 when first == last
};

std::vector<Span> Spans(int from, int to)
{
    std::vector<Span> spans(static_cast<std::size_t>(to));
    for (int o = 0; o < to; ++o) {
        const std::int64_t begin = std::int64_t{o} * from;
        const std::int64_t end = begin + from;
        Span& span = spans[static_cast<std::size_t>(o)];
        span.first = static_cast<int>(begin / to);
        span.last = static_cast<int>((end - 1) / to);
        if (span.first == span.last) {
            span.firstWeight = from;
        } else {
            span.firstWeight = static_cast<int>((span.first + 1) * std::int64_t{to} - begin);
            span.lastWeight = static_cast<int>(end - span.last * std::int64_t{to});
        }
    }
    return spans;
}

// Values of one row summed across into each output pixel's span, in units of
// `to` a pixel: 3 sums an output pixel.
template <typename Value, typename Sum>
void SumAcross(const Value* rgb, const std::vector<Span>& spans, int to, Sum* sums)
{
    const auto full = static_cast<Sum>(to);
    for (const Span& span : spans) {
        const Value* first = rgb + std::size_t(span.first) * 3;
        Sum r = 0, g = 0, b = 0;
        for (const Value* p = first + 3; p < rgb + std::size_t(span.last) * 3; p += 3) {
            r += p[0];
            g += p[1];
            b += p[2];
        }
        const auto w = static_cast<Sum>(span.firstWeight);
        r = r * full + first[0] * w;
        g = g * full + first[1] * w;
        b = b * full + first[2] * w;
        if (span.lastWeight > 0) {
            const Value* last = rgb + std::size_t(span.last) * 3;
            const auto lw = static_cast<Sum>(span.lastWeight);
            r += last[0] * lw;
            g += last[1] * lw;
            b += last[2] * lw;
        }
        sums[0] = r;
        sums[1] = g;
        sums[2] = b;
        sums += 3;
    }
}

// Rows are summed down first, byte by byte (which vectorises), and across once an
// output row is complete. Repeating rows are summed across once each instead and
// added to the output row as they are: a vast repeating part then costs the
// output's width a row, not the source's.
struct Scaling {
    const RowSource& source;
    QSize target;
    std::vector<Span> across;
    std::vector<uchar> expanded;          // an indexed row as RGB
    std::vector<std::uint32_t> down;       // source rows summed down, weighted
    std::vector<std::uint64_t> acrossSums; // `down` summed across
    std::vector<std::uint32_t> repeatingSums;  // each repeating row summed across, made once
    std::vector<bool> repeatingDone;
    std::vector<std::uint64_t> repeated;  // repeating rows' sums, weighted, for the output row
    bool anyRepeated = false;
    QImage result;

    const uchar* RowBytes(int y)
    {
        const uchar* row = source.row(y);
        if (!source.indexed)
            return row;
        uchar* out = expanded.data();
        for (int x = 0; x < source.size.width(); ++x) {
            const QRgb color = row[x] < source.colors.size() ? source.colors[row[x]] : 0;
            out[0] = static_cast<uchar>(qRed(color));
            out[1] = static_cast<uchar>(qGreen(color));
            out[2] = static_cast<uchar>(qBlue(color));
            out += 3;
        }
        return expanded.data();
    }

    // Source row y, a repeating one, summed across.
    const std::uint32_t* RepeatingSums(int y)
    {
        const int index = (y - source.repeatFrom) % source.period;
        std::uint32_t* into = repeatingSums.data() + std::size_t(index) * across.size() * 3;
        if (!repeatingDone[std::size_t(index)]) {
            SumAcross(RowBytes(source.repeatFrom - source.period + index), across, target.width(), into);
            repeatingDone[std::size_t(index)] = true;
        }
        return into;
    }

    // Source row y with its weight in an output row; `row` its bytes, read once,
    // for a row above the repeating ones.
    void Add(int y, const uchar* row, std::uint32_t weight)
    {
        if (row) {
            std::uint32_t* d = down.data();
            const std::size_t n = down.size();
            for (std::size_t i = 0; i < n; ++i)
                d[i] += weight * row[i];
            return;
        }
        const std::uint32_t* sums = RepeatingSums(y);
        std::uint64_t* r = repeated.data();
        for (std::size_t i = 0; i < repeated.size(); ++i)
            r[i] += std::uint64_t{weight} * sums[i];
        anyRepeated = true;
    }

    void Emit(int y)
    {
        SumAcross(down.data(), across, target.width(), acrossSums.data());
        if (anyRepeated)
            for (std::size_t i = 0; i < acrossSums.size(); ++i)
                acrossSums[i] += repeated[i];
        const std::uint64_t total = std::uint64_t(source.size.width()) * std::uint64_t(source.size.height());
        auto* out = reinterpret_cast<QRgb*>(result.scanLine(y));
        const std::uint64_t* a = acrossSums.data();
        for (int x = 0; x < target.width(); ++x, a += 3)
            out[x] = qRgb(int((a[0] + total / 2) / total), int((a[1] + total / 2) / total),
                          int((a[2] + total / 2) / total));
        std::fill(down.begin(), down.end(), 0);
        if (anyRepeated)
            std::fill(repeated.begin(), repeated.end(), 0);
        anyRepeated = false;
    }
};

}  // namespace

std::uint64_t AreaScalingMemory(const RowSource& source, QSize target)
{
    const std::uint64_t width = std::uint64_t(std::max(target.width(), 0));
    const std::uint64_t height = std::uint64_t(std::max(target.height(), 0));
    const std::uint64_t sourceWidth = std::uint64_t(source.size.width());
    std::uint64_t bytes = width * height * 4 + width * (24 + 24 + sizeof(Span)) + sourceWidth * (3 + 12);
    if (source.period > 0)
        bytes += std::uint64_t(source.period) * width * 12;
    return bytes;
}

QImage AreaScaled(const RowSource& source, QSize target, const std::atomic<bool>* stop)
{
    const int fromW = source.size.width(), fromH = source.size.height();
    const int toW = target.width(), toH = target.height();
    if (source.size.isEmpty() || target.isEmpty())
        return QImage();
    try {
        Scaling scaling{source, target, Spans(fromW, toW), {}, {}, {}, {}, {}, {}, false,
                        QImage(target, QImage::Format_RGB32)};
        if (scaling.result.isNull())
            return QImage();
        if (source.indexed)
            scaling.expanded.resize(std::size_t(fromW) * 3);
        scaling.down.assign(std::size_t(fromW) * 3, 0);
        scaling.acrossSums.resize(std::size_t(toW) * 3);
        if (source.period > 0) {
            scaling.repeatingSums.resize(std::size_t(source.period) * scaling.acrossSums.size());
            scaling.repeatingDone.assign(std::size_t(source.period), false);
            scaling.repeated.assign(scaling.acrossSums.size(), 0);
        }

        // Source row y covers output units [y * toH, (y + 1) * toH); output row r
        // covers [r * fromH, (r + 1) * fromH).
        int current = 0;
        for (int y = 0; y < fromH; ++y) {
            if (stop && stop->load(std::memory_order_relaxed))
                return QImage();
            const std::int64_t begin = std::int64_t{y} * toH;
            const std::int64_t end = begin + toH;
            const int first = static_cast<int>(begin / fromH);
            const int last = static_cast<int>((end - 1) / fromH);
            const uchar* row = y < source.repeatFrom ? scaling.RowBytes(y) : nullptr;
            for (int r = first; r <= last; ++r) {
                while (r > current)
                    scaling.Emit(current++);
                const std::int64_t from = std::max(begin, std::int64_t{r} * fromH);
                const std::int64_t to = std::min(end, std::int64_t{r + 1} * fromH);
                scaling.Add(y, row, static_cast<std::uint32_t>(to - from));
            }
            if (current < toH && end >= std::int64_t{current + 1} * fromH)
                scaling.Emit(current++);
        }
        return scaling.result;
    } catch (const std::bad_alloc&) {
        return QImage();
    }
}
