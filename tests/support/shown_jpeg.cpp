/*
 * Borrows the JPEG from the picture control, ending the program through qFatal if there is none.
 */
#include "tests/support/shown_jpeg.h"

#include "platform/controls/t_image.h"
#include "platform/picture/jpeg_image.h"

#include <QtGlobal>

const TJPEGImage& ShownJpeg(TImage& control)
{
    const TJPEGImage* jpeg = control.Picture().Jpeg();
    if (!jpeg)
        qFatal("The picture control holds no JPEG");
    return *jpeg;
}
