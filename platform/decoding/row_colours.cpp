/*
 * Picks the conversions that take decoded rows to the display's colours. A cheap test on the
 * settings comes first; only if it passes is a source profile found, checked against libjpeg's
 * output colour model and paired with the display's. Opened profiles are shared between decoding
 * threads through one cache behind a mutex.
 */
#include "platform/decoding/row_colours.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

// Profiles met lately, so a folder of pictures with one embedded profile opens it
// once. Decoding threads only; the lock is held for the look-up alone.
class ProfileCache {
public:
    std::shared_ptr<const ColourProfile> Of(const std::shared_ptr<const std::vector<std::uint8_t>>& bytes)
    {
        {
            const std::lock_guard lock(mutex_);
            const auto known = std::find_if(entries_.begin(), entries_.end(),
                                            [&bytes](const Entry& entry) { return *entry.bytes == *bytes; });
            if (known != entries_.end())
                return known->profile;
        }
        // Opened outside the lock, so other threads need not wait; two of them may open and store
        // the same new profile twice, and look-ups then find the earlier entry. A broken profile
        // is kept too, so it is not parsed again.
        Entry entry{bytes, ColourProfile::FromIcc(*bytes)};
        const std::lock_guard lock(mutex_);
        // Eviction goes by insertion, not last use: a ninth profile pushes out the first.
        if (entries_.size() >= kKept)
            entries_.erase(entries_.begin());
        entries_.push_back(entry);
        return entry.profile;
    }

private:
    static constexpr std::size_t kKept = 8;
    struct Entry {
        std::shared_ptr<const std::vector<std::uint8_t>> bytes;
        std::shared_ptr<const ColourProfile> profile;  // none for a broken one
    };
    std::mutex mutex_;
    std::vector<Entry> entries_;
};

ProfileCache& Profiles()
{
    static ProfileCache cache;
    return cache;
}

ColourModel ModelOf(J_COLOR_SPACE output)
{
    return output == JCS_GRAYSCALE ? ColourModel::Gray : output == JCS_CMYK ? ColourModel::Cmyk : ColourModel::Rgb;
}

}  // namespace

bool MayConvertColours(const DecodeSettings& settings)
{
    const ColourTarget& target = settings.target;
    // A profile that later proves broken still counts here, as nothing is opened.
    return target.managed && (settings.colours.profile || settings.colours.adobeRgb || !target.DisplayKey().empty());
}

RowStart BitmapRowStart(const DecodeSettings& settings)
{
    return MayConvertColours(settings) && settings.format == QImage::Format_RGB888 ? RowStart::OffBoundary
                                                                                  : RowStart::Aligned;
}

RowColours ChooseRowColours(const DecodeSettings& settings, J_COLOR_SPACE output)
{
    if (!MayConvertColours(settings))
        return {};
    const ColourProfile& display = settings.target.display ? *settings.target.display : *ColourProfile::Srgb();
    const ColourModel model = ModelOf(output);
    std::shared_ptr<const ColourProfile> source;
    if (settings.colours.profile)
        source = Profiles().Of(settings.colours.profile);
    // An RGB profile cannot read grayscale rows, for instance: the picture then goes on as if it
    // had none.
    if (source && source->Model() != model)
        source.reset();
    if (!source && settings.colours.adobeRgb && model == ColourModel::Rgb)
        source = ColourProfile::AdobeRgb();

    RowColours colours;
    // If Between gives no CMYK conversion, the sRGB case below fills rgb instead.
    if (source && model == ColourModel::Cmyk)
        colours.cmyk = ColourConversion::Between(*source, display);
    else if (source)
        colours.rgb = ColourConversion::Between(*source, display);
    // Untagged pictures (and CMYK ones once made RGB by us) are sRGB.
    if (!colours.cmyk && (!source || model == ColourModel::Cmyk))
        colours.rgb = ColourConversion::Between(*ColourProfile::Srgb(), display);
    return colours;
}
