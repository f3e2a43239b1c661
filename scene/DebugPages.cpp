/*
 * Orders menu rows by label, appends action rows and asks a row's window to close by raising a
 * flag on it.
 */
#include "scene/DebugPages.h"

#include <algorithm>
#include <vector>

namespace {

int compareFolded(const char* a, const char* b)
{
    for (;; ++a, ++b) {
        auto x = u8(*a);
        auto y = u8(*b);
        if (x >= 'A' && x <= 'Z')
            x = u8(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = u8(y - 'A' + 'a');
        // A label that ends first shows its 0 here against a larger byte, so "Ab" sorts before
        // "abc".
        if (x != y || x == 0)
            return int(x) - int(y);
    }
}

} // namespace

void sortByLabel(DebugMenuItem* page)
{
    std::stable_sort(page->children.begin(), page->children.end(), [](DebugMenuItem* a, DebugMenuItem* b) {
        return compareFolded(a->label.c_str(), b->label.c_str()) < 0;
    });
}

DebugMenuItem* addActionRow(DebugMenuItem* parent, const char* label, DebugMenuItem::Callback callback)
{
    DebugMenuItem* row = makeActionEntry(label, callback);
    DebugMenu::addItem(parent, row);
    return row;
}

void requestWindowClose(DebugMenuItem* item)
{
    // An item that is in no window is ignored.
    if (DebugMenuWindow* window = item->window())
        window->closeRequest = true;
}
