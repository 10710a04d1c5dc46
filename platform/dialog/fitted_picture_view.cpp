#include "platform/dialog/fitted_picture_view.h"

#include <QFile>
#include <QPainter>
#include <QTimer>

#include <cmath>
#include <new>

FittedPictureView::FittedPictureView(QWidget* parent) : QFrame(parent) {}

void FittedPictureView::ShowFile(const QString& path)
{
    if (path == path_ && state_ != State::Empty)
        return;
    loader_.Cancel();
    path_ = path;
    const bool hadPicture = !picture_.image.isNull();
    picture_ = {};
    scaled_ = QImage();
    // Called from the dialog's signals, where nothing may throw: without the memory
    // to load it, a file shows nothing.
    try {
        const std::string bytes = QFile::encodeName(path).toStdString();
        state_ = bytes.empty() || !HasPicturePreview(bytes) ? State::Empty : State::Wanted;
        // Later, from the event loop: of several files chosen in a row (keys held
        // down), only the last is loaded.
        if (state_ == State::Wanted)
            QTimer::singleShot(0, this, &FittedPictureView::LoadIfWanted);
    } catch (const std::bad_alloc&) {
        state_ = State::Empty;
    }
    if (hadPicture) {
        update();
        emit PictureChanged();
    }
}

QSize FittedPictureView::Box() const
{
    const qreal ratio = devicePixelRatioF();
    const QSize box = contentsRect().size();
    return QSize(int(std::lround(box.width() * ratio)), int(std::lround(box.height() * ratio)));
}

void FittedPictureView::LoadIfWanted()
{
    const QSize box = Box();
    if (!isVisible() || box.isEmpty())
        return;  // the widget's size is not known yet: showing or resizing it calls again
    if (state_ == State::Loading && loadingBox_.expandedTo(box) == loadingBox_)
        return;
    if (state_ == State::Loaded) {
        // Loaded smaller than the picture's own size: again when the widget has
        // grown past what was loaded.
        const QSize wanted = FittedSize(picture_.size, box);
        if (picture_.image.isNull() || picture_.image.size().expandedTo(wanted) == picture_.image.size())
            return;
    }
    if (state_ == State::Empty)
        return;
    loadingBox_ = box;
    bool started = false;
    try {
        started = loader_.Load(QFile::encodeName(path_).toStdString(), box,
                               [this](PreviewPicture picture) { Take(picture); });
    } catch (const std::bad_alloc&) {
        // Shows nothing, as a file that fails to load does.
    }
    state_ = started ? State::Loading : State::Loaded;
}

void FittedPictureView::Take(PreviewPicture picture)
{
    state_ = State::Loaded;
    if (picture.image.isNull())
        return;  // a load at a larger size that fails keeps the smaller picture
    picture_ = std::move(picture);
    scaled_ = QImage();
    update();
    emit PictureChanged();
}

void FittedPictureView::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    LoadIfWanted();
}

void FittedPictureView::showEvent(QShowEvent* event)
{
    QFrame::showEvent(event);
    LoadIfWanted();
}

void FittedPictureView::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    const QSize size = FittedSize(picture_.size, contentsRect().size());
    if (size.isEmpty() || picture_.image.isNull())
        return;
    const qreal ratio = devicePixelRatioF();
    const QSize pixels(int(std::lround(size.width() * ratio)), int(std::lround(size.height() * ratio)));
    if (scaled_.size() != pixels) {
        scaled_ = pixels == picture_.image.size()
                      ? picture_.image
                      : picture_.image.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        scaled_.setDevicePixelRatio(ratio);
    }
    QRect target(QPoint(0, 0), size);
    target.moveCenter(contentsRect().center());
    QPainter(this).drawImage(target.topLeft(), scaled_);
}
