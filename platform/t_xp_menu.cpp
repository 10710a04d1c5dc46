/*
 * Gives the flat look to each TEdit under the form whose direct parent is a TToolBar.
 */
#include "platform/t_xp_menu.h"

#include "platform/t_edit.h"
#include "platform/t_tool_bar.h"

void TXPMenu::Activate(QWidget* form)
{
    for (TEdit* edit : form->findChildren<TEdit*>())
        if (qobject_cast<TToolBar*>(edit->parentWidget()))
            edit->SetFlatLook(true);
}
