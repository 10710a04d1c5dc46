#include "platform/picture/shown_bitmap.h"

#include "platform/decoding/background_work.h"
#include "platform/decoding/decode_memory.h"
#include "platform/decoding/steady_rows.h"
#include "platform/decoding/thread_priority.h"
#include "platform/picture/area_scaler.h"
#include "platform/picture/jpeg_image.h"
#include "platform/picture/orientation.h"


namespace {

// Scaling reads every source pixel once: up to this many it takes less than a
// frame and is done at once.
constexpr std::int64_t kPixelsMadeAtOnce = std::int64_t{1} << 20;

// The rows of a decoded bitmap, its repeating rows read from the rows they repeat
// (never made). The source shares the bitmap's pixels: nothing writes the rows it
// reads once the decoding has ended.
RowSource RowsOf(const TJPEGImage& picture)
{
    const QImage bitmap = picture.BitmapSoFar();
    const SteadyRows steady = picture.Steady();
    RowSource source;
    source.size = bitmap.size();
    source.indexed = bitmap.format() == QImage::Format_Indexed8;
    if (source.indexed)
        source.colors = bitmap.colorTable();
    // Without a period the repeat begins at the bitmap's height, past the last row, so no row
    // counts as a repeat.
    source.repeatFrom = steady.period > 0 ? steady.from : bitmap.height();
    source.period = steady.period;
    // The lambda holds its own QImage, so the rows stay readable on the background thread after
    // this function returns. constScanLine never detaches, so no copy of the pixels is made.
    source.row = [bitmap](int y) { return bitmap.constScanLine(y); };
    return source;
}

// Rows that repeat cost nothing: a bitmap 1000 wide and 5000 high that repeats from row 200 counts
// 200,000 pixels, not 5,000,000.
std::int64_t PixelsRead(const RowSource& source)
{
    const std::int64_t rows = source.period > 0 ? source.repeatFrom : source.size.height();
    return rows * source.size.width();
}

QImage Made(const RowSource& source, QSize size, int orientation, const std::atomic<bool>* stop)
{
    // The turn comes after the scaling, so the scaling aims at the size before the turn. A null
    // result is passed on unturned.
    const QImage scaled = AreaScaled(source, OrientedSize(size, orientation), stop);
    return scaled.isNull() ? scaled : Oriented(scaled, orientation);
}

// What the picture brought, made ahead of need, when it is what is asked for.
QImage MadeAhead(const TJPEGImage& picture, std::int64_t source, QSize size, int orientation)
{
    const TJPEGImage::MadeAhead& ahead = picture.MadeAheadOfView();
    const bool same = ahead.source == source && ahead.size == size && ahead.orientation == orientation;
    return same ? ahead.image : QImage();
}

}  // namespace

ShownBitmap::ShownBitmap(std::function<void()> ready, Priority priority)
    : ready_(std::move(ready)), priority_(priority)
{
}

bool ShownBitmap::MadeAnew(QSize stored, int orientation, QSize size)
{
    const QSize shown = OrientedSize(stored, orientation);
    // One smaller side is enough: 400 x 300 shown unturned at 400 x 200 is made anew, at 400 x 300
    // it is not.
    return size.width() < shown.width() || size.height() < shown.height();
}

ShownBitmap::~ShownBitmap()
{
    stopWork();
}

void ShownBitmap::Drop()
{
    stopWork();
    asked_ = made_ = Request();
    image_ = QImage();
}

void ShownBitmap::stopWork()
{
    // The flag ends the scaling early; dropping the link covers a result already posted, which
    // then finds no owner. Both are needed, as a stop can come after the thread's last look at the
    // flag.
    if (stop_)
        stop_->store(true);
    stop_.reset();
    link_.reset();
    working_ = false;
}

QImage ShownBitmap::At(const TJPEGImage* jpeg, QSize size, int orientation)
{
    if (!jpeg || !jpeg->IsDecoded() || jpeg->BitmapSoFar().isNull() || size.isEmpty()) {
        Drop();
        return QImage();
    }
    const Request request{jpeg->BitmapSoFar().cacheKey(), size, orientation};
    if (request == made_)
        return image_;
    if (request == asked_ && working_)
        return QImage();
    stopWork();
    asked_ = request;
    if (QImage ahead = MadeAhead(*jpeg, request.source, size, orientation); !ahead.isNull()) {
        made_ = request;
        image_ = std::move(ahead);
        return image_;
    }
    const RowSource source = RowsOf(*jpeg);
    if (!FitsDecodingMemory(AreaScalingMemory(source, OrientedSize(size, orientation)))) {
        made_ = request;
        image_ = QImage();
        return image_;
    }
    // Ahead of need nothing is made on the window's thread.
    if (priority_ == Priority::Shown && PixelsRead(source) <= kPixelsMadeAtOnce) {
        image_ = Made(source, size, orientation, nullptr);
        // Not made for lack of memory: the next paint tries again.
        made_ = image_.isNull() ? Request() : request;
        return image_;
    }
    link_ = std::make_shared<Link>(Link{this});
    stop_ = std::make_shared<std::atomic<bool>>(false);
    working_ = true;
    const bool started = RunInBackground(
        [source, size, orientation, stop = stop_, link = std::weak_ptr<Link>(link_), request,
         ahead = priority_ == Priority::Ahead] {
            if (ahead)
                LowerThisThreadPriority();
            QImage made = Made(source, size, orientation, stop.get());
            if (stop->load())
                return;
            PostToWindow([link, request, made = std::move(made)] {
                if (const std::shared_ptr<Link> alive = link.lock())
                    alive->owner->take(request, made);
            });
        },
        [stop = stop_] { stop->store(true); }).empty();
    if (!started) {
        // Without a thread the view keeps drawing what it has.
        stopWork();
        made_ = request;
        image_ = QImage();
    }
    return QImage();
}

QImage ShownBitmap::Ready(const TJPEGImage* jpeg, QSize size, int orientation) const
{
    if (!jpeg || !jpeg->IsDecoded() || jpeg->BitmapSoFar().isNull())
        return QImage();
    const Request request{jpeg->BitmapSoFar().cacheKey(), size, orientation};
    return request == made_ ? image_ : MadeAhead(*jpeg, request.source, size, orientation);
}

QImage ShownBitmap::LastMade(const TJPEGImage* jpeg, int& orientation) const
{
    if (!jpeg || image_.isNull() || jpeg->BitmapSoFar().cacheKey() != made_.source)
        return QImage();
    orientation = made_.orientation;
    return image_;
}

void ShownBitmap::take(const Request& request, const QImage& made)
{
    if (request != asked_)
        return;
    // All state is settled before the callback, so a call to At from inside it finds the request
    // made.
    link_.reset();
    stop_.reset();
    working_ = false;
    made_ = request;
    image_ = made;
    if (ready_)
        ready_();
}
