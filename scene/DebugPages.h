// What the game's developer-menu pages share: action rows appended to a page, the label order of
// sorted pages, and the close request of a row's window.
#pragma once

#include "core/DebugMenu.h"
#include "core/DebugMenuEntries.h"
#include "core/Types.h"

// Children ordered by label with ASCII letters folded to lower case, then bytes compared (unsigned);
// equal labels keep the order they had.
void sortByLabel(DebugMenuItem* page);
// makeActionEntry's row appended to the parent; returns it.
DebugMenuItem* addActionRow(DebugMenuItem* parent, const char* label, DebugMenuItem::Callback callback);
// The close request of the item's window on a stack, so that the menu closes at its next update.
void requestWindowClose(DebugMenuItem* item);
