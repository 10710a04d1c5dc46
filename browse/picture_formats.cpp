/*
 * Maps a file extension to a function that makes an empty picture object, from one table built on
 * first use. CreatePictureFor takes the extension from the path and looks it up through
 * FindPictureFormat, while PictureFilterText turns the same table into the dialog's filter. Both
 * walk it backwards, so the entries registered last come first.
 */
#include "browse/picture_formats.h"

#include "browse/core/browse_rules.h"
#include "platform/failures.h"
#include "platform/picture/foreign_graphics.h"
#include "platform/picture/jpeg_image.h"

#include <algorithm>

namespace {

template <class Graphic>
std::unique_ptr<TGraphic> make()
{
    return std::make_unique<Graphic>();
}

std::string lowerAscii(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; });
    return text;
}

}  // namespace

const std::vector<PictureFormat>& PictureFormats()
{
    // Filled once and never changed after: FindPictureFormat hands out pointers into it, which a
    // growing vector would leave dangling.
    static const std::vector<PictureFormat> formats = [] {
        std::vector<PictureFormat> table;
        table.push_back({"wmf", "Metafiles", &make<TMetafile>});
        table.push_back({"emf", "Enhanced Metafiles", &make<TMetafile>});
        table.push_back({"ico", "Icons", &make<TIcon>});
        table.push_back({"bmp", "Bitmaps", &make<TBitmap>});
        table.push_back({"gif", "GIF Image", &make<TGIFImage>});
        table.push_back({"jpeg", "JPEG Image File", &make<TJPEGImage>});
        table.push_back({"jpg", "JPEG Image File", &make<TJPEGImage>});
        // The empty extension matches a path without one; the filter leaves this entry out.
        table.push_back({"", "", &make<TOleGraphic>});
        return table;
    }();
    return formats;
}

const PictureFormat* FindPictureFormat(const std::string& extension)
{
    // The JPEG names the table does not register (.jpe, .jfif) are listed with the
    // others, so they open as JPEG too.
    const std::string wanted = IsJpegExtension(extension) ? std::string("jpg") : lowerAscii(extension);
    const auto& formats = PictureFormats();
    // Were an extension registered twice, the later entry would win.
    for (auto it = formats.rbegin(); it != formats.rend(); ++it)
        if (it->extension == wanted)
            return &*it;
    return nullptr;
}

std::unique_ptr<TGraphic> CreatePictureFor(const std::string& path)
{
    const std::string extension = PictureExtension(path);
    const PictureFormat* format = FindPictureFormat(extension);
    if (!format)
        throw EInvalidGraphic("Unknown picture file extension (." + extension + ")");
    return format->create();
}

std::string PictureFilterText()
{
    std::string descriptions;
    std::string patterns;
    int entries = 0;
    const auto& formats = PictureFormats();
    for (auto it = formats.rbegin(); it != formats.rend(); ++it) {
        if (it->extension.empty())
            continue;
        const std::string pattern = "*." + it->extension;
        // Separators go before each entry but the first: "*.jpg", then "*.jpg;*.jpeg", then
        // "*.jpg;*.jpeg;*.gif".
        if (entries++) {
            descriptions += '|';
            patterns += ';';
        }
        descriptions += it->description + " (" + pattern + ")|" + pattern;
        patterns += pattern;
    }
    // With a single entry an "All" line would only repeat it.
    if (entries > 1)
        return "All (" + patterns + ")|" + patterns + "|" + descriptions;
    return descriptions;
}
