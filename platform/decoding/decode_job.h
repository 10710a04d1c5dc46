#pragma once
// One picture's decoding, run on a thread of its own (or on the caller's, in one
// go or in parts), top down, straight into bitmap memory. The window's thread reads only the rows below
// the published row count; everything else it reads once the job has finished.
// The job shares ownership of the bytes and the pixel memory, so the picture that
// started it can go at any time: it stops the job and leaves without waiting.
#include "platform/files/file_bytes.h"
#include "platform/decoding/bitmap_memory.h"
#include "platform/decoding/data_reach.h"
#include "platform/decoding/decode_memory.h"
#include "platform/decoding/decode_settings.h"
#include "platform/decoding/steady_rows.h"

#include <QRgb>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

class JpegDecompressor;
struct EndOfDataPoint;

// Where the rows go: the bitmap's memory and layout.
struct DecodeTarget {
    std::shared_ptr<BitmapMemory> memory;
    int width = 0;
    int height = 0;
    std::size_t bytesPerLine = 0;
};

class DecodeJob {
public:
    // libjpegMemory: what libjpeg may use at most (see LibjpegWorkingMemory).
    DecodeJob(std::shared_ptr<const FileBytes> bytes, DecodeSettings settings, DecodeTarget target,
              std::uint64_t libjpegMemory);
    ~DecodeJob();

    // Called on the decoding thread, throttled, when rows or progress are new and
    // once when the job ends (not after Stop). Set before Run.
    void SetOnChange(std::function<void()> onChange) { onChange_ = std::move(onChange); }

    // Decodes; never throws. A failure is kept (Failure) with the rows decoded
    // before it.
    void Run() { RunTo(std::numeric_limits<int>::max()); }
    // Decodes on from where it stood until `rows` rows are done or it has ended;
    // never throws. Every call on the same thread, or handed on with the job.
    void RunTo(int rows);
    // Any thread: the job stops at its next row or scan, quietly.
    void Stop() { stop_.store(true); }
    bool IsStopped() const { return stop_.load(); }

    // Once, from one thread (the window's, or the caller's before RunTo): the part
    // of the bitmap on the screen, columns [left, right) down to row `bottom`. Until
    // the rows reach its bottom their colours are converted there first, and the rest
    // of those rows right after, so what is seen comes sooner.
    void LookAt(int left, int right, int bottom);

    // ---- the window's thread ----
    // Rows [0, RowsDone()) are final.
    int RowsDone() const { return rowsDone_.load(std::memory_order_acquire); }
    // Rows [0, RowsSeen()) are final in the columns looked at, at least; as many as
    // RowsDone() when nothing is looked at or the colours need no conversion.
    int RowsSeen() const { return rowsSeen_.load(std::memory_order_acquire); }
    bool IsFinished() const { return finished_.load(std::memory_order_acquire); }
    // Waits until `rows` rows are seen or the job has ended, at most until deadline.
    // The decoding thread holds no lock this waits on: it only counts and wakes.
    void WaitForRows(int rows, std::chrono::steady_clock::time_point deadline);
    // libjpeg's colour map of quantised output: valid once RowsDone() > 0.
    const std::vector<QRgb>& ColorTable() const { return colorTable_; }
    // libjpeg's failure ("JPEG error #n", "Out of memory"); valid once finished.
    const std::string& Failure() const { return failure_; }
    // Where the rows start to repeat when the decoding stopped early, the data
    // having run out (see steady_rows.h); valid once finished.
    SteadyRows Steady() const { return steady_; }
    // How far the decoding has come, 0 to 1000.
    int Progress() const { return progress_.load(std::memory_order_relaxed); }
    // Takes the note that something changed; false when none was pending.
    bool TakeChange() { return changePending_.exchange(false); }

    const DecodeTarget& Target() const { return target_; }
    const DecodeSettings& Settings() const { return settings_; }

private:
    // libjpeg's decompression and what goes with it, between calls of RunTo.
    struct Decompression;

    void Begin();
    // True when the decoding has ended (its last rows read or its steady rows found).
    bool ReadRows(int rows);
    void Finish();
    void End();
    void ReadScans(JpegDecompressor& decompressor);
    bool MayStopAtEndOfData(const EndOfDataPoint& end) const;
    void PublishRows(int rows);
    void TakeLook();
    void EndLook(int rows);
    void Announce(bool force);
    static void NoteProgress(const jpeg_decompress_struct& info, void* context);

    const std::shared_ptr<const FileBytes> bytes_;
    const DecodeSettings settings_;
    const DecodeTarget target_;
    const std::uint64_t libjpegMemory_;
    std::function<void()> onChange_;
    DataReach reach_ = DataReach::Whole;  // decoding thread only
    std::unique_ptr<Decompression> decompression_;  // decoding thread only, while under way

    std::atomic<bool> stop_{false};
    std::atomic<int> rowsDone_{0};
    std::atomic<int> rowsSeen_{0};
    // What LookAt asked, written before lookAsked_ is set.
    int lookLeft_ = 0, lookRight_ = 0, lookBottom_ = 0;
    std::atomic<bool> lookAsked_{false};
    std::atomic<bool> finished_{false};
    std::atomic<int> progress_{0};
    std::atomic<bool> changePending_{false};
    std::chrono::steady_clock::time_point lastAnnounced_;  // decoding thread only

    // Written before the rows or the end they come with are published.
    std::vector<QRgb> colorTable_;
    std::string failure_;
    SteadyRows steady_;

    // Counts the rows published and the end, for WaitForRows to sleep on (a futex);
    // the decoding thread wakes it only while someone waits.
    std::atomic<std::uint32_t> news_{0};
    std::atomic<int> waiting_{0};
    void TellWaiters();

    // What the decoding will still take of the memory, until its thread lets go.
    DecodingMemoryClaim memoryClaim_{std::uint64_t{target_.bytesPerLine} * static_cast<std::uint64_t>(target_.height)
                                     + libjpegMemory_};
};
