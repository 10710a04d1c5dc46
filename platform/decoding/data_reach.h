#pragma once
// How far a file's data can carry the picture it declares. Huffman coding spends at
// least a bit on every block while the data lasts, so a file that declares far more
// blocks than its bytes can code must stop early in its first scan (the data runs
// out, or the decoder stops at a marker); from there libjpeg decodes zero blocks to
// the end of the scan. Such a file is decoded as far as its data goes and then only
// as far as the repeating rows need (steady_rows.h). Kinds whose decoding cannot be
// held to that are refused before anything is allocated.
#include <cstdint>
#include <cstdio>  // jpeglib.h needs FILE

#include <jpeglib.h>

enum class DataReach {
    Whole,      // small enough, or in proportion to its bytes: decoded to the end (so are
                // quantised pictures of up to some 160 megapixels, which have no steady rows)
    UpToItsEnd, // out of proportion: decoded until its data stops, then the steady rows
    Unbounded,  // out of proportion, and its decoding could not be held to its data
};

// For a decompression whose header has been read and whose output settings are
// applied; the source must still stand at the first scan's data, with the rest of
// the file in its buffer (jpeg_mem_src).
DataReach AssessDataReach(const jpeg_decompress_struct& info);

// The scans the file holds from the first one on, as libjpeg would meet them; read
// from the source's buffer without decoding anything.
int CountScans(const jpeg_decompress_struct& info);

// Whether the entropy decoder, having met `marker` inside a scan's data, reads
// nothing more of that scan: every later block of it decodes from zero bits. With
// restart markers libjpeg looks past a restart marker and past an invalid one.
bool EndsScanData(int marker, unsigned int restartInterval);
