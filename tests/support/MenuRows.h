// What the developer-menu tests read and hold: a page's rows as text, and an entry held the way a
// page or the window stack would hold it.
#pragma once

#include "core/DebugMenu.h"

#include <string>
#include <vector>

// The labels of the item's children, in display order.
inline std::vector<std::string> labelsOf(const DebugMenuItem* item)
{
    std::vector<std::string> labels;
    for (const DebugMenuItem* child : item->children)
        labels.emplace_back(child->label.c_str());
    return labels;
}

// One reference on the entry for the holder's life.
template <typename T> struct Held {
    explicit Held(T* item) : item(item) { item->addReference(); }
    ~Held() { item->release(); }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    T* operator->() const { return item; }
    T* item;
};
