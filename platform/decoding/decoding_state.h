#pragma once
// Where one decoding of a picture stands. Each decoding is at one scale: a change
// of scale drops it (Cancelled) and makes a new one.
enum class DecodingState {
    Loading,    // the file is being read
    Decoding,   // rows are being made
    Complete,   // every row is made, without failure
    Failed,     // ended with a failure; the rows made before it stay
    Cancelled,  // stopped before its end; it never goes on
};
