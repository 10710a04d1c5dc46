#pragma once
// An ICC colour profile, checked once: LittleCMS opens it within its limits and its
// colour space is one a JPEG picture or a display can have. Toolkit-free; immutable.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

enum class ColourModel { Rgb, Gray, Cmyk };

class ColourProfile {
public:
    // Profiles larger than this count as none.
    static constexpr std::size_t kMaxBytes = std::size_t{4} << 20;

    // nullptr when the bytes are no usable profile: too large, refused by LittleCMS,
    // over the memory or processor limits, or of a colour space other than RGB, gray
    // or CMYK, or of a class that cannot describe a picture or a display.
    static std::shared_ptr<const ColourProfile> FromIcc(std::vector<std::uint8_t> bytes);
    // What an untagged picture or display is.
    static std::shared_ptr<const ColourProfile> Srgb();
    // Adobe RGB (1998): the camera file rules' option colour space (EXIF "R03").
    static std::shared_ptr<const ColourProfile> AdobeRgb();

    ColourModel Model() const { return model_; }
    // The profile's own name (its description), empty when it has none.
    const std::string& Name() const { return name_; }
    // sRGB, or a profile that converts to sRGB without changing a pixel.
    bool IsSrgb() const { return srgb_; }
    // The rendering intent the profile's header names (ICC: 0 perceptual,
    // 1 relative colorimetric, 2 saturation, 3 absolute colorimetric).
    int Intent() const { return intent_; }
    const std::vector<std::uint8_t>& Bytes() const { return bytes_; }
    // Equal for profiles of equal contents (a digest of the bytes).
    const std::string& Key() const { return key_; }

    ColourProfile(std::vector<std::uint8_t> bytes, ColourModel model, std::string name, bool srgb, int intent,
                  std::string key)
        : bytes_(std::move(bytes)), model_(model), name_(std::move(name)), srgb_(srgb), intent_(intent),
          key_(std::move(key))
    {
    }

private:
    std::vector<std::uint8_t> bytes_;
    ColourModel model_;
    std::string name_;
    bool srgb_;
    int intent_;
    std::string key_;
};

// An embedded profile's description, read by LittleCMS within its limits and without
// the checks FromIcc makes; empty when LittleCMS refuses the bytes or there is none.
std::string IccDescription(const std::vector<std::uint8_t>& bytes);
