#pragma once
// The open dialog's preview pane: the selected file's picture scaled to fit,
// its size in pixels, and a button that shows it in a larger window.
#include <QImage>
#include <QWidget>

#include <functional>
#include <string>

class FittedPictureView;
class QLabel;
class QPushButton;

class PicturePreviewPane : public QWidget {
    Q_OBJECT
public:
    // Loads a JPEG file for the preview; a null image (or a failure) shows nothing.
    using JpegLoader = std::function<QImage(const std::string& path)>;

    explicit PicturePreviewPane(JpegLoader loadJpeg, QWidget* parent = nullptr);

    // Shows the picture of the file at path, or nothing for a folder, a file
    // missing or not regular, a kind without a preview (metafiles, unknown
    // extensions) and a file that fails to load.
    void ShowFile(const QString& path);

private:
    QImage Load(const QString& path) const;
    QImage LoadJpeg(const QString& path) const;
    void OpenLargerPreview();

    JpegLoader loadJpeg_;
    QString path_;
    QLabel* size_;
    QPushButton* largerButton_;
    FittedPictureView* view_;
};
