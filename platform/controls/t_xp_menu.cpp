/*
 * Gives the flat look to edits at any depth whose direct parent is a toolbar.
 */
#include "platform/controls/t_xp_menu.h"

#include "platform/controls/t_edit.h"
#include "platform/controls/t_tool_bar.h"

void TXPMenu::Activate(QWidget* form)
{
    for (TEdit* edit : form->findChildren<TEdit*>())
        if (qobject_cast<TToolBar*>(edit->parentWidget()))
            edit->SetFlatLook(true);
}
