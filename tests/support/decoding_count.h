#pragma once
// Counts the decodings a picture's document starts from now on: each one enters
// Decoding, afresh for a decoding started again.
#include "platform/picture/picture_document.h"

class DecodingCount {
public:
    explicit DecodingCount(PictureDocument& document)
        : counting_(document.Observe({[this](PictureDocument::State, PictureDocument::State to) {
              count_ += to == PictureDocument::State::Decoding;
          }}))
    {
    }
    DecodingCount(const DecodingCount&) = delete;
    DecodingCount& operator=(const DecodingCount&) = delete;

    int operator()() const { return count_; }

private:
    int count_ = 0;
    PictureDocument::Subscription counting_;
};
