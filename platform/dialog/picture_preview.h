#pragma once
#include <QImage>
#include <string>

// The open dialog's preview: the file loaded through the picture format table and
// drawn at its own size. Throws what loading throws; a null image for pictures
// that draw nothing.
QImage LoadPicturePreview(const std::string& path);
