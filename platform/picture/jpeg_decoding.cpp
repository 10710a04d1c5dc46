/*
 * Runs a DecodeJob that writes into the bitmap this object draws from, and turns the job's
 * progress into repaint news. Start ties the job's change callback to the window's event loop
 * through Link; each notice lands in JobChanged, which announces the newly final pixels and
 * settles the state at the end. Draw reads the job's counters itself, so it can show rows, or the
 * finished picture, before their news arrives. Two row counts run side by side: rows final across
 * the whole width, and rows final in just the columns LookAt requested at the first paint.
 */
#include "platform/picture/jpeg_decoding.h"

#include "platform/decoding/background_work.h"
#include "platform/decoding/bitmap_memory.h"
#include "platform/decoding/decode_job.h"
#include "platform/decoding/row_colours.h"
#include "platform/decoding/thread_priority.h"
#include "platform/failures.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPalette>

#include <algorithm>
#include <new>

namespace {

// About one frame: a picture that decodes this fast shows whole at its first paint.
constexpr auto kFirstPaintWait = std::chrono::milliseconds(16);
// Longer decodings show their progress.
constexpr auto kProgressAfter = std::chrono::milliseconds(300);
constexpr int kProgressBarHeight = 3;

}  // namespace

// Null once the decoding is cancelled or gone: news still queued finds nobody.
struct JpegDecoding::Link {
    JpegDecoding* decoding;
};

JpegDecoding::JpegDecoding(std::shared_ptr<const FileBytes> data, const DecodeSettings& settings, QSize output,
                           std::uint64_t libjpegMemory)
    : output_(output)
{
    // Failures here become the Failed state instead of leaving the constructor. job_ then stays
    // null, which is why Draw, RowsDone, Steady and the steps behind Bitmap check it first.
    try {
        std::shared_ptr<BitmapMemory> memory =
            AllocateBitmapMemory(output.width(), output.height(), settings.format, BitmapRowStart(settings));
        bitmap_ = BitmapOver(memory, output.width(), output.height(), settings.format);
        // Qt crashes on indexed pixels without colours: black until libjpeg's map comes.
        if (settings.format == QImage::Format_Indexed8)
            bitmap_.setColorTable(QList<QRgb>(256, qRgb(0, 0, 0)));
        // The job's target takes a share of the pixel memory, so a job still running after this
        // object has gone writes into memory that still exists.
        const DecodeTarget target{std::move(memory), output.width(), output.height(),
                                  BitmapBytesPerLine(output.width(), settings.format)};
        job_ = std::make_shared<DecodeJob>(std::move(data), settings, target, libjpegMemory);
    } catch (const Exception& failure) {
        state_ = DecodingState::Failed;
        failure_ = failure.message();
    } catch (const std::bad_alloc&) {
        state_ = DecodingState::Failed;
        failure_ = EOutOfMemory().message();
    }
}

JpegDecoding::~JpegDecoding()
{
    // Cancel does nothing once the decoding has ended, so the link is cleared here as well: a
    // notice may still be queued, and JobChanged looks at the link to learn whether a handler
    // destroyed this object.
    Cancel();
    if (link_)
        link_->decoding = nullptr;
}

void JpegDecoding::Cancel()
{
    if (state_ != DecodingState::Decoding)
        return;
    // job_ is kept, so a cancelled decoding still draws the rows it has. With the state changed,
    // Draw neither runs the job, waits for it nor shows progress.
    state_ = DecodingState::Cancelled;
    if (link_)
        link_->decoding = nullptr;
    link_.reset();
    job_->Stop();
}

bool JpegDecoding::Start(News news, Where where)
{
    // A link means the decoding was started already. A second call starts nothing and reports true
    // unless the decoding has failed.
    if (state_ != DecodingState::Decoding || link_)
        return state_ != DecodingState::Failed;
    std::string failure;
    try {
        news_ = std::move(news);
        started_ = std::chrono::steady_clock::now();
        link_ = std::make_shared<Link>(Link{this});
        // The callback is set before the job can run, so no change is missed. It and the queued
        // notice hold the link weakly: neither keeps it alive, and a notice that comes too late
        // does nothing.
        job_->SetOnChange([link = std::weak_ptr<Link>(link_)] {
            PostToWindow([link] {
                if (const std::shared_ptr<Link> alive = link.lock(); alive && alive->decoding)
                    alive->decoding->JobChanged();
            });
        });
        if (where == Where::AtOnce) {
            // The first paint decodes down to its visible rows; the rest follows
            // from the event loop, unless the paint has come first.
            failure = OpenWindowMailbox();
            if (failure.empty()) {
                atOnce_ = true;
                const bool queued = PostToWindow([link = std::weak_ptr<Link>(link_)] {
                    if (const std::shared_ptr<Link> alive = link.lock(); alive && alive->decoding)
                        alive->decoding->job_->Run();
                });
                if (!queued)
                    failure = EOutOfMemory().message();  // a paint may never come to run it
            }
        } else {
            // The running thread owns a share of the job, so dropping this object needs no wait.
            // The stop function holds it weakly and so does not prolong the job's life.
            failure = RunInBackground([job = job_, idle = where == Where::Idle] {
                                          if (idle)
                                              LowerThisThreadPriority();
                                          job->Run();
                                      },
                                      [job = std::weak_ptr<DecodeJob>(job_)] {
                                          if (const std::shared_ptr<DecodeJob> alive = job.lock())
                                              alive->Stop();
                                      });
        }
    } catch (const std::bad_alloc&) {
        failure = EOutOfMemory().message();
    }
    if (failure.empty())
        return true;
    // Not started: the decoding has ended with that failure.
    link_.reset();
    // Without a job, Draw paints nothing and RowsDone reports 0.
    job_.reset();
    state_ = DecodingState::Failed;
    failure_ = failure;
    return false;
}

