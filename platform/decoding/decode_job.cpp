#include "platform/decoding/decode_job.h"

#include "platform/failures.h"
#include "platform/decoding/data_reach.h"
#include "platform/decoding/jpeg_decompressor.h"
#include "platform/decoding/row_colours.h"
#include "platform/decoding/steady_rows.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <limits>
#include <new>
#include <optional>

#include <jerror.h>
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

constexpr JDIMENSION kRowsPerRead = 16;  // a whole row group of 4:2:0 pictures
constexpr auto kAnnounceEvery = std::chrono::milliseconds(16);
// Room for libjpeg's row buffers and tables beside its large buffers.
constexpr std::uint64_t kLibjpegSmallMemory = std::uint64_t{64} << 20;

// Adobe's programs store CMYK inverted (255 = no ink): there the values already are
// the light each ink lets through.
void CmykRowToRgb(const JSAMPLE* cmyk, unsigned char* rgb, JDIMENSION width, bool inverted)
{
    const auto light = [inverted](JSAMPLE ink) { return inverted ? int{ink} : 255 - ink; };
    for (JDIMENSION x = 0; x < width; ++x, cmyk += 4, rgb += 3) {
        const int blackLight = light(cmyk[3]);
        for (int i = 0; i < 3; ++i)
            rgb[i] = static_cast<unsigned char>((light(cmyk[i]) * blackLight + 127) / 255);
    }
}

std::vector<QRgb> ColorTableOf(const jpeg_decompress_struct& info)
{
    std::vector<QRgb> table;
    table.reserve(static_cast<std::size_t>(info.actual_number_of_colors));
    const JSAMPARRAY map = info.colormap;
    for (int i = 0; i < info.actual_number_of_colors; ++i) {
        if (info.out_color_components == 1)
            table.push_back(qRgb(map[0][i], map[0][i], map[0][i]));
        else
            table.push_back(qRgb(map[0][i], map[1][i], map[2][i]));
    }
    return table;
}

// One batch of rows straight into the bitmap's scan lines, brought to the display's
// colours while they are at hand; CMYK goes through one row of libjpeg's own memory
// and is converted. Runs under the error trap.
struct RowReader {
    unsigned char* bits;
    std::size_t bytesPerLine;
    JSAMPARRAY cmykRow;
    const ColourConversion* rgbColours;  // RGB rows, or what CmykRowToRgb made
    const ColourConversion* cmykColours;
    // While a look is under way, RGB rows are converted in these columns only.
    JDIMENSION lookLeft = 0, lookWidth = 0;

    void operator()(j_decompress_ptr info) const
    {
        unsigned char* line = bits + std::size_t{info->output_scanline} * bytesPerLine;
        if (cmykRow) {
            if (jpeg_read_scanlines(info, cmykRow, 1) != 1)
                return;
            if (cmykColours)
                cmykColours->ConvertCmyk(cmykRow[0], line, info->output_width, info->saw_Adobe_marker);
            else
                CmykRowToRgb(cmykRow[0], line, info->output_width, info->saw_Adobe_marker);
            if (rgbColours)
                rgbColours->ConvertRgb(line, info->output_width);
            return;
        }
        JSAMPROW rows[kRowsPerRead];
        const JDIMENSION count = std::min(kRowsPerRead, info->output_height - info->output_scanline);
        for (JDIMENSION i = 0; i < count; ++i)
            rows[i] = line + i * bytesPerLine;
        const JDIMENSION read = jpeg_read_scanlines(info, rows, count);
        if (!rgbColours || info->quantize_colors)
            return;
        for (JDIMENSION i = 0; i < read; ++i) {
            if (lookWidth > 0)
                rgbColours->ConvertRgb(rows[i] + 3 * std::size_t{lookLeft}, lookWidth);
            else
                rgbColours->ConvertRgb(rows[i], info->output_width);
        }
    }
};

// Rows from `from` on have their colours converted in the columns looked at only,
// until the rows pass `bottom`; the window reads them only there meanwhile.
struct LookUnderWay {
    JDIMENSION left = 0, right = 0, bottom = 0;
    int from = 0;  // the first row made so
};

}  // namespace

DecodeJob::DecodeJob(std::shared_ptr<const FileBytes> bytes, DecodeSettings settings, DecodeTarget target,
                     std::uint64_t libjpegMemory)
    : bytes_(std::move(bytes)), settings_(settings), target_(std::move(target)), libjpegMemory_(libjpegMemory)
{
}

