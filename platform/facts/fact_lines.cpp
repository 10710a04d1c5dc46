/*
 * Turns the facts read from a picture into labelled lines of text, in a fixed order.
 * DescribePicture passes each text through one helper that drops empty ones, so a missing fact
 * leaves no line, and it tests optional values before formatting them. Decimal, shared by the
 * size, exposure, aperture and focal length texts, keeps their numbers alike.
 */
#include "platform/facts/fact_lines.h"

#include <cmath>
#include <cstdio>

namespace {

// One decimal at most, none when it is zero: "2.8", "8", "4.3".
std::string Decimal(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    std::string result = text;
    // Rounding comes before the cut, so 7.96 becomes "8.0" and then "8".
    if (result.size() > 2 && result.ends_with(".0"))
        result.resize(result.size() - 2);
    return result;
}

// Puts a comma before a digit when the count of digits from it to the end is a multiple of three:
// 1234567 gets them at i = 1 and i = 4, giving "1,234,567". Testing i > 0 keeps 123456 from
// starting with one.
std::string Grouped(std::uint64_t value)
{
    const std::string digits = std::to_string(value);
    std::string grouped;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            grouped += ',';
        grouped += digits[i];
    }
    return grouped;
}

std::string Dimensions(int width, int height)
{
    return std::to_string(width) + " x " + std::to_string(height);
}

const char* ProcessName(JpegProcess process)
{
    switch (process) {
    case JpegProcess::Baseline: return "baseline";
    case JpegProcess::Extended: return "extended";
    case JpegProcess::Progressive: return "progressive";
    case JpegProcess::Lossless: return "lossless";
    case JpegProcess::Hierarchical: return "hierarchical";
    }
    return "";
}

// EXIF's "2024:06:01 14:03:22" as "2024-06-01 14:03:22"; anything else as it is.
std::string DateText(std::string date)
{
    // The length is tested first, so that positions 4 and 7 exist.
    if (date.size() >= 10 && date[4] == ':' && date[7] == ':') {
        date[4] = '-';
        date[7] = '-';
    }
    return date;
}

// "Canon" and "Canon EOS R5" make "Canon EOS R5"; "NIKON CORPORATION" and
// "NIKON D850" make "NIKON D850".
std::string CameraText(const std::string& make, const std::string& model)
{
    // With both empty the result is empty too, and the Camera line is left out.
    if (make.empty() || model.empty())
        return make.empty() ? model : make;
    // Without a blank, find gives npos and substr takes the whole make. The comparison minds case,
    // so a model that spells the brand differently is joined to the full make.
    const std::string brand = make.substr(0, make.find(' '));
    return model.starts_with(brand) ? model : make + " " + model;
}

// focalLength must hold a value, which DescribePicture checks first; the film equivalent may be
// missing.
std::string FocalLengthText(const CameraFacts& camera)
{
    std::string text = Decimal(*camera.focalLength) + " mm";
    if (camera.focalLength35)
        text += " (" + std::to_string(*camera.focalLength35) + " mm in 35 mm film)";
    return text;
}

}  // namespace

std::string FileSizeText(std::uint64_t bytes)
{
    if (bytes < 1024)
        return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
    static const char* const kUnits[] = {"KiB", "MiB", "GiB", "TiB"};
    double value = static_cast<double>(bytes) / 1024;
    std::size_t unit = 0;
    // Stops at the last unit, so larger sizes stay in TiB. For 5,123,456 bytes the value goes from
    // 5003.4 KiB to 4.886 MiB and is shown as "4.9 MiB".
    while (value >= 1024 && unit + 1 < std::size(kUnits)) {
        value /= 1024;
        ++unit;
    }
    return Decimal(value) + " " + kUnits[unit] + " (" + Grouped(bytes) + " bytes)";
}

std::string ExposureText(CameraFacts::Fraction seconds)
{
    // Below a second the fraction is turned over and rounded to a whole number: 10/2500 gives
    // "1/250 s". The numerator must not be zero.
    if (seconds.numerator < seconds.denominator)
        return "1/" + Decimal(std::round(static_cast<double>(seconds.denominator) / seconds.numerator)) + " s";
    return Decimal(static_cast<double>(seconds.numerator) / seconds.denominator) + " s";
}

std::vector<FactLine> DescribePicture(const std::string& path, const PictureFacts& facts)
{
    std::vector<FactLine> lines;
    const auto add = [&lines](const char* label, std::string text) {
        if (!text.empty())
            lines.push_back({label, std::move(text)});
    };
    // A file directly under the root has its slash at 0, where substr would give an empty text and
    // lose the line; a path without a slash gets no Folder line.
    const std::size_t slash = path.rfind('/');
    add("File", slash == std::string::npos ? path : path.substr(slash + 1));
    if (slash != std::string::npos)
        add("Folder", slash == 0 ? "/" : path.substr(0, slash));
    add("Size", FileSizeText(facts.fileBytes));
    // Zero means that libjpeg could not read the header.
    if (facts.width > 0) {
        std::string size = Dimensions(facts.width, facts.height) + " pixels";
        if (facts.orientation >= 5)  // the tags that turn by a quarter
            size += ", " + Dimensions(facts.height, facts.width) + " as the camera turned it";
        add("Dimensions", size);
    }
    // The coding has a default value, so it means something only when a frame header set the
    // process.
    if (facts.process)
        add("JPEG", std::string(ProcessName(*facts.process)) + ", "
                        + (facts.coding == JpegCoding::Arithmetic ? "arithmetic" : "Huffman") + " coding");
    add("Colour", facts.colourModel);
    add("Subsampling", facts.subsampling);
    if (facts.quality)
        add("Quality", "about " + std::to_string(*facts.quality));
    add("Profile", facts.profile);
    const CameraFacts& camera = facts.camera;
    add("Taken", DateText(camera.dateTaken));
    add("Camera", CameraText(camera.make, camera.model));
    add("Lens", camera.lens);
    if (camera.exposure)
        add("Exposure", ExposureText(*camera.exposure));
    if (camera.fNumber)
        add("Aperture", "f/" + Decimal(*camera.fNumber));
    if (camera.iso)
        add("ISO", std::to_string(*camera.iso));
    if (camera.focalLength)
        add("Focal length", FocalLengthText(camera));
    if (camera.location)
        add("Location", "stored");
    return lines;
}
