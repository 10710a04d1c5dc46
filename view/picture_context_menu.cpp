/*
 * Builds the entries once from the command table and keeps their checks in step with the view
 * modes. Choosing a view entry calls ViewModes; followViews, run on each Changed and before the
 * menu opens, then sets the checks from the state that resulted. The entries for colours,
 * information and the picture's file get no handler here and wait for others to connect to them.
 */
#include "view/picture_context_menu.h"

#include "view/command_table.h"
#include "view/view_modes.h"
#include "view/zoom_steps.h"

#include <QActionGroup>

PictureContextMenu::PictureContextMenu(ViewModes& views, QWidget* parent) : QMenu(parent), views_(views)
{
    setObjectName(QStringLiteral("PictureContextMenu"));
    ZoomFactor = addAction(QString());
    ZoomFactor->setEnabled(false);
    addSeparator();
    ActualSize = addEntry(Command::ActualSize);
    FitToWindow = addEntry(Command::FitToWindow);
    ZoomIn = addEntry(Command::ZoomIn);
    ZoomOut = addEntry(Command::ZoomOut);
    FullScreen = addEntry(Command::FullScreen);
    addSeparator();
    TurnAsCamera = addEntry(Command::TurnAsCamera);
    ManagedColours = addEntry(Command::ManagedColours);
    addSeparator();
    PictureInformation = addEntry(Command::Information);
    addSeparator();
    CopyPicture = addEntry(Command::CopyPicture);
    CopyPath = addEntry(Command::CopyPath);
    MoveToTrash = addEntry(Command::MoveToTrash);
    PutBack = addEntry(Command::PutBack);
    for (QAction* action : {ActualSize, FitToWindow, FullScreen, TurnAsCamera, ManagedColours, PictureInformation})
        action->setCheckable(true);
    // followViews leaves this check alone: it starts on here, then changes by clicks or by whoever
    // else sets it.
    ManagedColours->setChecked(true);
    // Zoomed, neither size is checked.
    auto* sizes = new QActionGroup(this);
    sizes->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    sizes->addAction(ActualSize);
    sizes->addAction(FitToWindow);

    // The size entries ignore the new check. Choosing the size already checked clears its check
    // but asks for the same size again, and followViews sets the check right by the next opening.
    connect(ActualSize, &QAction::triggered, this, [this] { views_.SetView(WindowView::ActualSize); });
    connect(FitToWindow, &QAction::triggered, this, [this] { views_.SetView(WindowView::FitToWindow); });
    connect(ZoomIn, &QAction::triggered, this, [this] { views_.ZoomIn(); });
    connect(ZoomOut, &QAction::triggered, this, [this] { views_.ZoomOut(); });
    // A checkable action flips its check before it sends triggered, so `on` is the state wanted,
    // not the one left behind.
    connect(FullScreen, &QAction::triggered, this, [this](bool on) { views_.SetFullScreen(on); });
    connect(TurnAsCamera, &QAction::triggered, this, [this](bool on) { views_.SetTurnAsCamera(on); });
    connect(&views_, &ViewModes::Changed, this, &PictureContextMenu::followViews);
    // A fitted picture's factor follows the window's size without a change of view.
    connect(this, &QMenu::aboutToShow, this, &PictureContextMenu::followViews);
    followViews();
}

QAction* PictureContextMenu::addEntry(Command command)
{
    QAction* entry = addAction(MenuText(command));
    // The keys act through the windows' own shortcuts; the menu only shows them.
    entry->setShortcutContext(Qt::WidgetShortcut);
    // With a wider context the key would be ambiguous beside a window shortcut of the same key,
    // and Qt would then run neither.
    entry->setShortcut(ShownKey(command));
    return entry;
}

// Call it once for a widget: a second call would connect again and open the menu twice for one
// click. The connection ends with the widget or the menu, whichever goes first, so the captured
// pointers are not used after that.
void PictureContextMenu::AttachTo(QWidget* widget)
{
    widget->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(widget, &QWidget::customContextMenuRequested, this,
            [this, widget](const QPoint& at) { popup(widget->mapToGlobal(at)); });
}

// setChecked sends toggled but not triggered, and the constructor connects to triggered alone, so
// setting the checks here does not call back into the view modes.
void PictureContextMenu::followViews()
{
    ZoomFactor->setText(QStringLiteral("Zoom ") + ZoomText(views_.ZoomFactor()));
    ActualSize->setChecked(views_.ShownView() == WindowView::ActualSize);
    FitToWindow->setChecked(views_.ShownView() == WindowView::FitToWindow);
    FullScreen->setChecked(views_.IsFullScreen());
    TurnAsCamera->setChecked(views_.TurnsAsCamera());
}
