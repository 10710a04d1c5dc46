// Arbitrary bytes read for the picture information panel: the frame's kind,
// libjpeg's header, the profile's description and the camera's EXIF fields, then
// put into the panel's lines. Any read outside the bytes, any libjpeg error that
// escapes, is a crash; so is a width without a header or an orientation out of range.
#include "platform/facts/fact_lines.h"
#include "platform/facts/picture_facts.h"

#include <cstdint>
#include <span>

namespace {

void Require(bool promise)
{
    if (!promise)
        __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const PictureFacts facts = ReadPictureFacts({data, size});
    Require(facts.fileBytes == size);
    Require(facts.orientation >= 1 && facts.orientation <= 8);
    Require(facts.width >= 0 && facts.height >= 0);
    const std::vector<FactLine> lines = DescribePicture("/fuzz/picture.jpg", facts);
    Require(!lines.empty());
    return 0;
}
