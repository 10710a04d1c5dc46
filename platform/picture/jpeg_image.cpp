#include "platform/picture/jpeg_image.h"

#include "platform/failures.h"
#include "platform/decoding/background_work.h"
#include "platform/decoding/bitmap_memory.h"
#include "platform/decoding/decode_job.h"
#include "platform/decoding/decode_memory.h"
#include "platform/picture/exif_orientation.h"
#include "platform/decoding/jpeg_scale.h"
#include "platform/decoding/jpeg_decompressor.h"
#include "platform/decoding/thread_priority.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPalette>

#include <algorithm>
#include <new>

namespace {

int decodeCount = 0;

// About one frame: a picture that decodes this fast shows whole at its first paint.
constexpr auto kFirstPaintWait = std::chrono::milliseconds(16);
// Longer decodings show their progress.
constexpr auto kProgressAfter = std::chrono::milliseconds(300);
constexpr int kProgressBarHeight = 3;

struct JpegHeader {
    int width = 0;
    int height = 0;
    bool grayscale = false;
    bool progressive = false;
    DecodeSettings settings;
    int outputWidth = 0;
    int outputHeight = 0;
    std::uint64_t libjpegMemory = 0;
};

JpegHeader ReadHeader(const FileBytes& data)
{
    JpegDecompressor decompressor(data.data(), data.size());
    auto read = [](j_decompress_ptr info) { jpeg_read_header(info, TRUE); };
    decompressor.Run(read);
    const jpeg_decompress_struct& info = decompressor.Info();
    JpegHeader header;
    header.width = static_cast<int>(info.image_width);
    header.height = static_cast<int>(info.image_height);
    header.grayscale = info.jpeg_color_space == JCS_GRAYSCALE;
    header.progressive = info.progressive_mode != FALSE;
    header.settings = DisplaySettings(info);
    auto settle = [&header](j_decompress_ptr info) { ApplyDecodeSettings(info, header.settings); };
    decompressor.Run(settle);
    header.outputWidth = static_cast<int>(info.output_width);
    header.outputHeight = static_cast<int>(info.output_height);
    header.libjpegMemory = LibjpegWorkingMemory(info);
    return header;
}

}  // namespace

struct TJPEGImage::Link {
    TJPEGImage* image;
};

int TJPEGImage::DecodeCount()
{
    return decodeCount;
}

TJPEGImage::~TJPEGImage()
{
    if (job_)
        job_->Stop();
}

void TJPEGImage::LoadFromFile(const std::string& path)
{
    FileBytes data = ReadPictureFile(path);
    JpegHeader header;
    if (!data.empty()) {
        header = ReadHeader(data);
        // Refused now, before anything large is allocated, while the picture shown
        // so far can stay.
        const std::uint64_t bitmap = BitmapByteCount(header.outputWidth, header.outputHeight, header.settings.format);
        if (!FitsDecodingMemory(header.libjpegMemory + bitmap))
            throw EOutOfMemory();
    }
    // A picture object is loaded once (the display makes a new one each time).
    data_ = std::make_shared<const FileBytes>(std::move(data));
    width_ = header.width;
    height_ = header.height;
    outputWidth_ = header.width;
    outputHeight_ = header.height;
    grayscale_ = header.grayscale;
    progressive_ = header.progressive;
    settings_ = header.settings;
    libjpegMemory_ = header.libjpegMemory;
}

const QImage& TJPEGImage::Bitmap() const
{
    MakeSteadyRows(0, outputHeight_);
    return bitmap_;
}

void TJPEGImage::MakeSteadyRows(int first, int last) const
{
    if (!job_ || !job_->IsFinished() || job_->Steady().period == 0)
        return;
    const SteadyRows steady = job_->Steady();
    if (steadyRowsMade_.empty())
        steadyRowsMade_.assign(static_cast<std::size_t>(outputHeight_ - steady.from), false);
    const std::size_t rowBytes = static_cast<std::size_t>(outputWidth_) * (bitmap_.format() == QImage::Format_Indexed8 ? 1 : 3);
    // The pixels are ours alone, shared or not: made in place.
    auto* bits = const_cast<uchar*>(bitmap_.constBits());
    for (int row = std::max(first, steady.from); row < std::min(last, outputHeight_); ++row) {
        const auto made = static_cast<std::size_t>(row - steady.from);
        if (steadyRowsMade_[made])
            continue;
        FillSteadyRows(bits, static_cast<std::size_t>(bitmap_.bytesPerLine()), rowBytes, steady, row, row + 1);
        steadyRowsMade_[made] = true;
    }
}

