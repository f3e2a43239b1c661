// What the game's developer-menu pages share: pages that build their rows when opened and release
// them when closed, action rows, the label order of sorted pages, and the window a row sits in.
#pragma once

#include "core/DebugMenu.h"
#include "core/Types.h"

// Children ordered by label with ASCII letters folded to lower case, then bytes compared (unsigned);
// equal labels keep the order they had.
void sortByLabel(DebugMenuItem* page);
// A plain row with the label (cut to 99 characters) and, when callback is not null, that activate
// callback with user word 0, appended to the parent; returns it.
DebugMenuItem* addActionRow(DebugMenuItem* parent, const char* label, DebugMenuItem::Callback callback);
// The close request of the item's window on a stack, so that the menu closes at its next update.
void requestWindowClose(DebugMenuItem* item);

// STAND-IN for the menu's sub-menu entry until the framework's lands: activating (toggleExpand)
// opens the page (populate) or closes it (clear releases the rows), so its rows are rebuilt on
// each opening.
class DebugPage : public DebugMenuItem {
public:
    explicit DebugPage(const char* text);
    ~DebugPage() override = default;

    bool expand(bool open) override;
    virtual void populate() {}
    virtual void clear() { releaseChildren(); }
};
