#pragma once
// The picture information panel's lines, in the program's words: a label and its
// text, one line for each fact that is known. Toolkit-free.
#include "platform/facts/picture_facts.h"

#include <string>
#include <vector>

struct FactLine {
    std::string label;
    std::string text;
};

// `path` is the picture file's (bytes, as the list holds it).
std::vector<FactLine> DescribePicture(const std::string& path, const PictureFacts& facts);

// "532 bytes", "4.9 MiB (5,123,456 bytes)".
std::string FileSizeText(std::uint64_t bytes);
// "1/250 s", "2 s", "1.5 s".
std::string ExposureText(CameraFacts::Fraction seconds);
