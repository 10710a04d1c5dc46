// Building conversions with LittleCMS, one kind per source colour model, and keeping
// the last few pairs.
#include "platform/colour/colour_conversion.h"

#include "platform/colour/lcms_limits.h"
#include "platform/colour/linear_display.h"
#include "platform/colour/rgb_lut.h"
#include "platform/colour/rgb_matrix.h"

#include <algorithm>
#include <array>
#include <mutex>
#include <new>
#include <string>
#include <vector>

namespace {

// RGB pixels through a transform of ours. Table entries go through it as pixels do, so
// a palette shows the colours an RGB picture of the same colours would.
class RgbConversion : public ColourConversion {
public:
    // Leaves the output row untouched: an RGB source has no ink, so callers pick the method by the
    // source's colour model.
    void ConvertCmyk(const std::uint8_t*, std::uint8_t*, std::size_t, bool) const override {}
    void ConvertTable(std::uint32_t* colours, std::size_t count) const override
    {
        constexpr std::size_t kRun = 256;
        std::array<std::uint8_t, kRun * 3> rgb;
        // Entries are unpacked to R, G, B bytes in a fixed stack buffer, so no table size needs a
        // heap allocation. 300 entries take two runs, 256 and then 44; a count of zero does
        // nothing.
        for (std::size_t done = 0; done < count; done += kRun) {
            const std::size_t run = std::min(kRun, count - done);
            std::uint32_t* entries = colours + done;
            for (std::size_t i = 0; i < run; ++i) {
                rgb[i * 3] = static_cast<std::uint8_t>(entries[i] >> 16);
                rgb[i * 3 + 1] = static_cast<std::uint8_t>(entries[i] >> 8);
                rgb[i * 3 + 2] = static_cast<std::uint8_t>(entries[i]);
            }
            ConvertRgb(rgb.data(), run);
            // Only the low 24 bits are replaced; the top byte of each entry, its alpha, stays as
            // it came.
            for (std::size_t i = 0; i < run; ++i)
                entries[i] = (entries[i] & 0xFF000000u) | std::uint32_t{rgb[i * 3]} << 16 |
                             std::uint32_t{rgb[i * 3 + 1]} << 8 | rgb[i * 3 + 2];
        }
    }
};

// RGB through a sampled table, for profile pairs that BuildRgbMatrix turns down. The transforms
// are read in the constructor only, since Build destroys them when it returns; `linear` may be
// null.
class LutConversion final : public RgbConversion {
public:
    LutConversion(cmsHTRANSFORM floatTransform, RgbLutNodes nodes, const RgbLutLinearLight* linear)
    {
        SampleRgbLut(floatTransform, nodes, lut_, linear);
    }
    void ConvertRgb(std::uint8_t* pixels, std::size_t count) const override { ApplyRgbLut(lut_, pixels, count); }

private:
    RgbLut lut_;
};

// RGB through a matrix held by value, so it depends on neither the profiles nor the context it was
// built from.
class MatrixConversion final : public RgbConversion {
public:
    explicit MatrixConversion(const RgbMatrix& matrix) : matrix_(matrix) {}
    void ConvertRgb(std::uint8_t* pixels, std::size_t count) const override { ApplyRgbMatrix(matrix_, pixels, count); }
    bool UsesMatrix() const override { return true; }

private:
    RgbMatrix matrix_;
};

// Every gray level's colour, made once.
class GrayConversion final : public ColourConversion {
public:
    explicit GrayConversion(cmsHTRANSFORM transform)
    {
        std::array<std::uint8_t, 256> grays;
        std::array<std::uint8_t, 256 * 3> rgb;
        for (int level = 0; level < 256; ++level)
            grays[level] = static_cast<std::uint8_t>(level);
        // One call converts all 256 levels, after which the transform is no longer needed and the
        // object is read-only.
        cmsDoTransform(transform, grays.data(), rgb.data(), 256);
        for (int level = 0; level < 256; ++level)
            colours_[level] = std::uint32_t{rgb[level * 3]} << 16 | std::uint32_t{rgb[level * 3 + 1]} << 8 |
                              rgb[level * 3 + 2];
    }

