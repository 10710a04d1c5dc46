#pragma once
// JPEG test pictures made on the fly with libjpeg's compressor, a plain libjpeg
// decode to compare against, and small file helpers. No binary fixtures needed.
#include <QMetaType>
#include <QRgb>
#include <QTemporaryDir>

#include <string>
#include <string_view>
#include <vector>

using Bytes = std::vector<unsigned char>;

enum class JpegColors {
    Rgb,        // a smooth colourful gradient
    Grayscale,  // the same gradient's luminance
    // Four solid quadrants of ink: cyan (top left), magenta (top right), yellow
    // (bottom left) and half black (bottom right). "Adobe" files carry the Adobe
    // marker and, as Adobe's programs do, store every value inverted (255 = no ink);
    // the plain one has no Adobe marker and stores the inks as they are.
    AdobeCmyk,
    AdobeYcck,
    PlainCmyk,
    // Four solid RGB quadrants, so any turn or mirror shows: see QuadrantColor.
    RgbQuadrants,
    Solid,  // every pixel JpegRecipe::solid
};

struct JpegRecipe {
    int width = 64;
    int height = 48;
    JpegColors colors = JpegColors::Rgb;
    bool progressive = false;
    // Progressive only: 0 for libjpeg's standard progression, otherwise exactly this
    // many scans (4..191; Rgb only).
    int scanCount = 0;
    int restartInterval = 0;  // MCUs between restart markers; 0 for none
    int quality = 90;
    Bytes app1 = {};  // when not empty, written as an APP1 marker with these contents
    Bytes icc = {};   // when not empty, embedded as the picture's ICC profile (APP2 chunks)
    QRgb solid = 0;   // JpegColors::Solid only
    // The first component's sampling factors, the others' staying 1 x 1; 0 keeps
    // libjpeg's default (2 x 2 for YCbCr and YCCK, 1 x 1 otherwise).
    int samplingAcross = 0;
    int samplingDown = 0;
    bool arithmetic = false;  // arithmetic coding in place of Huffman's
};

Bytes MakeJpeg(const JpegRecipe& recipe);

Q_DECLARE_METATYPE(Bytes)
Q_DECLARE_METATYPE(JpegColors)
Q_DECLARE_METATYPE(JpegRecipe)

// The colour of the Rgb fixture at (x, y); the Grayscale fixture is its luminance.
QRgb PatternColor(int x, int y, int width, int height);
// The colour of the RgbQuadrants fixture at (x, y): red, green (top left, right),
// blue, white (bottom left, right).
QRgb QuadrantColor(int x, int y, int width, int height);

Bytes BytesOf(std::string_view text);
Bytes Truncated(const Bytes& data, std::size_t size);
// The same data with its frame header (baseline or progressive) declaring another size.
Bytes WithDeclaredSize(Bytes data, int width, int height);
// Offset of the first byte of entropy-coded data (just after the first SOS
// segment); 0 when there is none.
std::size_t ScanDataOffset(const Bytes& data);
// Puts the marker FF <marker> into the first scan's entropy-coded data, about
// `fraction` of the way through it (never splitting a stuffed FF 00 pair).
Bytes WithMarkerInScanData(const Bytes& data, double fraction, unsigned char marker);

void WriteFileBytes(const std::string& path, const Bytes& data);
Bytes ReadFileBytes(const std::string& path);
// A temporary folder removed with its contents; FilePath joins a name to it.
class TempDir {
public:
    TempDir();
    std::string Path() const;
    std::string FilePath(std::string_view name) const;
    // Writes data to the named file in the folder and returns its full path.
    std::string Write(std::string_view name, const Bytes& data) const;

private:
    QTemporaryDir dir_;
};

// What plain libjpeg makes of the data: its default settings, block smoothing on,
// and with `quantize` the 236-colour quantisation (libjpeg's defaults otherwise).
// A libjpeg error stops the decode; the rows read before it are kept.
struct ReferenceDecode {
    int width = 0;
    int height = 0;
    int components = 0;           // bytes per pixel in `pixels`: 1 (indexed or gray) or 3
    std::vector<unsigned char> pixels;  // tightly packed rows, `rowsRead` of them valid
    int rowsRead = 0;
    std::vector<QRgb> colorMap;   // quantised output only
    int errorCode = 0;            // libjpeg's message code; 0 when the decode succeeded
};
ReferenceDecode DecodeWithLibjpeg(const Bytes& data, bool quantize);
