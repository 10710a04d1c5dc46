#pragma once
// Copying the shown picture: its pixels as shown at actual size, turned as shown
// (Ctrl+C), or its file's path as text (Ctrl+Shift+C).
#include <QImage>
#include <QObject>

#include <memory>

class TfrmMain;
class TJPEGImage;

class PictureCopy : public QObject {
    Q_OBJECT
public:
    explicit PictureCopy(TfrmMain& window);
    ~PictureCopy() override;

    // At once when the shown picture is decoded whole at its full size; else it is
    // decoded at full size in the background, and the clipboard takes it then.
    void CopyPicture();
    void CopyPath();

signals:
    // The clipboard holds the picture.
    void PictureCopied();

private:
    void fullSizeDecoded();

    TfrmMain& window_;
    std::unique_ptr<TJPEGImage> fullSize_;  // decoding for the clipboard
    int orientation_ = 1;
};