void JpegDecoding::RunHere()
{
    if (state_ != DecodingState::Decoding || link_)
        return;
    // No change callback was set, as Start never ran, so the end is taken directly instead of
    // through JobChanged.
    job_->Run();
    TakeEnd();
}

void JpegDecoding::TakeEnd()
{
    // Also covers a job that ended before any notice or paint had fetched its colour table.
    TakeColors();
    failure_ = job_->Failure();
    state_ = failure_.empty() ? DecodingState::Complete : DecodingState::Failed;
}

int JpegDecoding::RowsDone() const
{
    if (!job_)
        return 0;
    // A finished job counts as the full height, whatever number of rows it reports itself.
    return job_->IsFinished() ? output_.height() : job_->RowsDone();
}

const QImage& JpegDecoding::Bitmap() const
{
    MakeSteadyRows(0, output_.height());
    return bitmap_;
}

SteadyRows JpegDecoding::Steady() const
{
    return job_ && job_->IsFinished() ? job_->Steady() : SteadyRows{};
}

void JpegDecoding::MakeSteadyRows(int first, int last) const
{
    // Repeating rows are known only once the job has finished, and are then made on demand: Draw
    // asks for the visible ones, Bitmap for all of them.
    if (!job_ || !job_->IsFinished() || job_->Steady().period == 0)
        return;
    const SteadyRows steady = job_->Steady();
    const int height = output_.height();
    // One flag for each row from steady.from on. With height 1000 and steady.from 700 there are
    // 300 flags, and row 750 uses flag 50.
    if (steadyRowsMade_.empty())
        steadyRowsMade_.assign(static_cast<std::size_t>(height - steady.from), false);
    const std::size_t rowBytes =
        static_cast<std::size_t>(output_.width()) * (bitmap_.format() == QImage::Format_Indexed8 ? 1 : 3);
    // The pixels are ours alone, shared or not: made in place.
    auto* bits = const_cast<uchar*>(bitmap_.constBits());
    for (int row = std::max(first, steady.from); row < std::min(last, height); ++row) {
        const auto made = static_cast<std::size_t>(row - steady.from);
        if (steadyRowsMade_[made])
            continue;
        FillSteadyRows(bits, static_cast<std::size_t>(bitmap_.bytesPerLine()), rowBytes, steady, row, row + 1);
        steadyRowsMade_[made] = true;
    }
}

void JpegDecoding::JobChanged()
{
    job_->TakeChange();
    const int rows = job_->RowsDone();
    const int rowsSeen = job_->RowsSeen();
    const bool finished = job_->IsFinished();
    if (rows > 0 || finished)
        TakeColors();
    const int width = output_.width();
    const int height = output_.height();
    QRect changed;
    // With 640 of 1000 rows announced, the end repaints rows 640 to 999. If all were announced the
    // rectangle is empty, and only ended is called.
    if (finished)
        changed = QRect(0, rowsAnnounced_, width, height - rowsAnnounced_);  // failed: all the rest
    else if (rows > rowsAnnounced_)
        changed = QRect(0, rowsAnnounced_, width, rows - rowsAnnounced_);
    // These rows are final in the looked-at columns alone, so the repaint is limited to that
    // width.
    if (!finished && rowsSeen > rowsSeenAnnounced_)
        changed |= QRect(lookedAt_.left(), rowsSeenAnnounced_, lookedAt_.width(), rowsSeen - rowsSeenAnnounced_);
    if (!finished && std::chrono::steady_clock::now() - started_ >= kProgressAfter)
        changed |= QRect(0, rowsSeen, width, height - rowsSeen);  // the progress bar
    rowsAnnounced_ = finished ? height : rows;
    rowsSeenAnnounced_ = finished ? height : rowsSeen;
    // The state is settled before the news goes out, so handlers find Complete or Failed and not
    // Decoding.
    if (finished)
        TakeEnd();
    // Whoever hears the news may let the picture, and this decoding, go.
    const std::shared_ptr<Link> link = link_;
    // The local share of the link outlives this object. If the handler destroys or cancels the
    // decoding, link->decoding is null and the method returns without touching a member again.
    if (!changed.isEmpty() && news_.changed) {
        news_.changed(changed);
        if (!link->decoding)
            return;
    }
    if (finished && news_.ended)
        news_.ended();
}

