#include "core/DebugMenuEntries.h"

#include "core/DebugOption.h"

DebugSubMenu::DebugSubMenu(const char* text) : DebugMenuItem(text)
{
    onActivate = DebugMenuItem::toggleExpand;
}

DebugSubMenu::~DebugSubMenu()
{
    if (expanded) {
        expanded = false;
        clear();
    }
}

bool DebugSubMenu::expand(bool open)
{
    if (open)
        populate();
    else
        clear();
    return open;
}

DebugMenuItem* makeActionEntry(const char* text, DebugMenuItem::Callback callback)
{
    auto* item = new DebugMenuItem(text);
    if (callback) {
        item->onActivate = callback;
        item->activateUser = 0;
    }
    return item;
}

DebugMenuItem* makeColourEntry(s32 state)
{
    auto* item = new DebugMenuItem;
    item->rowState = state;
    return item;
}

DebugOptionRow::DebugOptionRow(DebugOption* option) : option(option)
{
    refresh();
}

void DebugOptionRow::refresh()
{
    // The option's own text shows the number for a value outside its labels (a script may store
    // any value), where a label lookup would read past the table.
    char text[kDebugMenuLabelCapacity];
    option->formatMenuText(text, int(sizeof text));
    setLabel(text);
}

void DebugOptionRow::activate()
{
    option->increment();
    refreshPage();
}

void DebugOptionRow::activateSecondary()
{
    option->decrement();
    refreshPage();
}

// One option's callback may change others: every row of the page shows its current value.
void DebugOptionRow::refreshPage()
{
    if (parent)
        parent->refreshTree();
    else
        refresh();
}
