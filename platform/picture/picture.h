#pragma once
// The picture control's picture: the document of the one picture it shows, by the
// name the program's parts know it by.
#include "platform/picture/picture_document.h"

class TPicture : public PictureDocument {};