struct DecodeJob::Decompression {
    explicit Decompression(const FileBytes& bytes) : decompressor(bytes.data(), bytes.size()) {}
    JpegDecompressor decompressor;
    RowReader reader{};
    RowColours colours;
    std::size_t rowBytes = 0;
    std::optional<SteadyRowsWatch> watch;
    bool lookTaken = false;
    std::optional<LookUnderWay> look;
};

DecodeJob::~DecodeJob() = default;

void DecodeJob::RunTo(int rows)
{
    if (IsFinished())
        return;
    bool ended = false;
    try {
        if (!decompression_)
            Begin();
        ended = ReadRows(rows);
        if (ended && decompression_)
            Finish();
    } catch (const DecodeStopped&) {
        ended = true;
    } catch (const Exception& failure) {
        failure_ = failure.message();
        ended = true;
    } catch (const std::bad_alloc&) {
        failure_ = EOutOfMemory().message();
        ended = true;
    }
    if (ended)
        End();
}

// libjpeg's memory goes with the decompressor, and no more rows are written. A
// failed decoding's bitmap is shown whole: rows it never made are black, as in
// fresh memory.
void DecodeJob::End()
{
    const int made = decompression_ ? static_cast<int>(decompression_->decompressor.Info().output_scanline)
                                    : RowsDone();
    if (decompression_ && !IsStopped())
        EndLook(made);
    if (!failure_.empty() && target_.memory->Recycled()) {
        const std::size_t from = target_.bytesPerLine * static_cast<std::size_t>(made);
        std::memset(target_.memory->Bits() + from, 0, target_.bytesPerLine * static_cast<std::size_t>(target_.height) - from);
    }
    decompression_.reset();
    memoryClaim_.Release();
    finished_.store(true, std::memory_order_release);
    TellWaiters();
    if (!IsStopped())
        Announce(true);
}

void DecodeJob::Begin()
{
    decompression_ = std::make_unique<Decompression>(*bytes_);
    JpegDecompressor& decompressor = decompression_->decompressor;
    const std::uint64_t limit = std::min<std::uint64_t>(libjpegMemory_ + kLibjpegSmallMemory,
                                                        std::numeric_limits<long>::max());
    decompressor.LimitMemory(static_cast<long>(limit));
    decompressor.StopWhen(&stop_);
    decompressor.OnProgress(&NoteProgress, this);
    auto prepare = [this](j_decompress_ptr info) {
        jpeg_read_header(info, TRUE);
        ApplyDecodeSettings(info, settings_);
    };
    decompressor.Run(prepare);
    const jpeg_decompress_struct& info = decompressor.Info();
    // Read from the bytes before libjpeg reads any of the scans.
    reach_ = AssessDataReach(info);
    if (reach_ == DataReach::Unbounded)
        throw EOutOfMemory();  // refused at load already; the file changed since
    if (info.progressive_mode || info.comps_in_scan < info.num_components)
        JpegDecompressor::CheckScanCount(CountScans(info));
    // Progressive pictures read their scans under our control (see ReadScans).
    decompressor.Info().buffered_image = info.progressive_mode && !info.quantize_colors;
    // The target was made from the same bytes and settings; anything else would
    // write past it.
    if (static_cast<int>(info.output_width) != target_.width || static_cast<int>(info.output_height) != target_.height)
        throw EJPEG(JERR_BAD_STATE);

    const bool cmyk = info.out_color_space == JCS_CMYK;
    const RowColours& colours = decompression_->colours = ChooseRowColours(settings_, info.out_color_space);
    RowReader& reader = decompression_->reader;
    reader = RowReader{target_.memory->Bits(), target_.bytesPerLine, nullptr, colours.rgb.get(), colours.cmyk.get()};
    auto start = [&reader, cmyk](j_decompress_ptr info) {
        jpeg_start_decompress(info);
        if (cmyk)
            reader.cmykRow = (*info->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(info), JPOOL_IMAGE,
                                                         info->output_width * 4, 1);
    };
    decompressor.Run(start);
    if (info.buffered_image)
        ReadScans(decompressor);
    if (info.quantize_colors) {
        colorTable_ = ColorTableOf(info);
        if (colours.rgb)
            colours.rgb->ConvertTable(colorTable_.data(), colorTable_.size());
    }
    decompression_->rowBytes = std::size_t{info.output_width} * (info.quantize_colors ? 1 : 3);
}

