/*
 * Turns a file path and a box into a small picture in two steps joined by a PreviewSource.
 * ReadPreviewSource picks libjpeg or a Qt reader by extension, then records the picture's sizes
 * and the memory its decoding takes. DecodePreview follows the choice stored there and decodes
 * from the same bytes, so the file is not read again. Failures in either step come back as an
 * empty result, null bytes or a null image, never as an exception.
 */
#include "platform/dialog/picture_preview.h"

#include "platform/decoding/bitmap_memory.h"
#include "platform/decoding/decode_job.h"
#include "platform/decoding/row_colours.h"
#include "platform/decoding/decode_memory.h"
#include "platform/decoding/jpeg_decompressor.h"
#include "platform/decoding/jpeg_scale.h"
#include "platform/decoding/picture_colours.h"
#include "platform/picture/fitted_size.h"

#include <QBuffer>
#include <QImageReader>

#include <algorithm>

namespace {

// The text after the last "." of the file's name, in lower case; empty without one.
std::string Extension(const std::string& path)
{
    // Looking for both characters stops at the last slash, so a dot in a folder name does not
    // count: "old.jpg/scan" gives an empty extension, "old/scan.JPG" gives "jpg".
    const std::size_t dot = path.find_last_of("./");
    if (dot == std::string::npos || path[dot] != '.')
        return {};
    std::string extension = path.substr(dot + 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : char(c); });
    return extension;
}

bool IsJpeg(const std::string& extension)
{
    return extension == "jpg" || extension == "jpeg";
}

// Qt's reader for the extension; empty when there is none here.
QByteArray QtFormat(const std::string& extension)
{
    if (extension == "gif" || extension == "bmp" || extension == "ico")
        return QByteArray::fromStdString(extension);
    return {};
}

// Widened to 64 bits before multiplying: 40000 x 30000 pixels take 4,800,000,000 bytes, too many
// for 32 bits. An invalid QSize, whose sides are -1, counts as 0.
std::uint64_t RgbaBytes(QSize size)
{
    return std::uint64_t(std::max(size.width(), 0)) * std::uint64_t(std::max(size.height(), 0)) * 4;
}

void ReadJpegHeader(PreviewSource& source, QSize box)
{
    JpegDecompressor decompressor(source.bytes->data(), source.bytes->size());
    auto read = [](j_decompress_ptr info) {
        // Must come before the header is read: libjpeg drops the contents of such markers unless
        // told beforehand to keep them.
        KeepColourMarkers(info);
        jpeg_read_header(info, TRUE);
    };
    decompressor.Run(read);
    const jpeg_decompress_struct& info = decompressor.Info();
    source.size = QSize(static_cast<int>(info.image_width), static_cast<int>(info.image_height));
    source.settings = DisplaySettings(info);
    source.settings.colours = ReadPictureColours(decompressor);
    source.shown = FittedSize(source.size, box);
    // The scale follows from the fitted size and has to be settled before the output size is read
    // below, which in turn gives the bitmap's share of the memory.
    source.settings.scaleNumerator = JpegScaleNumerator(source.size, source.shown);
    source.settings.scaleDenominator = kJpegScaleDenominator;
    auto settle = [&source](j_decompress_ptr info) { ApplyDecodeSettings(info, source.settings); };
    decompressor.Run(settle);
    source.output = QSize(static_cast<int>(info.output_width), static_cast<int>(info.output_height));
    source.libjpegMemory = LibjpegWorkingMemory(info);
    source.memory = source.libjpegMemory
        + BitmapByteCount(source.output.width(), source.output.height(), source.settings.format);
    source.jpeg = true;
}

// Qt's reader over the file's bytes, reading only the format its extension names.
class BytesReader {
public:
    // The bytes are not copied, so they must outlive the reader. The members' order matters too:
    // the buffer points to data_ and the reader to the buffer, and they are destroyed in reverse.
    BytesReader(const FileBytes& bytes, const QByteArray& format)
        : data_(QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()),
                                        static_cast<qsizetype>(bytes.size()))),
          buffer_(&data_)
    {
        buffer_.open(QIODevice::ReadOnly);
        reader_.setDevice(&buffer_);
        reader_.setFormat(format);
        reader_.setAutoDetectImageFormat(false);
    }
    QImageReader& operator*() { return reader_; }
    QImageReader* operator->() { return &reader_; }

private:
    QByteArray data_;
    QBuffer buffer_;
    QImageReader reader_;
};