int TJPEGImage::RowsDecoded() const
{
    if (!job_)
        return 0;
    return job_->IsFinished() ? outputHeight_ : job_->RowsDone();
}

bool TJPEGImage::IsDecoded() const
{
    return data_ == nullptr || data_->empty() || (decodeTried_ && (!job_ || endTaken_));
}

bool TJPEGImage::CreateJob()
{
    decodeTried_ = true;  // a failing decoding is reported once, never retried
    if (!data_ || data_->empty())
        return false;
    ++decodeCount;
    try {
        std::shared_ptr<BitmapMemory> memory = AllocateBitmapMemory(outputWidth_, outputHeight_, settings_.format);
        bitmap_ = BitmapOver(memory, outputWidth_, outputHeight_, settings_.format);
        // Qt crashes on indexed pixels without colours: black until libjpeg's map comes.
        if (settings_.format == QImage::Format_Indexed8)
            bitmap_.setColorTable(QList<QRgb>(256, qRgb(0, 0, 0)));
        const DecodeTarget target{std::move(memory), outputWidth_, outputHeight_, BitmapBytesPerLine(outputWidth_, settings_.format)};
        job_ = std::make_shared<DecodeJob>(data_, settings_, target, libjpegMemory_);
    } catch (const Exception& failure) {
        failure_ = failure.message();
        return false;
    } catch (const std::bad_alloc&) {
        failure_ = EOutOfMemory().message();
        return false;
    }
    return true;
}

bool TJPEGImage::SameDecodingAs(const TJPEGImage& other) const
{
    // A load at another scale has another denominator.
    return data_ && other.data_ && data_->Identity() == other.data_->Identity() && width_ == other.width_
        && height_ == other.height_ && settings_.format == other.settings_.format
        && settings_.scaleNumerator == other.settings_.scaleNumerator
        && settings_.scaleDenominator == other.settings_.scaleDenominator;
}

int TJPEGImage::Orientation() const
{
    return data_ ? ExifOrientation({data_->data(), data_->size()}) : 1;
}

void TJPEGImage::SetDecodeScale(int eighths)
{
    if (eighths == decodeScale_ || (decodeTried_ && !link_))
        return;
    decodeScale_ = eighths;
    settings_.scaleNumerator = eighths;
    settings_.scaleDenominator = kJpegScaleDenominator;
    const QSize output = JpegScaledSize(QSize(width_, height_), eighths);
    outputWidth_ = output.width();
    outputHeight_ = output.height();
    if (!link_)
        return;  // it starts at this scale
    job_->Stop();
    job_.reset();
    link_.reset();
    bitmap_ = QImage();
    rowsAnnounced_ = 0;
    colorsTaken_ = false;
    firstPaintDone_ = false;
    endTaken_ = false;
    steadyRowsMade_.clear();
    decodeTried_ = false;
    StartDecoding(events_);
}

void TJPEGImage::StartDecoding(GraphicEvents events)
{
    events_ = std::move(events);  // a picture made ahead of need gets its control's events
    if (decodeTried_)
        return;
    started_ = std::chrono::steady_clock::now();
    const bool reported = !failure_.empty();
    if (!CreateJob()) {
        if (!reported && !failure_.empty() && events_.failed)
            events_.failed(failure_);
        return;
    }
    std::string failure;
    try {
        link_ = std::make_shared<Link>(Link{this});
        job_->SetOnChange([link = std::weak_ptr<Link>(link_)] {
            PostToWindow([link] {
                if (const std::shared_ptr<Link> alive = link.lock())
                    alive->image->JobChanged();
            });
        });
        failure = RunInBackground([job = job_, idle = events_.idle] {
                                      if (idle)
                                          LowerThisThreadPriority();
                                      job->Run();
                                  },
                                  [job = std::weak_ptr<DecodeJob>(job_)] {
                                      if (const std::shared_ptr<DecodeJob> alive = job.lock())
                                          alive->Stop();
                                  });
    } catch (const std::bad_alloc&) {
        failure = EOutOfMemory().message();
    }
    if (failure.empty())
        return;
    // Not started: the decoding has ended with that failure.
    job_.reset();
    link_.reset();
    bitmap_ = QImage();
    failure_ = failure;
    if (!reported && events_.failed)
        events_.failed(failure_);
}