bool DecodeJob::ReadRows(int wanted)
{
    JpegDecompressor& decompressor = decompression_->decompressor;
    const jpeg_decompress_struct& info = decompressor.Info();
    RowReader& reader = decompression_->reader;
    std::optional<SteadyRowsWatch>& watch = decompression_->watch;
    while (info.output_scanline < info.output_height && static_cast<int>(info.output_scanline) < wanted) {
        if (IsStopped())
            throw DecodeStopped();
        // The rows looked at were told last time: now the rest of them.
        if (const std::optional<LookUnderWay>& look = decompression_->look;
            look && info.output_scanline >= look->bottom) {
            EndLook(static_cast<int>(info.output_scanline));
            PublishRows(static_cast<int>(info.output_scanline));
        }
        TakeLook();
        decompressor.Run(reader);
        const int rows = static_cast<int>(info.output_scanline);
        if (!watch && MayStopAtEndOfData(decompressor.EndOfData()))
            watch.emplace(info, decompressor.EndOfData());
        if (watch) {
            EndLook(rows);  // the watch compares whole rows
            // Nothing is left in the data: the rest of the rows are made when wanted.
            steady_ = watch->Check(reader.bits, reader.bytesPerLine, decompression_->rowBytes, rows);
            if (steady_.period > 0 && rows < static_cast<int>(info.output_height)) {
                PublishRows(rows);
                decompression_.reset();
                return true;
            }
            if (steady_.period == 0 && !watch->Watching() && reach_ == DataReach::UpToItsEnd)
                throw EOutOfMemory();  // the rest would cost what the file declares
        }
        PublishRows(rows);
    }
    return info.output_scanline >= info.output_height;
}

void DecodeJob::Finish()
{
    auto finish = [](j_decompress_ptr info) {
        if (info->buffered_image)
            jpeg_finish_output(info);
        jpeg_finish_decompress(info);
    };
    decompression_->decompressor.Run(finish);
}

// All the scans, then one output pass: the pixels of a plain decoding. But when the
// data runs out in a first scan that holds every component, the output starts
// there, and libjpeg reads the rest of that scan (all zeros) only as far as the
// rows asked for: a file declaring a huge picture costs what it holds.
void DecodeJob::ReadScans(JpegDecompressor& decompressor)
{
    const jpeg_decompress_struct& info = decompressor.Info();
    int status = JPEG_SUSPENDED;
    auto consume = [&status](j_decompress_ptr info) {
        jpeg_progress_mgr& progress = *info->progress;
        progress.completed_passes = info->input_scan_number;
        progress.pass_counter = static_cast<long>(info->input_iMCU_row);
        progress.pass_limit = static_cast<long>(info->total_iMCU_rows);
        progress.total_passes = std::max(progress.completed_passes + 2, 10);
        (*progress.progress_monitor)(reinterpret_cast<j_common_ptr>(info));
        status = jpeg_consume_input(info);
    };
    for (;;) {
        decompressor.Run(consume);
        const EndOfDataPoint& end = decompressor.EndOfData();
        if (status == JPEG_REACHED_EOI || status == JPEG_SUSPENDED
            || (MayStopAtEndOfData(end) && end.scan == 1 && end.componentsInScan == info.num_components))
            break;
    }
    auto output = [](j_decompress_ptr info) { jpeg_start_output(info, info->input_scan_number); };
    decompressor.Run(output);
}

// At the end of the file nothing is left to read. At any other marker a full
// decoding would still read on after the scan (and may fail there): only a file
// out of proportion to its data stops there, since it could not be decoded whole.
bool DecodeJob::MayStopAtEndOfData(const EndOfDataPoint& end) const
{
    return end.seen && (end.endOfFile || reach_ == DataReach::UpToItsEnd);
}

void DecodeJob::LookAt(int left, int right, int bottom)
{
    if (lookAsked_.load() || left < 0 || right <= left || bottom <= 0)
        return;
    lookLeft_ = left;
    lookRight_ = right;
    lookBottom_ = bottom;
    lookAsked_.store(true, std::memory_order_release);
}

