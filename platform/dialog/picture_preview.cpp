#include "platform/dialog/picture_preview.h"

#include "platform/picture/picture.h"

#include <QPainter>

QImage LoadPicturePreview(const std::string& path)
{
    TPicture picture;
    picture.LoadFromFile(path);
    TGraphic* graphic = picture.Graphic();
    if (graphic->Width() <= 0 || graphic->Height() <= 0)
        return {};
    QImage preview(graphic->Width(), graphic->Height(), QImage::Format_RGB32);
    if (preview.isNull())
        return {};
    preview.fill(Qt::white);
    QPainter painter(&preview);
    graphic->Draw(painter, preview.rect());
    return preview;
}
