/*
 * Loads a picture file by reading its bytes and passing them to LoadFromBytes.
 */
#include "platform/picture/graphic.h"

#include "platform/files/file_bytes.h"

void TGraphic::LoadFromFile(const std::string& path)
{
    LoadFromBytes(std::make_shared<const FileBytes>(ReadPictureFile(path)));
}