// Only RGB rows converted by our code gain from a look, and only while the rows
// above its bottom are still to come.
void DecodeJob::TakeLook()
{
    Decompression& decompression = *decompression_;
    if (decompression.lookTaken || !lookAsked_.load(std::memory_order_acquire))
        return;
    decompression.lookTaken = true;
    const jpeg_decompress_struct& info = decompression.decompressor.Info();
    RowReader& reader = decompression.reader;
    const auto left = static_cast<JDIMENSION>(lookLeft_);
    const auto right = std::min(static_cast<JDIMENSION>(lookRight_), info.output_width);
    const auto bottom = std::min(static_cast<JDIMENSION>(lookBottom_), info.output_height);
    if (!reader.rgbColours || reader.cmykRow || info.quantize_colors || info.output_scanline >= bottom
        || right <= left || right - left == info.output_width)
        return;
    decompression.look = LookUnderWay{left, right, bottom, static_cast<int>(info.output_scanline)};
    reader.lookLeft = left;
    reader.lookWidth = right - left;
}

// The rest of the rows made in the look's columns only.
void DecodeJob::EndLook(int rows)
{
    std::optional<LookUnderWay>& look = decompression_->look;
    if (!look)
        return;
    RowReader& reader = decompression_->reader;
    const JDIMENSION width = decompression_->decompressor.Info().output_width;
    for (int row = look->from; row < rows; ++row) {
        unsigned char* line = reader.bits + std::size_t(row) * reader.bytesPerLine;
        if (look->left > 0)
            reader.rgbColours->ConvertRgb(line, look->left);
        if (look->right < width)
            reader.rgbColours->ConvertRgb(line + 3 * std::size_t{look->right}, width - look->right);
    }
    look.reset();
    reader.lookWidth = 0;
}

void DecodeJob::PublishRows(int rows)
{
    const std::optional<LookUnderWay>& look = decompression_->look;
    rowsSeen_.store(rows, std::memory_order_release);
    rowsDone_.store(look ? look->from : rows, std::memory_order_release);
    memoryClaim_.NoteResident(std::uint64_t{target_.bytesPerLine} * static_cast<std::uint64_t>(rows));
    TellWaiters();
    Announce(false);
}

static_assert(sizeof(std::atomic<std::uint32_t>) == sizeof(std::uint32_t)
              && std::atomic<std::uint32_t>::is_always_lock_free);

// A waiter registers before it reads the news count, the decoding thread counts
// before it looks for waiters (both sequentially consistent): either it sees the
// waiter and wakes it, or the waiter sees the new count and does not sleep.
void DecodeJob::TellWaiters()
{
    news_.fetch_add(1);
    if (waiting_.load() > 0)
        syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&news_), FUTEX_WAKE_PRIVATE, INT32_MAX, nullptr, nullptr, 0);
}

void DecodeJob::WaitForRows(int rows, std::chrono::steady_clock::time_point deadline)
{
    waiting_.fetch_add(1);
    for (;;) {
        const std::uint32_t seen = news_.load();
        if (RowsSeen() >= rows || IsFinished())
            break;
        const auto left = deadline - std::chrono::steady_clock::now();
        if (left <= std::chrono::steady_clock::duration::zero())
            break;
        const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
        const timespec timeout{static_cast<time_t>(nanoseconds / 1000000000), static_cast<long>(nanoseconds % 1000000000)};
        // Returns at once when the count has moved on since it was read.
        syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&news_), FUTEX_WAIT_PRIVATE, seen, &timeout, nullptr, 0);
    }
    waiting_.fetch_sub(1);
}

void DecodeJob::Announce(bool force)
{
    const auto now = std::chrono::steady_clock::now();
    if (!force && now - lastAnnounced_ < kAnnounceEvery)
        return;
    lastAnnounced_ = now;
    if (changePending_.exchange(true) || !onChange_)
        return;
    // Called from libjpeg's progress monitor too: nothing may unwind through its C
    // frames. An announcement lost to a failed allocation is made again by the next.
    try {
        onChange_();
    } catch (...) {
        changePending_.store(false);
    }
}

// Reading the scans of a progressive picture counts as its passes; the rows as the
// last one.
void DecodeJob::NoteProgress(const jpeg_decompress_struct& info, void* context)
{
    auto* job = static_cast<DecodeJob*>(context);
    const jpeg_progress_mgr& progress = *info.progress;
    if (progress.total_passes <= 0 || progress.pass_limit <= 0)
        return;
    const double part = double(progress.pass_counter) / double(progress.pass_limit);
    const int permille = static_cast<int>(1000 * (progress.completed_passes + std::min(part, 1.0)) / progress.total_passes);
    job->progress_.store(std::clamp(permille, 0, 1000), std::memory_order_relaxed);
    job->Announce(false);
}
