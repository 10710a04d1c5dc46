#pragma once
// What showing pictures and browsing them need of the window they run in. The
// main window implements it; browse/ knows nothing else of it.
#include <QSize>

#include <functional>
#include <string>

class TImage;
class TScrollBox;
class TEdit;
class PicturePreparer;
class TOpenPictureDialog;
class FollowFolder;

class BrowseWindow {
public:
    // The picture control, Image1, and the picture area around it, ScrollBox1.
    virtual TImage& PictureControl() = 0;
    virtual TScrollBox& PictureArea() = 0;
    // The counter box, Edit2.
    virtual TEdit& CounterBox() = 0;
    // The open-picture dialog, OpenPictureDialog1.
    virtual TOpenPictureDialog& OpenDialog() = 0;
    // The window caption, as bytes of a file name.
    virtual void SetCaption(const std::string& caption) = 0;
    // The scale (eighths) a picture of the header's size and orientation decodes at
    // in the window's current view.
    virtual int DecodeScaleFor(QSize header, int orientation) const = 0;
    // How the view the user looks at draws a picture of the header's size and
    // orientation: its size in screen pixels, and the turn it gives it.
    struct DrawnForm {
        QSize size;
        int orientation = 1;
    };
    virtual DrawnForm DrawnFormFor(QSize header, int orientation) const = 0;
    // A display has put a new picture into the picture control; the picture area's
    // size for it in the current view.
    virtual QSize PictureShown(QSize header, int orientation) = 0;
    // The same for the shown picture shown again after its file changed: the view
    // keeps its place on it.
    virtual QSize PictureShownAgain(QSize header, int orientation) = 0;
    virtual bool SlideshowRunning() const = 0;
    // The next picture, made ready ahead of need.
    virtual PicturePreparer& NextPicture() = 0;
    // What keeps the list and the shown picture as the files on disk are.
    virtual FollowFolder& ListFollower() = 0;
    // Runs the part of a command that goes on after its handler has returned; its
    // failure is reported as a handler's is.
    virtual void RunLater(const std::function<void()>& command) = 0;

protected:
    ~BrowseWindow() = default;
};
