#pragma once
// What a JPEG file says of itself, for the picture information panel: read from
// its header and markers only (no decoding), so it costs well under a frame even
// for a camera's largest files. Toolkit-free.
#include "platform/facts/camera_facts.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

enum class JpegProcess { Baseline, Extended, Progressive, Lossless, Hierarchical };
enum class JpegCoding { Huffman, Arithmetic };

struct PictureFacts {
    std::uint64_t fileBytes = 0;
    // From the first frame header (SOFn) in the file, found whatever libjpeg makes of it.
    std::optional<JpegProcess> process;
    JpegCoding coding = JpegCoding::Huffman;
    // The rest needs libjpeg to have read the header: width 0 when it could not.
    int width = 0;
    int height = 0;
    int orientation = 1;  // the camera's tag, 1..8
    std::string colourModel;  // "YCbCr", "grayscale", "RGB", "CMYK", "YCCK"
    std::string subsampling;  // "4:2:0" and the like; empty for one component
    std::optional<int> quality;  // the estimate
    std::string profile;  // the embedded profile's description, or what stands for it
    CameraFacts camera;
};

// Any bytes: what cannot be read is left out; never fails.
PictureFacts ReadPictureFacts(std::span<const unsigned char> jpeg);
