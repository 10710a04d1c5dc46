#pragma once
// The JPEG a picture control holds, for tests that have just loaded one.
class TImage;
class TJPEGImage;

// Ends the test program when the control holds no JPEG.
const TJPEGImage& ShownJpeg(TImage& control);
