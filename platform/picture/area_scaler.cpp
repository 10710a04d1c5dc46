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

// One source row summed across: 3 sums an output pixel, each weight * 255 * width at most.
void SumAcross(const uchar* rgb, const std::vector<Span>& spans, int to, std::uint32_t* sums)
{
    for (const Span& span : spans) {
        const uchar* p = rgb + span.first * 3;
        std::uint32_t r = 0, g = 0, b = 0;
        for (int x = span.first + 1; x < span.last; ++x) {
            r += p[3];
            g += p[4];
            b += p[5];
            p += 3;
        }
        const uchar* first = rgb + span.first * 3;
        const auto w = static_cast<std::uint32_t>(span.firstWeight);
        const auto full = static_cast<std::uint32_t>(to);
        r = r * full + first[0] * w;
        g = g * full + first[1] * w;
        b = b * full + first[2] * w;
        if (span.lastWeight > 0) {
            const uchar* last = rgb + span.last * 3;
            const auto lw = static_cast<std::uint32_t>(span.lastWeight);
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

struct Scaling {
    const RowSource& source;
    QSize target;
    std::vector<Span> across;
    std::vector<uchar> expanded;  // an indexed row as RGB
    std::vector<std::uint32_t> sums;
    std::vector<std::uint32_t> repeatingSums;  // the sums of the repeating rows, made once
    std::vector<bool> repeatingDone;
    std::vector<std::uint64_t> accumulated;
    QImage result;

    const std::uint32_t* RowSums(int y)
    {
        const std::size_t length = sums.size();
        std::uint32_t* into = sums.data();
        if (source.period > 0 && y >= source.repeatFrom - source.period) {
            const int repeated = y < source.repeatFrom ? y - (source.repeatFrom - source.period)
                                                       : (y - source.repeatFrom) % source.period;
            y = source.repeatFrom - source.period + repeated;
            if (!repeatingSums.empty()) {
                into = repeatingSums.data() + static_cast<std::size_t>(repeated) * length;
                if (repeatingDone[static_cast<std::size_t>(repeated)])
                    return into;
                repeatingDone[static_cast<std::size_t>(repeated)] = true;
            }
        }
        const uchar* row = source.row(y);
        if (source.indexed) {
            uchar* out = expanded.data();
            for (int x = 0; x < source.size.width(); ++x) {
                const QRgb color = row[x] < source.colors.size() ? source.colors[row[x]] : 0;
                out[0] = static_cast<uchar>(qRed(color));
                out[1] = static_cast<uchar>(qGreen(color));
                out[2] = static_cast<uchar>(qBlue(color));
                out += 3;
            }
            row = expanded.data();
        }
        SumAcross(row, across, target.width(), into);
        return into;
    }

    void Emit(int y)
    {
        const std::uint64_t total = std::uint64_t(source.size.width()) * std::uint64_t(source.size.height());
        auto* out = reinterpret_cast<QRgb*>(result.scanLine(y));
        const std::uint64_t* a = accumulated.data();
        for (int x = 0; x < target.width(); ++x, a += 3)
            out[x] = qRgb(int((a[0] + total / 2) / total), int((a[1] + total / 2) / total),
                          int((a[2] + total / 2) / total));
        std::fill(accumulated.begin(), accumulated.end(), 0);
    }
};

bool RepeatsAreKept(const RowSource& source, QSize target)
{
    return source.period > 0 && std::uint64_t(source.period) * std::uint64_t(target.width()) * 12 <= (64u << 20);
}

}  // namespace

std::uint64_t AreaScalingMemory(const RowSource& source, QSize target)
{
    const std::uint64_t width = std::uint64_t(std::max(target.width(), 0));
    const std::uint64_t height = std::uint64_t(std::max(target.height(), 0));
    std::uint64_t bytes = width * height * 4 + width * (12 + 24 + sizeof(Span));
    bytes += std::uint64_t(source.size.width()) * 3;
    if (RepeatsAreKept(source, target))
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
        Scaling scaling{source, target, Spans(fromW, toW), {}, {}, {}, {}, {}, QImage(target, QImage::Format_RGB32)};
        if (scaling.result.isNull())
            return QImage();
        if (source.indexed)
            scaling.expanded.resize(std::size_t(fromW) * 3);
        scaling.sums.resize(std::size_t(toW) * 3);
        if (RepeatsAreKept(source, target)) {
            scaling.repeatingSums.resize(std::size_t(source.period) * scaling.sums.size());
            scaling.repeatingDone.assign(std::size_t(source.period), false);
        }
        scaling.accumulated.assign(std::size_t(toW) * 3, 0);

        // Source row y covers output units [y * toH, (y + 1) * toH); output row r
        // covers [r * fromH, (r + 1) * fromH).
        int current = 0;
        for (int y = 0; y < fromH; ++y) {
            if (stop && stop->load(std::memory_order_relaxed))
                return QImage();
            const std::uint32_t* sums = scaling.RowSums(y);
            const std::int64_t begin = std::int64_t{y} * toH;
            const std::int64_t end = begin + toH;
            const int first = static_cast<int>(begin / fromH);
            const int last = static_cast<int>((end - 1) / fromH);
            for (int r = first; r <= last; ++r) {
                while (r > current)
                    scaling.Emit(current++);
                const std::int64_t from = std::max(begin, std::int64_t{r} * fromH);
                const std::int64_t to = std::min(end, std::int64_t{r + 1} * fromH);
                const auto weight = static_cast<std::uint64_t>(to - from);
                std::uint64_t* a = scaling.accumulated.data();
                for (std::size_t i = 0; i < scaling.sums.size(); ++i)
                    a[i] += weight * sums[i];
            }
            if (current < toH && end >= std::int64_t{current + 1} * fromH)
                scaling.Emit(current++);
        }
        return scaling.result;
    } catch (const std::bad_alloc&) {
        return QImage();
    }
}