    void ConvertRgb(std::uint8_t*, std::size_t) const override {}
    void ConvertCmyk(const std::uint8_t*, std::uint8_t*, std::size_t, bool) const override {}
    void ConvertTable(std::uint32_t* colours, std::size_t count) const override
    {
        // A gray entry has the same level in its three colour bytes, so reading one of them is
        // enough: 0x80404040 looks up level 0x40 and keeps 0x80 on top. The stored colours have a
        // zero top byte, which is what lets the OR keep the entry's own.
        for (std::size_t i = 0; i < count; ++i)
            colours[i] = (colours[i] & 0xFF000000u) | colours_[(colours[i] >> 8) & 0xFF];
    }

private:
    std::array<std::uint32_t, 256> colours_{};
};

// LittleCMS's own transform (without its one-pixel cache, so threads may share it);
// inverted ink is turned back in small runs on the stack.
class CmykConversion final : public ColourConversion {
public:
    CmykConversion(std::unique_ptr<LcmsContext> context, LcmsTransform transform)
        : context_(std::move(context)), transform_(std::move(transform))
    {
    }

    void ConvertRgb(std::uint8_t*, std::size_t) const override {}
    void ConvertTable(std::uint32_t*, std::size_t) const override {}
    void ConvertCmyk(const std::uint8_t* cmyk, std::uint8_t* rgb, std::size_t count, bool inverted) const override
    {
        if (!inverted) {
            cmsDoTransform(transform_.get(), cmyk, rgb, static_cast<cmsUInt32Number>(count));
            return;
        }
        // The source row is const, so the complement goes into a buffer: ink 0 becomes 255. With
        // 300 pixels, the second run has 44, read from byte 1024 of the ink and written from byte
        // 768 of the RGB row.
        constexpr std::size_t kRun = 256;
        std::array<std::uint8_t, kRun * 4> ink;
        for (std::size_t done = 0; done < count; done += kRun) {
            const std::size_t run = std::min(kRun, count - done);
            for (std::size_t i = 0; i < run * 4; ++i)
                ink[i] = static_cast<std::uint8_t>(~cmyk[done * 4 + i]);
            cmsDoTransform(transform_.get(), ink.data(), rgb + done * 3, static_cast<cmsUInt32Number>(run));
        }
    }

private:
    std::unique_ptr<LcmsContext> context_;  // outlives the transform made in it
    // Declared after context_ because members are destroyed in reverse order: the transform goes
    // first, while its context still exists.
    LcmsTransform transform_;
};

// Makes the conversion for one pair, or null when LittleCMS cannot open a profile or make the
// transform. The context is declared before the profiles and transforms so that it ends after
// them; in the CMYK case it moves into the result, which is still alive when the local profiles
// close.
std::shared_ptr<const ColourConversion> Build(const ColourProfile& source, const ColourProfile& display)
{
    // Each conversion writes three bytes per pixel or an RGB table entry, so only an RGB display
    // profile fits.
    if (display.Model() != ColourModel::Rgb)
        return nullptr;
    auto context = std::make_unique<LcmsContext>();
    const LcmsProfile from = OpenLcmsProfile(*context, source.Bytes());
    const LcmsProfile to = OpenLcmsProfile(*context, display.Bytes());
    if (!from || !to)
        return nullptr;
    // Chosen once, so every transform made below, and the matrix, follow the same rendering
    // intent.
    const cmsUInt32Number intent = ChooseIntent(from.get(), to.get(), source.Intent());
    const auto transform = [&](cmsUInt32Number in, cmsUInt32Number out, cmsUInt32Number flags) {
        return LcmsTransform(cmsCreateTransformTHR(context->Get(), from.get(), in, to.get(), out, intent,
                                                   kLcmsTransformFlags | flags));
    };
    switch (source.Model()) {
    case ColourModel::Rgb:
        // The float transform serves twice: BuildRgbMatrix gets it along with the profiles, and if
        // that declines, the lookup table is sampled from it.
        if (const LcmsTransform sampler = transform(TYPE_RGB_FLT, TYPE_RGB_FLT, 0)) {
            const auto matrix = std::make_unique<RgbMatrix>();
            if (BuildRgbMatrix(from.get(), to.get(), intent, sampler.get(), *matrix))
                return std::make_shared<const MatrixConversion>(*matrix);
            // A source with its own device-to-PCS table gets evenly spaced nodes; one without gets
            // nodes that follow its response.
            const bool table = cmsIsTag(from.get(), cmsSigAToB0Tag) || cmsIsTag(from.get(), cmsSigDToB0Tag);
            const RgbLutNodes nodes = table ? RgbLutNodes::Even : RgbLutNodes::FollowResponse;
            // The grid in the display's linear light where LittleCMS gives it unclipped.
            const LinearDisplay linear = LinearDisplayOf(*context, display.Bytes());
            // Optional: without a linear profile, or if this transform fails, toLinear is null and
            // the table is sampled without linear light.
            const LcmsTransform toLinear(linear.profile ? cmsCreateTransformTHR(context->Get(), from.get(), TYPE_RGB_FLT,
                                                                                linear.profile.get(), TYPE_RGB_FLT,
                                                                                intent, kLcmsTransformFlags)
                                                        : nullptr);
            const RgbLutLinearLight light{toLinear.get(), linear.Inverses()};
            return std::make_shared<const LutConversion>(sampler.get(), nodes, toLinear ? &light : nullptr);
        }
        return nullptr;
    case ColourModel::Gray:
        if (const LcmsTransform grays = transform(TYPE_GRAY_8, TYPE_RGB_8, 0))
            return std::make_shared<const GrayConversion>(grays.get());
        return nullptr;
    case ColourModel::Cmyk:
        // This transform is kept and used from const calls on several threads, hence no cache; the
        // RGB and gray ones are used only while building. Not const, so that it can be moved.
        if (LcmsTransform inks = transform(TYPE_CMYK_8, TYPE_RGB_8, cmsFLAGS_NOCACHE))
            return std::make_shared<const CmykConversion>(std::move(context), std::move(inks));
        return nullptr;
    }
    return nullptr;
}

// The last few pairs built (failures too, so a folder of pictures with a profile
// LittleCMS refuses does not rebuild it for each), most recent first.
class ConversionCache {
public:
    // True means the pair is known, even if `conversion` comes back null because building it
    // failed; false means it has to be built.
    bool Find(const std::string& pair, std::shared_ptr<const ColourConversion>& conversion)
    {
        const std::lock_guard lock(mutex_);
        const auto found = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.pair == pair; });
        if (found == entries_.end())
            return false;
        // Moves the hit to the front and shifts those before it back: A, B, C with a hit on C
        // becomes C, A, B. `found` then points at another entry, so the result is read from the
        // front.
        std::rotate(entries_.begin(), found, found + 1);
        conversion = entries_.front().conversion;
        return true;
    }

    // What is kept for `pair`: `built`, or what another thread kept meanwhile.
    std::shared_ptr<const ColourConversion> Keep(const std::string& pair, std::shared_ptr<const ColourConversion> built)
    {
        const std::lock_guard lock(mutex_);
        // Looked up again because the lock was free while the caller built: two threads may have
        // built the same pair, and both must end up sharing the first one kept.
        const auto found = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.pair == pair; });
        if (found != entries_.end())
            return found->conversion;
        // A ninth pair drops the one unused for longest. Pictures still holding that conversion
        // keep it alive through their shared pointer.
        if (entries_.size() == kEntries)
            entries_.pop_back();
        entries_.insert(entries_.begin(), {pair, built});
        return built;
    }

private:
    static constexpr std::size_t kEntries = 8;
    struct Entry {
        std::string pair;
        std::shared_ptr<const ColourConversion> conversion;
    };
    std::mutex mutex_;
    std::vector<Entry> entries_;
};

}  // namespace

std::shared_ptr<const ColourConversion> ColourConversion::Between(const ColourProfile& source,
                                                                  const ColourProfile& display)
{
    // Null here means there is nothing to convert. Two sRGB profiles count as equal even when
    // their keys differ.
    if ((source.IsSrgb() && display.IsSrgb()) || source.Key() == display.Key())
        return nullptr;
    static ConversionCache cache;
    try {
        // Source first, then display: the opposite direction is a different conversion and gets
        // its own entry.
        const std::string pair = source.Key() + display.Key();
        std::shared_ptr<const ColourConversion> conversion;
        if (cache.Find(pair, conversion))
            return conversion;
        // Build runs before Keep takes the lock, so a slow build does not hold up other threads'
        // lookups.
        return cache.Keep(pair, Build(source, display));
    } catch (const std::bad_alloc&) {
        return nullptr;  // not kept: there may be memory for it next time
    }
}
