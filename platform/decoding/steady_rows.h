#pragma once
// A file that ends early costs what it holds, not what it declares. Once libjpeg's
// Huffman decoder has come to the end of the data in the first scan (the file ran
// out, or it stopped at a marker it reads no further than), every later block of
// that scan decodes from zero coefficients, restart markers or not: the rows below
// are all the same. The watch checks the repetition on decoded rows and says when
// decoding may stop; the rest of the bitmap is then filled from the repeating rows
// when, and only when, those rows are wanted.
#include "platform/decoding/jpeg_decompressor.h"

#include <cstddef>

// Rows [from, height) repeat rows [from - period, from); none when period is 0.
struct SteadyRows {
    int from = 0;
    int period = 0;
};

class SteadyRowsWatch {
public:
    // Whether the repetition can be proven for this decompression (started, with
    // its data ended at point): Huffman-coded, unquantised output, the data ended
    // in a first scan that holds every component.
    SteadyRowsWatch(const jpeg_decompress_struct& info, const EndOfDataPoint& point);

    // After rows have been decoded into the bitmap: the repetition, once proven.
    // An unproven check gives up for good (the decoding then goes on to the end).
    SteadyRows Check(const unsigned char* bits, std::size_t bytesPerLine, std::size_t rowBytes, int rows);
    // Still waiting for rows enough to check.
    bool Watching() const { return watching_; }

private:
    bool watching_ = false;
    int settledFrom_ = 0;  // rows from here on come from zero blocks only
    int period_ = 0;
};

// Fills rows [first, last), all at or below steady.from, from the repetition.
void FillSteadyRows(unsigned char* bits, std::size_t bytesPerLine, std::size_t rowBytes, SteadyRows steady, int first,
                    int last);
