#include "platform/picture/jpeg_image.h"

#include "platform/failures.h"
#include "platform/decoding/bitmap_memory.h"
#include "platform/decoding/data_reach.h"
#include "platform/decoding/decode_memory.h"
#include "platform/decoding/jpeg_decompressor.h"
#include "platform/decoding/jpeg_scale.h"
#include "platform/decoding/picture_colours.h"
#include "platform/decoding/row_colours.h"
#include "platform/picture/exif_orientation.h"
#include "platform/picture/jpeg_decoding.h"

#include <new>

namespace {

// What libjpeg-turbo decodes well within a frame's time on a slow core: a
// sequential picture of up to 2 MP, or a progressive one of up to 1 MP in no more
// scans than encoders make (progressive scans each pass over the whole picture).
// The bytes bound the entropy decoding whatever the scale.
constexpr std::int64_t kPixelsWithinAFrame = std::int64_t{1} << 21;
constexpr std::int64_t kProgressivePixelsWithinAFrame = std::int64_t{1} << 20;
constexpr int kUsualScans = 12;
constexpr std::size_t kBytesWithinAFrame = std::size_t{2} << 20;

struct JpegHeader {
    int width = 0;
    int height = 0;
    bool grayscale = false;
    bool progressive = false;
    DecodeSettings settings;
    int outputWidth = 0;
    int outputHeight = 0;
    std::uint64_t libjpegMemory = 0;
    bool decodesWithinAFrame = false;
};

bool DecodesWithinAFrame(const jpeg_decompress_struct& info, std::size_t bytes)
{
    const std::int64_t pixels = std::int64_t{info.image_width} * info.image_height;
    if (bytes > kBytesWithinAFrame || pixels > kPixelsWithinAFrame)
        return false;
    const bool oneScan = !info.progressive_mode && info.comps_in_scan == info.num_components;
    return oneScan || (pixels <= kProgressivePixelsWithinAFrame && CountScans(info) <= kUsualScans);
}

JpegHeader ReadHeader(const FileBytes& data)
{
    JpegDecompressor decompressor(data.data(), data.size());
    auto read = [](j_decompress_ptr info) {
        KeepColourMarkers(info);
        jpeg_read_header(info, TRUE);
    };
    decompressor.Run(read);
    const jpeg_decompress_struct& info = decompressor.Info();
    JpegHeader header;
    header.width = static_cast<int>(info.image_width);
    header.height = static_cast<int>(info.image_height);
    header.grayscale = info.jpeg_color_space == JCS_GRAYSCALE;
    header.progressive = info.progressive_mode != FALSE;
    header.settings = DisplaySettings(info);
    header.settings.colours = ReadPictureColours(decompressor);
    header.settings.target = CurrentColourTarget();
    auto settle = [&header](j_decompress_ptr info) { ApplyDecodeSettings(info, header.settings); };
    decompressor.Run(settle);
    header.outputWidth = static_cast<int>(info.output_width);
    header.outputHeight = static_cast<int>(info.output_height);
    header.libjpegMemory = LibjpegWorkingMemory(info);
    header.decodesWithinAFrame = DecodesWithinAFrame(info, data.size());
    return header;
}

}  // namespace

TJPEGImage::TJPEGImage() = default;

// The decoding stops at its next rows; its thread is joined like every other.
TJPEGImage::~TJPEGImage() = default;

void TJPEGImage::LoadFromBytes(std::shared_ptr<const FileBytes> bytes)
{
    JpegHeader header;
    if (!bytes->empty()) {
        header = ReadHeader(*bytes);
        // Refused now, before anything large is allocated, while the picture shown
        // so far can stay.
        const std::uint64_t bitmap = BitmapByteCount(header.outputWidth, header.outputHeight, header.settings.format);
        if (!FitsDecodingMemory(header.libjpegMemory + bitmap))
            throw EOutOfMemory();
    }
    // A picture object is loaded once (the display makes a new one each time).
    data_ = std::move(bytes);
    width_ = header.width;
    height_ = header.height;
    outputWidth_ = header.width;
    outputHeight_ = header.height;
    grayscale_ = header.grayscale;
    progressive_ = header.progressive;
    settings_ = header.settings;
    libjpegMemory_ = header.libjpegMemory;
    fitsAFrame_ = header.decodesWithinAFrame;
}

const QImage& TJPEGImage::Bitmap() const
{
    static const QImage none;
    return decoding_ ? decoding_->Bitmap() : none;
}

const QImage& TJPEGImage::BitmapSoFar() const
{
    static const QImage none;
    return decoding_ ? decoding_->BitmapSoFar() : none;
}

SteadyRows TJPEGImage::Steady() const
{
    return decoding_ ? decoding_->Steady() : SteadyRows{};
}

int TJPEGImage::RowsDecoded() const
{
    return decoding_ ? decoding_->RowsDone() : 0;
}

std::uint64_t TJPEGImage::HeldMemory() const
{
    return IsDecoded() ? static_cast<std::uint64_t>(Bitmap().sizeInBytes()) : 0;
}

bool TJPEGImage::IsDecoded() const
{
    if (!HasPixels())
        return true;
    if (!decoding_)
        return !failure_.empty();  // no decoding could be made
    return (decoding_->State() == DecodingState::Complete || decoding_->State() == DecodingState::Failed);
}

const FileIdentity& TJPEGImage::Identity() const
{
    static const FileIdentity none;
    return data_ ? data_->Identity() : none;
}

