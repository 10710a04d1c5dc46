#include "view/picture_context_menu.h"

#include "view/view_mode_keys.h"
#include "view/view_modes.h"

#include <QActionGroup>

PictureContextMenu::PictureContextMenu(ViewModes& views, QWidget* parent) : QMenu(parent), views_(views)
{
    setObjectName(QStringLiteral("PictureContextMenu"));
    ActualSize = addAction(QStringLiteral("Actual size"));
    FitToWindow = addAction(QStringLiteral("Fit to window"));
    FullScreen = addAction(QStringLiteral("Full screen"));
    addSeparator();
    TurnAsCamera = addAction(QStringLiteral("Turn as the camera did"));
    for (QAction* action : {ActualSize, FitToWindow, FullScreen, TurnAsCamera}) {
        action->setCheckable(true);
        // The keys act through the windows' own key tables; the menu only shows them.
        action->setShortcutContext(Qt::WidgetShortcut);
    }
    ActualSize->setShortcut(kActualSizeKey);
    FitToWindow->setShortcut(kFitToWindowKey);
    FullScreen->setShortcut(kFullScreenKey);
    auto* sizes = new QActionGroup(this);
    sizes->addAction(ActualSize);
    sizes->addAction(FitToWindow);

    connect(ActualSize, &QAction::triggered, this, [this] { views_.SetView(WindowView::ActualSize); });
    connect(FitToWindow, &QAction::triggered, this, [this] { views_.SetView(WindowView::FitToWindow); });
    connect(FullScreen, &QAction::triggered, this, [this](bool on) { views_.SetFullScreen(on); });
    connect(TurnAsCamera, &QAction::triggered, this, [this](bool on) { views_.SetTurnAsCamera(on); });
    connect(&views_, &ViewModes::Changed, this, &PictureContextMenu::followViews);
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
    ActualSize->setChecked(views_.View() == WindowView::ActualSize);
    FitToWindow->setChecked(views_.View() == WindowView::FitToWindow);
    FullScreen->setChecked(views_.IsFullScreen());
    TurnAsCamera->setChecked(views_.TurnsAsCamera());
}
