#pragma once
// The main window: every command of the program is one of its handlers.
#include "slideshow/slideshow_window.h"
#include "platform/picture/picture_document.h"

#include <QLabel>
#include <QWidget>
#include <memory>
#include <string>

class TXPMenu;
class TOpenPictureDialog;
class TToolBar;
class TImageList;
class TToolButton;
class TToolSeparator;
class TEdit;
class TScrollBox;
class TImage;
class TTimer;
class TxpButton;
class TSpinEdit;
class TFormClient;
class QFrame;
class ViewModes;
class StepDisplay;
class PictureCopy;
class PictureTrash;
class PictureInformation;
class FollowFolder;
class FrameExtentsQuestion;

class TfrmMain : public QWidget, public SlideshowWindow {
    Q_OBJECT
public:
    static constexpr QSize kDesignedSize{546, 397};

    // Shown by whoever makes it once it is built, or, at the program's start, shown
    // first and built while the window manager frames it: the first paint comes
    // from the event loop, so it draws the whole window either way.
    enum class Showing { WhenBuilt, WhileBuilt };
    explicit TfrmMain(Showing showing = Showing::WhenBuilt);
    ~TfrmMain() override;

    // Components, in the order the class declares them.
    TXPMenu* XPMenu1;
    TOpenPictureDialog* OpenPictureDialog1;
    TToolBar* ToolBar1;
    TImageList* Icons;
    TToolButton* ToolButton25;
    TToolButton* ToolButton27;
    TEdit* Edit2;
    TScrollBox* ScrollBox1;
    TImage* Image1;
    TTimer* Timer1;
    TxpButton* xpButton1;
    TSpinEdit* SpinEdit1;
    QLabel* Label1;
    TToolButton* ToolButton5;
    TToolButton* ToolButton1;
    TToolSeparator* ToolButton2;
    TToolSeparator* ToolButton3;
    TToolSeparator* ToolButton4;

    // Actual size, fit to window, zoom, full screen; turning as the camera did.
    ViewModes* Views;
    // Copying the shown picture or its path.
    PictureCopy* Copy;
    // The shown picture's file to the trash, and back.
    PictureTrash& Trash() { return *trash_; }
    // The picture information panel (Ctrl+I).
    PictureInformation* Information;

    // Event handlers.
    void FormCreate();
    void ToolButton25Click();
    void ToolButton27Click();
    void xpButton1Click();
    void Timer1Timer();
    void SpinEdit1Change();
    void ToolButton1Click();
    void ToolButton5Click();

    // The window caption, as bytes of a file name; shown decoded for display.
    void SetCaption(const std::string& caption) override;
    TFormClient* Client() const { return client_; }

    // What browsing needs of the window.
    TImage& PictureControl() override { return *Image1; }
    TScrollBox& PictureArea() override { return *ScrollBox1; }
    TEdit& CounterBox() override { return *Edit2; }
    TOpenPictureDialog& OpenDialog() override { return *OpenPictureDialog1; }
    int DecodeScaleFor(QSize header, int orientation) const override;
    DrawnForm DrawnFormFor(QSize header, int orientation) const override;
    QSize PictureShown(QSize header, int orientation) override;
    QSize PictureShownAgain(QSize header, int orientation) override;
    bool SlideshowRunning() const override;
    PicturePreparer& NextPicture() override { return *nextPicture_; }
    FollowFolder& ListFollower() override { return *follower_; }
    void RunLater(const std::function<void()>& command) override;

    // What the slideshow needs of the window.
    QWidget& ReportOwner() override { return *this; }
    TTimer& SlideTimer() override { return *Timer1; }
    TxpButton& SlideshowButton() override { return *xpButton1; }
    TSpinEdit& DelayBox() override { return *SpinEdit1; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildToolBar();
    void buildPictureArea();
    void connectHandlers();
    void layoutCanvas(QSize canvas);
    void updateScrollRange();
    void placeOnDesktop();
    void focusDelayBox();

    TFormClient* client_;
    QFrame* workspace_;
    std::unique_ptr<PicturePreparer> nextPicture_;
    std::unique_ptr<StepDisplay> steps_;
    std::unique_ptr<PictureTrash> trash_;
    std::unique_ptr<FollowFolder> follower_;
    std::unique_ptr<FrameExtentsQuestion> frameQuestion_;  // until the window is placed
    // The shown picture's decoding has ended: the folder's watch, then the picture
    // made ready ahead.
    PictureDocument::Subscription shownDecoded_;
    bool placed_ = false;
    bool built_ = false;
};

extern TfrmMain* frmMain;
