#include "app/accessible_names.h"

#include "app/main_window.h"
#include "platform/controls/t_edit.h"
#include "platform/controls/t_image.h"
#include "platform/controls/t_scroll_box.h"
#include "platform/controls/t_spin_edit.h"
#include "platform/controls/t_tool_bar.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>

namespace {

// To Qt the picture control is a bare widget and the scroll box a frame; a screen
// reader should hear "graphic" and "pane" instead.
QAccessibleInterface* PictureAreaInterface(const QString&, QObject* object)
{
    if (auto* image = qobject_cast<TImage*>(object))
        return new QAccessibleWidget(image, QAccessible::Graphic);
    if (auto* box = qobject_cast<TScrollBox*>(object))
        return new QAccessibleWidget(box, QAccessible::Pane);
    return nullptr;
}

void InstallPictureAreaRoles()
{
    // The factory list is global: one entry serves every window.
    static const bool installed = (QAccessible::installFactory(&PictureAreaInterface), true);
    (void)installed;
}

void NamePictureAfterCaption(TfrmMain& window)
{
    window.Image1->setAccessibleName(QStringLiteral("No picture"));
    // The caption changes only once a picture is shown, to that picture's file name.
    QObject::connect(&window, &QWidget::windowTitleChanged, window.Image1, [image = window.Image1](QString title) {
        // The caption doubles Qt's "[*]" placeholder so the title bar shows it as is.
        title.replace(QStringLiteral("[*][*]"), QStringLiteral("[*]"));
        image->setAccessibleName(QStringLiteral("Picture: ") + title);
    });
}

}  // namespace

void DescribeForAssistiveTechnology(TfrmMain& window)
{
    InstallPictureAreaRoles();

    // Names only: a tooltip or a shortcut would change what the window does.
    window.ToolButton1->setAccessibleName(QStringLiteral("Open picture"));
    window.ToolButton5->setAccessibleName(QStringLiteral("Exit"));
    window.ToolButton27->setAccessibleName(QStringLiteral("Previous picture"));
    window.ToolButton25->setAccessibleName(QStringLiteral("Next picture"));

    window.Edit2->setAccessibleName(QStringLiteral("Position"));
    window.Edit2->setAccessibleDescription(
        QStringLiteral("Number of the shown picture and number of pictures in its folder"));

    // The slideshow button names itself after its caption whenever the caption changes.

    // Without a "&" in its text the label makes no shortcut; it only tells whom it labels.
    window.Label1->setBuddy(window.SpinEdit1);
    window.SpinEdit1->setAccessibleName(window.Label1->text());
    window.SpinEdit1->setAccessibleDescription(QStringLiteral("Slideshow delay, %1 to %2 seconds")
                                                   .arg(window.SpinEdit1->MinValue())
                                                   .arg(window.SpinEdit1->MaxValue()));
    window.SpinEdit1->UpButton()->setAccessibleName(QStringLiteral("Longer delay"));
    window.SpinEdit1->DownButton()->setAccessibleName(QStringLiteral("Shorter delay"));

    window.ScrollBox1->setAccessibleName(QStringLiteral("Picture area"));
    NamePictureAfterCaption(window);
}
