#pragma once
// The open dialog's preview pane: the selected file's picture scaled to fit,
// its size in pixels, and a button that shows it in a larger window.
#include <QWidget>

class FittedPictureView;
class QLabel;
class QPushButton;

class PicturePreviewPane : public QWidget {
    Q_OBJECT
public:
    explicit PicturePreviewPane(QWidget* parent = nullptr);

    // Shows the picture of the file at path once it has loaded, or nothing for an
    // empty path, a folder, a file missing or not regular, a kind without a
    // preview (metafiles, unknown extensions) and a file that fails to load.
    void ShowFile(const QString& path);

private:
    void ShowPictureSize();
    void OpenLargerPreview();

    QLabel* size_;
    QPushButton* largerButton_;
    FittedPictureView* view_;
};
