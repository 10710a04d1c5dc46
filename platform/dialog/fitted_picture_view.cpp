#include "platform/dialog/fitted_picture_view.h"

#include <QPainter>

QSize FittedSize(const QSize& picture, const QSize& box)
{
    if (picture.isEmpty() || box.isEmpty())
        return QSize(0, 0);
    if (picture.width() <= box.width() && picture.height() <= box.height())
        return picture;
    return picture.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

FittedPictureView::FittedPictureView(QWidget* parent) : QFrame(parent) {}

void FittedPictureView::SetPicture(const QImage& picture)
{
    picture_ = picture;
    scaled_ = QImage();
    update();
}

void FittedPictureView::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    const QSize size = FittedSize(picture_.size(), contentsRect().size());
    if (size.isEmpty())
        return;
    if (scaled_.size() != size)
        scaled_ = size == picture_.size()
                      ? picture_
                      : picture_.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QRect target(QPoint(0, 0), size);
    target.moveCenter(contentsRect().center());
    QPainter(this).drawImage(target.topLeft(), scaled_);
}
