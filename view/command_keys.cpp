/*
 * Walks the command table and turns each entry that has keys and acts in the given place into one
 * window-wide shortcut, whose activation calls the caller's function with that entry's command.
 */
#include "view/command_keys.h"

#include <QShortcut>

void InstallCommandKeys(QWidget& owner, Where place, const std::function<void(Command)>& run)
{
    for (const CommandEntry& entry : kCommandTable) {
        if (entry.keys.empty() || !ActsIn(entry, place))
            continue;
        QList<QKeySequence> keys;
        for (const CommandKey& key : entry.keys)
            keys << QKeySequence(key.key);
        auto* shortcut = new QShortcut(&owner);
        shortcut->setObjectName(QString::fromLatin1(entry.name));
        shortcut->setKeys(keys);
        shortcut->setContext(Qt::WindowShortcut);
        // The lambda holds its own copy of `run`, since it is called long after the caller's
        // reference may have ended.
        QObject::connect(shortcut, &QShortcut::activated, shortcut, [run, command = entry.command] { run(command); });
    }
}
