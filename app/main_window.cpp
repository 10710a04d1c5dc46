#include "app/main_window.h"

#include "app/accessible_names.h"
#include "app/error_report.h"
#include "app/managed_colours.h"
#include "app/frame_extents.h"
#include "app/picture_drop.h"
#include "app/picture_copy.h"
#include "app/picture_trash.h"
#include "app/placement.h"
#include "app/step_buttons.h"
#include "view/full_screen_view.h"
#include "view/picture_context_menu.h"
#include "view/picture_information.h"
#include "view/view_modes.h"
#include "app/window_keys.h"
#include "browse/core/picture_list.h"
#include "browse/follow_folder.h"
#include "browse/picture_formats.h"
#include "browse/picture_preparer.h"
#include "browse/step_display.h"
#include "platform/controls/form_client.h"
#include "platform/dialog/open_picture_dialog.h"
#include "platform/controls/t_edit.h"
#include "platform/controls/t_image.h"
#include "platform/controls/t_image_list.h"
#include "platform/controls/t_scroll_box.h"
#include "platform/controls/t_spin_edit.h"
#include "platform/controls/t_timer.h"
#include "platform/controls/t_tool_bar.h"
#include "platform/controls/t_xp_button.h"
#include "platform/controls/t_xp_menu.h"
#include "platform/controls/window_background.h"
#include "app/slide_pacing.h"

#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

TfrmMain* frmMain = nullptr;

