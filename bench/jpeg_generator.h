#pragma once
// Photograph-like JPEGs for the benchmarks: smooth light and colour gradients,
// patches of mid-scale texture and fine sensor noise, so that the entropy decoding
// costs what it costs on a real photograph (a flat picture decodes far too fast).
#include <vector>

struct GeneratedJpeg {
    int width = 0;
    int height = 0;
    bool progressive = false;
    bool grayscale = false;
    int quality = 90;
};

std::vector<unsigned char> MakePhotoJpeg(const GeneratedJpeg& recipe);
