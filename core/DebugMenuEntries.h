// The ready-made entries the developer menu's pages are built of: a sub-menu that fills itself
// when opened and empties itself when closed, action and colour entries, and a row that steps a
// debug option.
#pragma once

#include "core/DebugMenu.h"

struct DebugOption;

// Opened and closed by accept or stick right (its activate callback is toggleExpand). Pages
// override populate; clear releases every child.
class DebugSubMenu : public DebugMenuItem {
public:
    explicit DebugSubMenu(const char* text = "");
    ~DebugSubMenu() override; // closes the page first, while the subclass still exists

    bool expand(bool open) override; // populate when open, else clear; returns open
    virtual void populate() {}
    virtual void clear() { releaseChildren(); }
};

// A plain entry with the label and, when callback is not null, that activate callback (user 0).
DebugMenuItem* makeActionEntry(const char* text, DebugMenuItem::Callback callback);
// A plain entry drawn in the colour of that row state.
DebugMenuItem* makeColourEntry(s32 state);

// "path: label" or "path: value" of the option, stepped up by accept or stick right and down by
// stick left, wrapping at both ends; every row of the page is then refreshed.
class DebugOptionRow : public DebugMenuItem {
public:
    explicit DebugOptionRow(DebugOption* option);

    void refresh() override;
    void activate() override;
    void activateSecondary() override;

    DebugOption* option; // not owned: option records live as long as their registry

private:
    void refreshPage();
};