void JpegDecoding::TakeColors()
{
    // The table stays empty until the job has one; it is then copied once, replacing the black
    // placeholder.
    if (colorsTaken_ || !job_ || job_->ColorTable().empty())
        return;
    const std::vector<QRgb>& table = job_->ColorTable();
    bitmap_.setColorTable(QList<QRgb>(table.begin(), table.end()));
    colorsTaken_ = true;
}

void JpegDecoding::Draw(QPainter& painter, const QRect& visible)
{
    if (!job_)
        return;
    const bool firstPaint = !firstPaintDone_;
    firstPaintDone_ = true;
    if (firstPaint && state_ == DecodingState::Decoding)
        LookAt(visible);
    // QRect's bottom is inclusive: a visible area with bottom 599 needs 600 rows, or fewer when
    // the picture is shorter.
    const int needed = std::min(visible.bottom() + 1, output_.height());
    // Decodes just far enough for this paint; the Run queued by Start does the rest. A background
    // job is instead waited for, at the first paint only and up to kFirstPaintWait.
    if (atOnce_ && state_ == DecodingState::Decoding)
        job_->RunTo(needed);
    else if (firstPaint && job_->RowsSeen() < needed && !job_->IsFinished() && state_ == DecodingState::Decoding)
        job_->WaitForRows(needed, std::chrono::steady_clock::now() + kFirstPaintWait);
    // The job is asked rather than state_, which stays Decoding until JobChanged has handled the
    // final notice.
    const bool finished = job_->IsFinished();
    const int rows = finished ? output_.height() : job_->RowsDone();
    const int rowsSeen = finished ? output_.height() : job_->RowsSeen();
    if (rows > 0 || finished)
        TakeColors();
    if (finished)
        MakeSteadyRows(visible.top(), visible.bottom() + 1);
    DrawRows(painter, visible, rows, rowsSeen);
    if (!finished && state_ == DecodingState::Decoding && std::chrono::steady_clock::now() - started_ >= kProgressAfter)
        DrawProgress(painter, visible, rowsSeen);
}

// What the first paint shows is what the decoding converts first. Its columns start
// at a whole 4-pixel group: they are drawn as an image of their own, whose rows Qt
// wants 4-byte aligned.
void JpegDecoding::LookAt(const QRect& visible)
{
    const QRect look = visible & QRect(QPoint(0, 0), output_);
    if (look.isEmpty())
        return;
    // A left edge of 10 becomes 8, which is byte 24 of a 3-byte-a-pixel row and so a multiple of
    // 4. The area starts at row 0 even when the visible part starts lower.
    lookedAt_ = QRect(QPoint(look.left() & ~3, 0), QPoint(look.right(), look.bottom()));
    job_->LookAt(lookedAt_.left(), lookedAt_.right() + 1, lookedAt_.bottom() + 1);
}

void JpegDecoding::DrawRows(QPainter& painter, const QRect& visible, int rows, int rowsSeen) const
{
    // With rows 100 and rowsSeen 400, rows 0 to 99 are drawn at full width and rows 100 to 399 in
    // the looked-at columns only.
    DrawFinalPart(painter, visible, QRect(0, 0, output_.width(), std::min(rows, output_.height())));
    if (rowsSeen > rows)
        DrawFinalPart(painter, visible, QRect(lookedAt_.left(), rows, lookedAt_.width(), rowsSeen - rows));
}

// Drawn from an image over the final pixels alone, so nothing reads what is still
// being written, even a smooth scaling's neighbours.
void JpegDecoding::DrawFinalPart(QPainter& painter, const QRect& visible, const QRect& final) const
{
    const QRect part = visible & final;
    if (part.isEmpty())
        return;
    if (final == bitmap_.rect()) {
        painter.drawImage(part.topLeft(), bitmap_, part);
        return;
    }
    const qsizetype stride = bitmap_.bytesPerLine();
    const int pixelBytes = bitmap_.format() == QImage::Format_Indexed8 ? 1 : 3;
    // The band starts at the part's top row and the final area's left column, so the source
    // rectangle is relative to those: a final area from column 8 and a part from column 10 give
    // source x 2.
    QImage band(const_cast<uchar*>(bitmap_.constBits()) + part.top() * stride + final.left() * pixelBytes,
                final.width(), part.height(), stride, bitmap_.format());
    if (bitmap_.format() == QImage::Format_Indexed8)
        band.setColorTable(bitmap_.colorTable());
    painter.drawImage(part.topLeft(), band, QRect(part.left() - final.left(), 0, part.width(), part.height()));
}

void JpegDecoding::DrawProgress(QPainter& painter, const QRect& visible, int rows) const
{
    const QRect undecoded = visible & QRect(0, rows, output_.width(), output_.height() - rows);
    if (undecoded.isEmpty())
        return;
    // Progress counts in thousandths: 250 over a width of 800 gives a bar 200 pixels long. The
    // product is formed in 64 bits so that it cannot overflow int.
    const int length = static_cast<int>(std::int64_t{undecoded.width()} * job_->Progress() / 1000);
    const QRect bar(undecoded.left(), undecoded.top(), length, std::min(kProgressBarHeight, undecoded.height()));
    painter.fillRect(bar, QGuiApplication::palette().color(QPalette::Highlight));
}