void TJPEGImage::JobChanged()
{
    job_->TakeChange();
    const int rows = job_->RowsDone();
    const bool finished = job_->IsFinished();
    if (rows > 0 || finished)
        TakeColors();
    QRect changed;
    if (finished)
        changed = QRect(0, rowsAnnounced_, outputWidth_, outputHeight_ - rowsAnnounced_);  // failed: all the rest
    else if (rows > rowsAnnounced_)
        changed = QRect(0, rowsAnnounced_, outputWidth_, rows - rowsAnnounced_);
    if (!finished && std::chrono::steady_clock::now() - started_ >= kProgressAfter)
        changed |= QRect(0, rows, outputWidth_, outputHeight_ - rows);  // the progress bar
    rowsAnnounced_ = finished ? outputHeight_ : rows;
    endTaken_ = finished;
    if (!changed.isEmpty() && events_.changed)
        events_.changed(changed);
    if (finished && failure_.empty() && !job_->Failure().empty()) {
        failure_ = job_->Failure();
        if (events_.failed)
            events_.failed(failure_);
    }
    if (finished && events_.ended)
        events_.ended();
}

void TJPEGImage::TakeColors()
{
    if (colorsTaken_ || !job_ || job_->ColorTable().empty())
        return;
    const std::vector<QRgb>& table = job_->ColorTable();
    bitmap_.setColorTable(QList<QRgb>(table.begin(), table.end()));
    colorsTaken_ = true;
}

void TJPEGImage::Draw(QPainter& painter, const QRect& visible)
{
    if (!data_ || data_->empty())
        return;
    if (!decodeTried_) {
        // Not shown in the picture control: decoded here, whole.
        if (CreateJob()) {
            job_->Run();
            TakeColors();
            MakeSteadyRows(visible.top(), visible.bottom() + 1);
            failure_ = job_->Failure();
            endTaken_ = true;
        }
        DrawRows(painter, visible, outputHeight_);
        if (!failure_.empty())
            throw Exception(failure_);
        return;
    }
    if (!job_)
        return;
    int rows = job_->RowsDone();
    if (!firstPaintDone_) {
        firstPaintDone_ = true;
        const int needed = std::min(visible.bottom() + 1, outputHeight_);
        if (rows < needed && !job_->IsFinished()) {
            job_->WaitForRows(needed, std::chrono::steady_clock::now() + kFirstPaintWait);
            rows = job_->RowsDone();
        }
    }
    const bool finished = job_->IsFinished();
    if (rows > 0 || finished)
        TakeColors();
    if (finished)
        MakeSteadyRows(visible.top(), visible.bottom() + 1);
    DrawRows(painter, visible, finished ? outputHeight_ : rows);
    if (!finished && std::chrono::steady_clock::now() - started_ >= kProgressAfter)
        DrawProgress(painter, visible, rows);
}

void TJPEGImage::DrawRows(QPainter& painter, const QRect& visible, int rows) const
{
    const QRect part = visible & QRect(0, 0, bitmap_.width(), std::min(rows, bitmap_.height()));
    if (part.isEmpty())
        return;
    if (rows >= bitmap_.height()) {
        painter.drawImage(part.topLeft(), bitmap_, part);
        return;
    }
    // A view of the finished rows only, so nothing reads rows still being written.
    const qsizetype stride = bitmap_.bytesPerLine();
    QImage band(const_cast<uchar*>(bitmap_.constBits()) + part.top() * stride, bitmap_.width(), part.height(),
                stride, bitmap_.format());
    if (bitmap_.format() == QImage::Format_Indexed8)
        band.setColorTable(bitmap_.colorTable());
    painter.drawImage(part.topLeft(), band, QRect(part.left(), 0, part.width(), part.height()));
}

void TJPEGImage::DrawProgress(QPainter& painter, const QRect& visible, int rows) const
{
    const QRect undecoded = visible & QRect(0, rows, outputWidth_, outputHeight_ - rows);
    if (undecoded.isEmpty())
        return;
    const int length = static_cast<int>(std::int64_t{undecoded.width()} * job_->Progress() / 1000);
    const QRect bar(undecoded.left(), undecoded.top(), length, std::min(kProgressBarHeight, undecoded.height()));
    painter.fillRect(bar, QGuiApplication::palette().color(QPalette::Highlight));
}
