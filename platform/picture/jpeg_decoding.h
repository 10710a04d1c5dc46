#pragma once
// One decoding of a JPEG picture's bytes at one scale, into a bitmap of its own:
// top-down on a thread of its own or at once, its news taken on the window's
// thread from its event loop; or whole on the caller's thread. Dropping it stops
// it without waiting.
#include "platform/decoding/decode_settings.h"
#include "platform/decoding/decoding_state.h"
#include "platform/decoding/steady_rows.h"
#include "platform/files/file_bytes.h"

#include <QImage>
#include <QRect>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class DecodeJob;
class QPainter;

class JpegDecoding {
public:
    // What a decoding in the background tells, on the window's thread.
    struct News {
        std::function<void(const QRect& pixels)> changed;  // draw these pixels again
        std::function<void()> ended;                       // Complete or Failed now
    };

    // Allocates the bitmap (output size, at the settings' scale); when that fails
    // the decoding is Failed at once, with its message.
    JpegDecoding(std::shared_ptr<const FileBytes> data, const DecodeSettings& settings, QSize output,
                 std::uint64_t libjpegMemory);
    ~JpegDecoding();
    JpegDecoding(const JpegDecoding&) = delete;
    JpegDecoding& operator=(const JpegDecoding&) = delete;

    // Where a decoding runs: at once on this thread (a picture certain to decode
    // within a frame, for which a thread's start and the trips to it would cost
    // more than they save), on a thread of its own, or on one at a low priority
    // (ahead of need).
    enum class Where { AtOnce, Background, Idle };
    // From Decoding. Its news comes from the window's event loop wherever it ran.
    // False when it could not start: it is Failed then, and no news comes.
    bool Start(News news, Where where);
    // From Decoding: whole, here and now, with no news.
    void RunHere();
    // Stops it at its next rows; it stays Cancelled.
    void Cancel();

    DecodingState State() const { return state_; }
    // The failure's message once Failed.
    const std::string& Failure() const { return failure_; }
    // Rows [0, RowsDone()) of the bitmap are final.
    int RowsDone() const;
    // Complete once ended; a file that ended early has its repeating rows made here.
    const QImage& Bitmap() const;
    // As it is, the repeating rows not made yet (no cost).
    const QImage& BitmapSoFar() const { return bitmap_; }
    // Where the bitmap's rows repeat once the decoding has ended (none before).
    SteadyRows Steady() const;

    // Draws the rows made so far, and past 0.3 s a progress bar under them. The
    // first paint waits a frame's time at most for its visible rows; a decoding at
    // once makes them then.
    void Draw(QPainter& painter, const QRect& visible);

private:
    struct Link;

    void JobChanged();
    void TakeColors();
    void TakeEnd();
    void LookAt(const QRect& visible);
    void DrawRows(QPainter& painter, const QRect& visible, int rows, int rowsSeen) const;
    void DrawFinalPart(QPainter& painter, const QRect& visible, const QRect& final) const;
    void DrawProgress(QPainter& painter, const QRect& visible, int rows) const;
    void MakeSteadyRows(int first, int last) const;

    const QSize output_;
    DecodingState state_ = DecodingState::Decoding;
    std::string failure_;
    QImage bitmap_;
    std::shared_ptr<DecodeJob> job_;
    std::shared_ptr<Link> link_;  // how the job's news finds this object
    News news_;
    std::chrono::steady_clock::time_point started_;
    int rowsAnnounced_ = 0;
    int rowsSeenAnnounced_ = 0;
    QRect lookedAt_;  // the columns the job converts first, down to its bottom
    bool atOnce_ = false;  // decoded on the window's thread, in at most two parts
    bool colorsTaken_ = false;
    bool firstPaintDone_ = false;
    mutable std::vector<bool> steadyRowsMade_;
};
