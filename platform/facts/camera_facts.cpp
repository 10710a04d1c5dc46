/*
 * Parses an EXIF segment with libexif and copies out the values that are present and of the
 * expected type. ReadCameraFacts owns the parsed data for the length of the call, and a Reader
 * borrows it. The typed getters look an entry up through Find and check its format and size before
 * reading its bytes. A value that fails a check becomes an empty string or nullopt, so one bad tag
 * leaves the others as they are.
 */
#include "platform/facts/camera_facts.h"

#include "platform/colour/exif_data.h"

#include <algorithm>

namespace {

// Keeps a reference, so it must not outlive the ExifData. The byte order is fetched once and used
// for each number, since EXIF data may be stored in either order.
class Reader {
public:
    // libexif takes no const data, though it only reads here.
    explicit Reader(ExifData& data) : data_(data), order_(exif_data_get_byte_order(&data)) {}

    const ExifEntry* Find(ExifIfd ifd, ExifTag tag) const
    {
        return data_.ifd[ifd] ? exif_content_get_entry(data_.ifd[ifd], tag) : nullptr;
    }

    std::string Text(ExifIfd ifd, ExifTag tag) const
    {
        const ExifEntry* entry = Find(ifd, tag);
        if (!entry || entry->format != EXIF_FORMAT_ASCII || !entry->data)
            return {};
        const auto* bytes = reinterpret_cast<const char*>(entry->data);
        // The search is bounded by the entry's size, so a text without a closing NUL ends there.
        std::string text(bytes, std::find(bytes, bytes + entry->size, '\0'));
        for (char& c : text)
            if (c < 0x20 || c > 0x7E)
                c = '?';
        const auto blank = [](char c) { return c == ' '; };
        // A text of blanks only is emptied here, and the next erase then has nothing to remove.
        text.erase(text.begin(), std::find_if_not(text.begin(), text.end(), blank));
        text.erase(std::find_if_not(text.rbegin(), text.rend(), blank).base(), text.end());
        return text;
    }

    std::optional<CameraFacts::Fraction> Fraction(ExifIfd ifd, ExifTag tag) const
    {
        // A RATIONAL is two 32-bit numbers, hence the 8 bytes. Only the first is read if there are
        // more.
        const ExifEntry* entry = Find(ifd, tag);
        if (!entry || entry->format != EXIF_FORMAT_RATIONAL || entry->components < 1 || !entry->data
            || entry->size < 8)
            return std::nullopt;
        const ExifRational value = exif_get_rational(entry->data, order_);
        // A zero numerator counts as unknown too; ExposureText relies on this, as it divides by
        // the numerator.
        if (value.numerator == 0 || value.denominator == 0)
            return std::nullopt;
        return CameraFacts::Fraction{value.numerator, value.denominator};
    }

    std::optional<double> Number(ExifIfd ifd, ExifTag tag) const
    {
        const auto fraction = Fraction(ifd, tag);
        if (!fraction)
            return std::nullopt;
        // The cast comes first, so 28/10 gives 2.8 and not 2.
        return static_cast<double>(fraction->numerator) / fraction->denominator;
    }

    // The first of a SHORT or LONG entry's values; none for zero ("unknown").
    std::optional<std::uint32_t> Whole(ExifIfd ifd, ExifTag tag) const
    {
        const ExifEntry* entry = Find(ifd, tag);
        if (!entry || entry->components < 1 || !entry->data)
            return std::nullopt;
        // Stays zero for another format or too short an entry, which then ends as nullopt below.
        std::uint32_t value = 0;
        if (entry->format == EXIF_FORMAT_SHORT && entry->size >= 2)
            value = exif_get_short(entry->data, order_);
        else if (entry->format == EXIF_FORMAT_LONG && entry->size >= 4)
            value = exif_get_long(entry->data, order_);
        if (value == 0)
            return std::nullopt;
        return value;
    }

private:
    const ExifData& data_;
    ExifByteOrder order_;
};

}  // namespace

CameraFacts ReadCameraFacts(std::span<const std::uint8_t> exif)
{
    CameraFacts facts;
    const ExifDataPtr data = ReadExifData(exif);
    if (!data)
        return facts;
    const Reader read(*data);
    facts.dateTaken = read.Text(EXIF_IFD_EXIF, EXIF_TAG_DATE_TIME_ORIGINAL);
    // Falls back on the main directory's date, which may be that of a later change to the file.
    if (facts.dateTaken.empty())
        facts.dateTaken = read.Text(EXIF_IFD_0, EXIF_TAG_DATE_TIME);
    facts.make = read.Text(EXIF_IFD_0, EXIF_TAG_MAKE);
    facts.model = read.Text(EXIF_IFD_0, EXIF_TAG_MODEL);
    facts.lens = read.Text(EXIF_IFD_EXIF, EXIF_TAG_LENS_MODEL);
    facts.exposure = read.Fraction(EXIF_IFD_EXIF, EXIF_TAG_EXPOSURE_TIME);
    facts.fNumber = read.Number(EXIF_IFD_EXIF, EXIF_TAG_FNUMBER);
    facts.iso = read.Whole(EXIF_IFD_EXIF, EXIF_TAG_ISO_SPEED_RATINGS);
    facts.focalLength = read.Number(EXIF_IFD_EXIF, EXIF_TAG_FOCAL_LENGTH);
    facts.focalLength35 = read.Whole(EXIF_IFD_EXIF, EXIF_TAG_FOCAL_LENGTH_IN_35MM_FILM);
    // libexif defines the GPS tags as macros outside the ExifTag enumeration, hence the casts.
    // Only the presence of both entries is tested; the coordinates are not read.
    facts.location = read.Find(EXIF_IFD_GPS, static_cast<ExifTag>(EXIF_TAG_GPS_LATITUDE))
                     && read.Find(EXIF_IFD_GPS, static_cast<ExifTag>(EXIF_TAG_GPS_LONGITUDE));
    return facts;
}
