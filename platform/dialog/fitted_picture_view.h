#pragma once
// Shows a file's picture centred in the widget, scaled down to fit with its
// proportions kept; a picture that fits is shown at its own size. The picture is
// loaded off the window's thread, at the smallest size that fills the widget,
// once the widget has its size, and again when it grows past what was loaded.
#include "platform/dialog/preview_loader.h"
#include "platform/picture/fitted_size.h"

#include <QFrame>
#include <QImage>
#include <QString>

class FittedPictureView : public QFrame {
    Q_OBJECT
public:
    explicit FittedPictureView(QWidget* parent = nullptr);

    // Shows the picture of the file at path: nothing until it has loaded, and
    // nothing for an empty path or a file without a picture to show. The same
    // path again changes nothing.
    void ShowFile(const QString& path);
    const QString& File() const { return path_; }
    // The shown picture's own size; empty while nothing is shown.
    QSize PictureSize() const { return picture_.size; }
    // The picture as loaded (often smaller than its own size); null while nothing is shown.
    const QImage& Picture() const { return picture_.image; }
    // Whether a load is under way or waiting for the widget's size.
    bool IsLoading() const { return state_ == State::Wanted || state_ == State::Loading; }

signals:
    // A picture was shown or taken away.
    void PictureChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    enum class State { Empty, Wanted, Loading, Loaded };

    QSize Box() const;  // the contents' size in device pixels
    void LoadIfWanted();
    void Take(PreviewPicture picture);

    QString path_;
    State state_ = State::Empty;
    PreviewPicture picture_;
    QSize loadingBox_;
    QImage scaled_;  // the picture at the last drawn size, kept for repaints
    PreviewLoader loader_;
};