bool TJPEGImage::SameDecodingAs(const TJPEGImage& other) const
{
    // A load at another scale has another denominator.
    return data_ && other.data_ && data_->Identity() == other.data_->Identity() && width_ == other.width_
        && height_ == other.height_ && settings_.format == other.settings_.format
        && settings_.scaleNumerator == other.settings_.scaleNumerator
        && settings_.scaleDenominator == other.settings_.scaleDenominator && settings_.target == other.settings_.target;
}

int TJPEGImage::Orientation() const
{
    return data_ ? ExifOrientation({data_->data(), data_->size()}) : 1;
}

void TJPEGImage::SetDecodeScale(int eighths)
{
    if (eighths == decodeScale_ || (decoding_ && !inBackground_))
        return;
    decodeScale_ = eighths;
    settings_.scaleNumerator = eighths;
    settings_.scaleDenominator = kJpegScaleDenominator;
    const QSize output = JpegScaledSize(QSize(width_, height_), eighths);
    outputWidth_ = output.width();
    outputHeight_ = output.height();
    if (decoding_)
        DecodeAgain();  // otherwise it starts at this scale
}

// A conversion may have to be built first, which is never the window's work.
bool TJPEGImage::DecodesWithinAFrame() const
{
    return fitsAFrame_ && !MayConvertColours(settings_);
}

bool TJPEGImage::SameColoursFor(const ColourTarget& target) const
{
    DecodeSettings other = settings_;
    other.target = target;
    return settings_.target == target || (!MayConvertColours(settings_) && !MayConvertColours(other));
}

void TJPEGImage::SetColourTarget(const ColourTarget& target)
{
    if (decoding_ && !inBackground_)
        return;  // decoded at its draw: it keeps its pixels, as it keeps its scale
    const bool samePixels = SameColoursFor(target);
    settings_.target = target;
    if (decoding_ && !samePixels)
        DecodeAgain();
}

// A complete picture stands in for the new one until that is complete; one with
// repeating rows to make would have to be made whole first, and is not.
void TJPEGImage::DecodeAgain()
{
    const bool complete = decoding_->State() == DecodingState::Complete;
    if (complete && decoding_->Steady().period == 0 && decoding_->BitmapSoFar().width() <= outputWidth_)
        standIn_ = decoding_->BitmapSoFar();
    else if (complete)
        standIn_ = QImage();
    decoding_.reset();  // cancelled
    NewDecoding();
}

void TJPEGImage::StartDecoding(GraphicEvents events)
{
    events_ = std::move(events);  // a picture made ahead of need gets its control's events
    if (decoding_ || !HasPixels())
        return;
    inBackground_ = true;
    NewDecoding();
}

void TJPEGImage::NewDecoding()
{
    // Made from the bitmap this decoding replaces: it can serve no view any more.
    madeAhead_ = {};
    try {
        decoding_ = std::make_unique<JpegDecoding>(data_, settings_, QSize(outputWidth_, outputHeight_), libjpegMemory_);
    } catch (const std::bad_alloc&) {
        // No memory for a decoding: the picture fails as a decoding that runs out does,
        // and counts as decoded, so nothing waits for it.
        NoteFailure(EOutOfMemory().message());
        return;
    }
    if (decoding_->State() == DecodingState::Failed) {
        NoteFailure(decoding_->Failure());
        return;
    }
    JpegDecoding::News news;
    news.changed = [this](const QRect& pixels) {
        if (events_.changed)
            events_.changed(pixels);
    };
    news.ended = [this] { DecodingEnded(); };
    using Where = JpegDecoding::Where;
    const Where where = events_.idle                           ? Where::Idle
                        : DecodesWithinAFrame() && DrawnSoon() ? Where::AtOnce
                                                               : Where::Background;
    if (!decoding_->Start(std::move(news), where))
        NoteFailure(decoding_->Failure());
    else if (events_.started)
        events_.started();
}

bool TJPEGImage::DrawnSoon() const
{
    return !events_.drawnSoon || events_.drawnSoon();
}

void TJPEGImage::DecodingEnded()
{
    standIn_ = QImage();
    if (decoding_->State() == DecodingState::Failed)
        NoteFailure(decoding_->Failure());
    if (events_.ended)
        events_.ended();
}

void TJPEGImage::NoteFailure(const std::string& message)
{
    if (!failure_.empty())
        return;
    failure_ = message;
    if (events_.failed)
        events_.failed(failure_);
}

void TJPEGImage::Draw(QPainter& painter, const QRect& visible)
{
    if (!HasPixels())
        return;
    if (!decoding_ && !failure_.empty())
        return;  // no decoding could be made
    if (!decoding_) {
        // Not shown in the picture control: decoded here, whole.
        decoding_ = std::make_unique<JpegDecoding>(data_, settings_, QSize(outputWidth_, outputHeight_), libjpegMemory_);
        decoding_->RunHere();
        failure_ = decoding_->Failure();
        decoding_->Draw(painter, visible);
        if (!failure_.empty())
            throw Exception(failure_);
        return;
    }
    // Decoding again in other colours: the old pixels until the new rows come.
    if (!standIn_.isNull() && standIn_.size() == QSize(outputWidth_, outputHeight_))
        painter.drawImage(visible.topLeft(), standIn_, visible);
    decoding_->Draw(painter, visible);
}
