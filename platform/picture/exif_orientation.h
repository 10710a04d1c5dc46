#pragma once
// The camera's orientation tag of a JPEG file, read straight from the file's bytes.
#include <cstddef>
#include <span>

// The value 1..8 of the orientation tag (0x0112) in IFD0 of the file's "Exif" APP1
// segment, in either byte order. 1 (rows stored as shown) when the file has no
// such tag, the tag holds anything else, or the data around it is faulty. Reads
// nothing outside `jpeg`, whatever it holds.
int ExifOrientation(std::span<const unsigned char> jpeg);
