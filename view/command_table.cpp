/*
 * Looks up the constant command table in both directions: from a command to its row, menu key and
 * menu text, and from a pressed key to the matching key entry. Searches go in table order and stop
 * at the first match.
 */
#include "view/command_table.h"

#include <algorithm>
#include <iterator>

bool ActsIn(const CommandEntry& entry, Where place)
{
    // The places are bits: Both is 3, so 3 & 2 is non-zero in FullScreen, while Window gives 1 & 2
    // = 0.
    return (static_cast<int>(entry.where) & static_cast<int>(place)) != 0;
}

const CommandEntry& EntryOf(Command command)
{
    // Every command has its row: the table lists them all.
    return *std::find_if(std::begin(kCommandTable), std::end(kCommandTable),
                         [command](const CommandEntry& entry) { return entry.command == command; });
}

QKeySequence ShownKey(Command command)
{
    const CommandEntry& entry = EntryOf(command);
    return entry.keys.empty() ? QKeySequence() : QKeySequence(entry.keys.front().key);
}

QString MenuText(Command command)
{
    return QString::fromUtf8(EntryOf(command).menuText);
}

const CommandKey* FindKey(Where place, QKeyCombination pressed)
{
    // The table's keys carry no keypad modifier, so a keypad plus would match nothing with it;
    // Shift, Ctrl and Alt stay and must match exactly.
    const QKeyCombination key(pressed.keyboardModifiers() & ~Qt::KeypadModifier, pressed.key());
    for (const CommandEntry& entry : kCommandTable) {
        if (!ActsIn(entry, place))
            continue;
        for (const CommandKey& candidate : entry.keys)
            if (candidate.key == key)
                return &candidate;
    }
    return nullptr;
}