namespace {

// The window font the layout was designed for: 11 pixels high, with the narrow
// metrics of the classic sans-serif desktop font.
QFont DesignedFont()
{
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(11);
    font.setStretch(94);
    return font;
}

template <class Widget>
Widget* named(Widget* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// A widget made inside a shown one starts hidden, where one made before its
// parent was shown shows with it: the former are shown as the latter would be,
// those hidden on purpose left as they are.
void ShowAsIfBuiltBeforeShown(QWidget& window)
{
    for (QWidget* widget : window.findChildren<QWidget*>())
        if (!widget->isWindow() && widget->testAttribute(Qt::WA_WState_Hidden)
            && !widget->testAttribute(Qt::WA_WState_ExplicitShowHide))
            widget->show();
}

}  // namespace

TfrmMain::TfrmMain(Showing showing)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Orlavo"));
    setFont(DesignedFont());
    // Asked first, answered by the time the window is placed.
    frameQuestion_ = std::make_unique<FrameExtentsQuestion>(*this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    client_ = new TFormClient(this);
    layout->addWidget(client_);
    resize(kDesignedSize);
    // Mapped and placed now, the window manager frames it while the rest is built.
    if (showing == Showing::WhileBuilt)
        show();

    buildToolBar();
    buildPictureArea();
    XPMenu1 = named(new TXPMenu(this), "XPMenu1");
    XPMenu1->Activate(this);
    OpenPictureDialog1 = named(new TOpenPictureDialog(this), "OpenPictureDialog1");
    TPicture::UseClasses(&CreatePictureFor);
    OpenPictureDialog1->Filter = PictureFilterText();
    Icons = new TImageList;
    Timer1 = named(new TTimer(this), "Timer1");
    Timer1->SetEnabled(false);
    ToolButton1->SetGlyph(Icons->Glyph(7));
    ToolButton5->SetGlyph(Icons->Glyph(43));
    ToolButton27->SetGlyph(Icons->Glyph(26));
    ToolButton25->SetGlyph(Icons->Glyph(24));

    setTabOrder(SpinEdit1, Edit2);
    setTabOrder(Edit2, xpButton1);
    connectHandlers();
    connect(client_, &TFormClient::CanvasResized, this, &TfrmMain::layoutCanvas);
    connect(ScrollBox1, &TScrollBox::Resized, this, &TfrmMain::updateScrollRange);
    updateScrollRange();
    DescribeForAssistiveTechnology(*this);
    Views = new ViewModes(PictureWindow{this, Image1, ScrollBox1, client_, workspace_});
    Information = new PictureInformation(*Views, PictureWindow{this, Image1, ScrollBox1, client_, workspace_});
    nextPicture_ = std::make_unique<PicturePreparer>(*this);
    // Once the events of a change of view are through, the next picture follows it.
    connect(Views, &ViewModes::DrawingChanged, this, Guarded([this] { nextPicture_->ViewChanged(); }),
            Qt::QueuedConnection);
    steps_ = std::make_unique<StepDisplay>(*this);
    Copy = new PictureCopy(*this);
    trash_ = std::make_unique<PictureTrash>(*this);
    PictureContextMenu& menu = *Views->ContextMenu();
    connect(menu.CopyPicture, &QAction::triggered, this, Guarded([this] { Copy->CopyPicture(); }));
    connect(menu.CopyPath, &QAction::triggered, this, Guarded([this] { Copy->CopyPath(); }));
    connect(menu.MoveToTrash, &QAction::triggered, this, Guarded([this] { trash_->TrashShownPicture(); }));
    connect(menu.PutBack, &QAction::triggered, this, Guarded([this] { trash_->PutBackLast(); }));
    follower_ = std::make_unique<FollowFolder>(*this);
    // The folder's watch goes first: the picture made ready ahead is read after it
    // is set, so a change to its file is heard.
    using State = PictureDocument::State;
    shownDecoded_ = Image1->Picture().Observe({[this](State from, State to) {
        if (!PictureDocument::EndsDecoding(from, to))
            return;
        follower_->ShownDecoded();
        nextPicture_->ShownDecoded();
    }});
    PaceSlideshowByPictures(*this);
    ManageColours(*this);
    InstallWindowKeys(*this);
    AcceptPictureDrops(*this);
    InstallStepButtons(*this);

    Guarded([this] { FormCreate(); })();
    built_ = true;
    if (showing == Showing::WhileBuilt) {
        ShowAsIfBuiltBeforeShown(*this);
        focusDelayBox();
    }
}

TfrmMain::~TfrmMain()
{
    shownDecoded_ = {};
    delete Icons;
}

void TfrmMain::buildToolBar()
{
    ToolBar1 = named(new TToolBar(client_->Canvas()), "ToolBar1");
    ToolButton1 = named(new TToolButton(ToolBar1), "ToolButton1");
    ToolButton5 = named(new TToolButton(ToolBar1), "ToolButton5");
    ToolButton2 = named(new TToolSeparator(ToolBar1), "ToolButton2");
    ToolButton27 = named(new TToolButton(ToolBar1), "ToolButton27");
    ToolButton25 = named(new TToolButton(ToolBar1), "ToolButton25");
    ToolButton3 = named(new TToolSeparator(ToolBar1), "ToolButton3");
    Edit2 = named(new TEdit(ToolBar1), "Edit2");
    xpButton1 = named(new TxpButton(ToolBar1), "xpButton1");
    Label1 = named(new QLabel(QStringLiteral("Delay in seconds"), ToolBar1), "Label1");
    SpinEdit1 = named(new TSpinEdit(ToolBar1), "SpinEdit1");
    ToolButton4 = named(new TToolSeparator(ToolBar1), "ToolButton4");

    const int button = TToolBar::kButtonWidth;
    ToolBar1->Place(ToolButton1, 0, button);
    ToolBar1->Place(ToolButton5, 25, button);
    ToolBar1->Place(ToolButton2, 50, 8);
    ToolBar1->Place(ToolButton27, 58, button);
    ToolBar1->Place(ToolButton25, 83, button);
    ToolBar1->Place(ToolButton3, 108, 8);
    // The counter box widens when its text would not show whole.
    ToolBar1->Place(Edit2, 116, 47, TToolBar::Sizing::Grows);
    ToolBar1->Place(xpButton1, 163, 88);
    ToolBar1->Place(Label1, 251, 81);
    ToolBar1->Place(SpinEdit1, 332, 48);
    ToolBar1->Place(ToolButton4, 380, 8);

    Edit2->setText(QStringLiteral("0/0"));
    Edit2->setReadOnly(true);
    connect(Edit2, &TEdit::FittingWidthChanged, ToolBar1, &TToolBar::Arrange);
    xpButton1->SetCaption(QStringLiteral("Start Slideshow"));
    Label1->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    SpinEdit1->SetMinValue(1);
    SpinEdit1->SetMaxValue(300);
    SpinEdit1->SetValue(1);
}

void TfrmMain::buildPictureArea()
{
    // The empty workspace behind the picture area, in the face colour.
    workspace_ = named(new QFrame(client_->Canvas()), "Workspace");
    workspace_->setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
    workspace_->setFocusPolicy(Qt::NoFocus);

    ScrollBox1 = named(new TScrollBox(client_->Canvas()), "ScrollBox1");
    ScrollBox1->move(0, 24);
    ScrollBox1->resize(537, 345);
    Image1 = named(new TImage(ScrollBox1), "Image1");
    ScrollBox1->SetClient(Image1);
}

void TfrmMain::connectHandlers()
{
    connect(ToolButton1, &QToolButton::clicked, this, Guarded([this] { ToolButton1Click(); }));
    connect(ToolButton5, &QToolButton::clicked, this, Guarded([this] { ToolButton5Click(); }));
    connect(ToolButton27, &QToolButton::clicked, this, Guarded([this] { ToolButton27Click(); }));
    connect(ToolButton25, &QToolButton::clicked, this, Guarded([this] { ToolButton25Click(); }));
    connect(xpButton1, &TxpButton::clicked, this, Guarded([this] { xpButton1Click(); }));
    // Connected after the stored value is set: loading the window fires nothing.
    SpinEdit1->OnChange = Guarded([this] { SpinEdit1Change(); });
    Timer1->OnTimer = Guarded([this] { Timer1Timer(); });
    Image1->OnDrawFailure = [](const std::string& message) { ShowErrorReport(message); };
}

void TfrmMain::FormCreate()
{
    // The program makes one window; a later one (tests make many) replaces the
    // list instead of losing it.
    delete PictureFiles;
    PictureFiles = new TStringList;
}

void TfrmMain::ToolButton5Click()
{
    close();
}

void TfrmMain::SetCaption(const std::string& caption)
{
    // "[*]" in a title is Qt's modified-marker placeholder; doubling shows it as is.
    QString title = QFile::decodeName(QByteArray::fromStdString(caption));
    title.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
    setWindowTitle(title);
    // Every display of a new picture ends with its caption.
    Information->PictureChanged();
}

void TfrmMain::layoutCanvas(QSize canvas)
{
    // The toolbar spans the whole scrolled client, so every item of it can be
    // scrolled into view in a narrow window.
    ToolBar1->setGeometry(0, 0, canvas.width(), TToolBar::kHeight);
    workspace_->setGeometry(0, TToolBar::kHeight, canvas.width(), canvas.height() - TToolBar::kHeight);
}

void TfrmMain::updateScrollRange()
{
    const QRect box = ScrollBox1->geometry();
    client_->SetRange(QSize(box.x() + box.width(), std::max(TToolBar::kHeight, box.y() + box.height())));
}

void TfrmMain::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!placed_) {
        placed_ = true;
        placeOnDesktop();
        // Area the window system uncovers shows the face colour until it is painted.
        FillExposedAreasWith(*this, palette().color(QPalette::Window));
        // Shown while being built, the box gets the focus once it is there.
        if (built_)
            focusDelayBox();
    }
}

void TfrmMain::focusDelayBox()
{
    SpinEdit1->setFocus(Qt::ActiveWindowFocusReason);
    SpinEdit1->selectAll();
}

void TfrmMain::placeOnDesktop()
{
    // The designed size is the outer size: the frame comes off the client. A
    // window manager's frame is known before the window is mapped, so the window
    // shows at its place and size at once.
    const QRect desktop = QGuiApplication::primaryScreen()->virtualGeometry();
    setGeometry(PlaceClient(desktop.size(), kDesignedSize, frameQuestion_->Frame()));
    frameQuestion_.reset();
}
