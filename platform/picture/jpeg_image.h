#pragma once
// A JPEG picture: loading keeps the file's bytes and reads only the header. Shown
// in the picture control, it decodes top-down on a thread of its own from the
// moment it is shown, and draws the rows decoded so far (a small picture decodes
// at once instead; its news comes as a thread's would); drawn without having been
// started, it decodes whole at its first Draw. Either way the bitmap is kept for
// every later paint.
#include "platform/files/file_bytes.h"
#include "platform/decoding/decode_settings.h"
#include "platform/picture/graphic.h"

#include <QImage>

#include <cstdint>
#include <memory>

class JpegDecoding;
struct SteadyRows;

class TJPEGImage : public TGraphic {
public:
    TJPEGImage();
    // Stops a decoding still running, without waiting for it.
    ~TJPEGImage() override;

    // An empty file loads as a 0 x 0 picture. Fails with EFOpenError, EJPEG (libjpeg's
    // code for a faulty header) or EOutOfMemory (libjpeg's working memory and the
    // bitmap would not fit the available memory); the object is unchanged then.
    void LoadFromBytes(std::shared_ptr<const FileBytes> bytes) override;
    int Width() const override { return width_; }
    int Height() const override { return height_; }
    void StartDecoding(GraphicEvents events) override;
    // Its bitmap, once its decoding has ended.
    std::uint64_t HeldMemory() const override;
    // Full size (8) unless set. A decoding under way in the background at another
    // scale is dropped for a new one at this scale (a failure it reported is not
    // reported again); a picture decoded at its Draw keeps its scale. A complete
    // bitmap given up for a larger scale stays as the stand-in until the new one is
    // complete.
    void SetDecodeScale(int eighths) override;
    // Where its colours go from now on. A decoding under way in the background whose
    // pixels this changes is dropped for a new one, the complete bitmap standing in
    // until the new one is complete.
    void SetColourTarget(const ColourTarget& target);
    // Its pixels would be the same for that target as they are for its own.
    bool SameColoursFor(const ColourTarget& target) const;
    // Draws the decoded rows; where none are yet, nothing (the control's face shows).
    // The first paint of a picture decoding in the background waits a frame's time
    // at most for its visible rows.
    void Draw(QPainter& painter, const QRect& visible) override;

    // The camera's orientation tag in the file (1..8; 1 when it has none).
    int Orientation() const;

    // The decoding at the current scale; none before it starts.
    const JpegDecoding* Decoding() const { return decoding_.get(); }
    // At the decode scale. Null until the decoding starts; complete once IsDecoded(); after a failed
    // decode, as the failure left it. Rows left to be made from the repeating rows
    // of a file that ended early are made here, every one of them.
    const QImage& Bitmap() const;
    // The decoding has ended and the window's thread has taken the news (its
    // failure is reported or on its way), or there is nothing to decode.
    bool IsDecoded() const;
    // Rows [0, RowsDecoded()) of the bitmap are final.
    int RowsDecoded() const;
    // The decoding's failure message, empty when none (yet).
    const std::string& DecodeFailure() const { return failure_; }
    bool IsGrayscale() const { return grayscale_; }
    bool IsProgressive() const { return progressive_; }
    // Certain to decode within a frame's time: shown, it decodes on the window's
    // thread, the rows its first paint needs at that paint and the rest from the
    // event loop, since a thread's start and the trips to it would cost more.
    bool DecodesWithinAFrame() const;
    int DecodeScale() const { return decodeScale_; }

    // Read from the same state of the same file (device, inode, size, times), and
    // decoding to the same bitmap size and format.
    bool SameDecodingAs(const TJPEGImage& other) const;
    // The bytes' file and its state when they were read; none for an empty file.
    const FileIdentity& Identity() const;
    // The file's bytes as loaded, shared; null before a load.
    const std::shared_ptr<const FileBytes>& FileData() const { return data_; }
    // The bitmap as it is, its repeating rows not made yet (no cost).
    const QImage& BitmapSoFar() const;
    // While a decoding at a larger scale is under way, the complete bitmap of the
    // scale before it, to be shown enlarged meanwhile; null otherwise.
    const QImage& StandIn() const { return standIn_; }
    // Where the bitmap's rows repeat once the decoding has ended (none before):
    // those rows are in BitmapSoFar() only once Bitmap() or a draw has made them.
    SteadyRows Steady() const;

    // A view's smooth picture of the complete bitmap, made before the picture was
    // shown (see ShownBitmap); it serves only the bitmap it was made from.
    struct MadeAhead {
        std::int64_t source = 0;  // the bitmap's cache key
        QSize size;
        int orientation = 1;
        QImage image;
    };
    void KeepMadeAhead(MadeAhead made) { madeAhead_ = std::move(made); }
    const MadeAhead& MadeAheadOfView() const { return madeAhead_; }

private:
    void NewDecoding();
    void DecodeAgain();
    bool DrawnSoon() const;
    void DecodingEnded();
    void NoteFailure(const std::string& message);
    bool HasPixels() const { return data_ && !data_->empty(); }

    std::shared_ptr<const FileBytes> data_;
    int width_ = 0;
    int height_ = 0;
    int decodeScale_ = 8;
    int outputWidth_ = 0;  // the bitmap's size, at the decode scale
    int outputHeight_ = 0;
    bool grayscale_ = false;
    bool progressive_ = false;
    DecodeSettings settings_;
    std::uint64_t libjpegMemory_ = 0;
    bool fitsAFrame_ = false;  // decodes within a frame when there are no colours to convert

    std::unique_ptr<JpegDecoding> decoding_;
    QImage standIn_;
    MadeAhead madeAhead_;
    bool inBackground_ = false;  // started by StartDecoding, not by a Draw
    GraphicEvents events_;
    std::string failure_;  // reported once, whichever decoding met it
};