void ReadQtHeader(PreviewSource& source, QSize box)
{
    BytesReader reader(*source.bytes, source.format);
    source.size = reader->size();
    if (!reader->canRead() || source.size.isEmpty()) {
        // Null bytes are the mark for nothing to preview, tested by DecodePreview and by
        // PreviewLoader::Decide.
        source.bytes.reset();
        return;
    }
    source.shown = FittedSize(source.size, box);
    // Readers that cannot scale while reading give the whole picture, scaled down after.
    source.output = reader->supportsOption(QImageIOHandler::ScaledSize) ? source.shown : source.size;
    // A reader that cannot scale needs both bitmaps at once: 4000 x 3000 shown at 400 x 300 counts
    // 48,000,000 + 480,000 bytes. Otherwise the one bitmap is counted.
    source.memory = RgbaBytes(source.output) + (source.output == source.shown ? 0 : RgbaBytes(source.shown));
}

// Expects settings.target to be filled in already; PreviewLoader::Decide does so between reading
// and decoding.
PreviewPicture DecodeJpeg(const PreviewSource& source, const std::atomic<bool>& stop)
{
    const DecodeSettings& settings = source.settings;
    const int width = source.output.width();
    const int height = source.output.height();
    std::shared_ptr<BitmapMemory> memory =
        AllocateBitmapMemory(width, height, settings.format, BitmapRowStart(settings));
    const std::size_t bytesPerLine = BitmapBytesPerLine(width, settings.format);
    DecodeJob job(source.bytes, settings, DecodeTarget{memory, width, height, bytesPerLine}, source.libjpegMemory);
    // The job tells of its progress every few milliseconds: the moment to look
    // whether the preview is still wanted.
    job.SetOnChange([&job, &stop] {
        job.TakeChange();
        if (stop.load())
            job.Stop();
    });
    // Catches a stop set before the run, without waiting for the job's first report.
    if (stop.load())
        return {};
    job.Run();
    // A stopped or failed job leaves an incomplete bitmap, which is not shown.
    if (job.IsStopped() || !job.Failure().empty())
        return {};
    if (const SteadyRows steady = job.Steady(); steady.period > 0) {
        // Bytes of pixels in a row, without any padding at its end: 100 pixels take 100 bytes when
        // indexed, else 300. A format of another pixel size would need its own case here.
        const std::size_t rowBytes = std::size_t(width) * (settings.format == QImage::Format_Indexed8 ? 1 : 3);
        FillSteadyRows(memory->Bits(), bytesPerLine, rowBytes, steady, steady.from, height);
    }
    QImage image = BitmapOver(memory, width, height, settings.format);
    if (settings.format == QImage::Format_Indexed8)
        image.setColorTable(QList<QRgb>(job.ColorTable().begin(), job.ColorTable().end()));
    // The second value stays the picture's own size, not the decoded one: FittedPictureView fits
    // by it and compares it with the image to see whether a larger load is needed.
    return {image, source.size};
}

PreviewPicture DecodeWithQt(const PreviewSource& source)
{
    BytesReader reader(*source.bytes, source.format);
    if (source.output != source.size)
        reader->setScaledSize(source.output);
    QImage image = reader->read();
    if (image.isNull())
        return {};
    // Scales down what a reader gave whole. The proportions are already in the fitted size, so
    // they need no keeping here.
    if (image.size() != source.shown)
        image = image.scaled(source.shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return {image, source.size};
}

}  // namespace

// Goes by the name alone, without touching the file. It has to accept the same extensions as
// ReadPreviewSource.
bool HasPicturePreview(const std::string& path)
{
    const std::string extension = Extension(path);
    return IsJpeg(extension) || !QtFormat(extension).isEmpty();
}

PreviewSource ReadPreviewSource(const std::string& path, QSize box)
{
    if (box.isEmpty())
        return {};
    PreviewSource source;
    try {
        const std::string extension = Extension(path);
        source.format = QtFormat(extension);
        if (!IsJpeg(extension) && source.format.isEmpty())
            return {};
        source.bytes = std::make_shared<const FileBytes>(ReadPictureFile(path));
        // Returns a fresh source rather than the one begun, so its bytes are null, not merely
        // empty.
        if (source.bytes->empty())
            return {};
        if (IsJpeg(extension))
            ReadJpegHeader(source, box);
        else
            ReadQtHeader(source, box);
    } catch (...) {
        return {};  // a picture that cannot be read shows nothing
    }
    return source;
}

PreviewPicture DecodePreview(const PreviewSource& source, const std::atomic<bool>& stop)
{
    if (!source.bytes)
        return {};
    try {
        return source.jpeg ? DecodeJpeg(source, stop) : DecodeWithQt(source);
    } catch (...) {
        return {};
    }
}
