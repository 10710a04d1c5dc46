#include "view/picture_context_menu.h"

#include "view/picture_command_keys.h"
#include "view/picture_information.h"
#include "view/view_mode_keys.h"
#include "view/view_modes.h"
#include "view/zoom_steps.h"

#include <QActionGroup>

PictureContextMenu::PictureContextMenu(ViewModes& views, QWidget* parent) : QMenu(parent), views_(views)
{
    setObjectName(QStringLiteral("PictureContextMenu"));
    ZoomFactor = addAction(QString());
    ZoomFactor->setEnabled(false);
    addSeparator();
    ActualSize = addAction(QStringLiteral("Actual size"));
    FitToWindow = addAction(QStringLiteral("Fit to window"));
    ZoomIn = addAction(QStringLiteral("Zoom in"));
    ZoomOut = addAction(QStringLiteral("Zoom out"));
    FullScreen = addAction(QStringLiteral("Full screen"));
    addSeparator();
    TurnAsCamera = addAction(QStringLiteral("Turn as the camera did"));
    ManagedColours = addAction(QStringLiteral("Colours as the picture's profile says"));
    addSeparator();
    PictureInformation = addAction(QStringLiteral("Picture information"));
    addSeparator();
    CopyPicture = addAction(QStringLiteral("Copy picture"));
    CopyPath = addAction(QStringLiteral("Copy path"));
    MoveToTrash = addAction(QStringLiteral("Move to trash"));
    PutBack = addAction(QStringLiteral("Put back from trash"));
    for (QAction* action : {ActualSize, FitToWindow, FullScreen, TurnAsCamera, ManagedColours, PictureInformation})
        action->setCheckable(true);
    ManagedColours->setChecked(true);
    // The keys act through the windows' own key tables; the menu only shows them.
    for (QAction* action : actions())
        action->setShortcutContext(Qt::WidgetShortcut);
    ActualSize->setShortcut(kActualSizeKey);
    FitToWindow->setShortcut(kFitToWindowKey);
    ZoomIn->setShortcut(kZoomInKey);
    ZoomOut->setShortcut(kZoomOutKey);
    FullScreen->setShortcut(kFullScreenKey);
    TurnAsCamera->setShortcut(kTurnKey);
    CopyPicture->setShortcut(kCopyPictureKey);
    CopyPath->setShortcut(kCopyPathKey);
    MoveToTrash->setShortcut(kTrashKey);
    PutBack->setShortcut(kPutBackKey);
    PictureInformation->setShortcut(kInformationKey);
    // Zoomed, neither size is checked.
    auto* sizes = new QActionGroup(this);
    sizes->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    sizes->addAction(ActualSize);
    sizes->addAction(FitToWindow);

    connect(ActualSize, &QAction::triggered, this, [this] { views_.SetView(WindowView::ActualSize); });
    connect(FitToWindow, &QAction::triggered, this, [this] { views_.SetView(WindowView::FitToWindow); });
    connect(ZoomIn, &QAction::triggered, this, [this] { views_.ZoomIn(); });
    connect(ZoomOut, &QAction::triggered, this, [this] { views_.ZoomOut(); });
    connect(FullScreen, &QAction::triggered, this, [this](bool on) { views_.SetFullScreen(on); });
    connect(TurnAsCamera, &QAction::triggered, this, [this](bool on) { views_.SetTurnAsCamera(on); });
    connect(&views_, &ViewModes::Changed, this, &PictureContextMenu::followViews);
    // A fitted picture's factor follows the window's size without a change of view.
    connect(this, &QMenu::aboutToShow, this, &PictureContextMenu::followViews);
    followViews();
}

void PictureContextMenu::AttachTo(QWidget* widget)
{
    widget->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(widget, &QWidget::customContextMenuRequested, this,
            [this, widget](const QPoint& at) { popup(widget->mapToGlobal(at)); });
}

void PictureContextMenu::followViews()
{
    ZoomFactor->setText(QStringLiteral("Zoom ") + ZoomText(views_.ZoomFactor()));
    ActualSize->setChecked(views_.ShownView() == WindowView::ActualSize);
    FitToWindow->setChecked(views_.ShownView() == WindowView::FitToWindow);
    FullScreen->setChecked(views_.IsFullScreen());
    TurnAsCamera->setChecked(views_.TurnsAsCamera());
}
