#pragma once
// The registered picture formats: extension to picture class, and the open
// dialog's filter built from them.
#include "platform/picture/graphic.h"

#include <memory>
#include <string>
#include <vector>

struct PictureFormat {
    std::string extension;  // lower case; empty for files without an extension
    std::string description;
    std::unique_ptr<TGraphic> (*create)();
};

// In registration order.
const std::vector<PictureFormat>& PictureFormats();

// Searches from the last entry to the first, letter case ignored (ASCII); every
// JPEG extension finds the JPEG entry.
const PictureFormat* FindPictureFormat(const std::string& extension);

// A new, empty picture object of the class the path's extension is registered
// with; fails with EInvalidGraphic when none is.
std::unique_ptr<TGraphic> CreatePictureFor(const std::string& path);

// "All (*.jpg;...)|*.jpg;...|JPEG Image File (*.jpg)|*.jpg|...".
std::string PictureFilterText();
