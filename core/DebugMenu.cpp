#include "core/DebugMenu.h"

#include <algorithm>
#include <cstdarg>

DebugMenuItem::~DebugMenuItem()
{
    for (DebugMenuItem* child : children)
        child->release();
}

void DebugMenuItem::activate()
{
    if (onActivate)
        onActivate(this, activateUser);
}

void DebugMenuItem::activateSecondary()
{
    if (onSecondary)
        onSecondary(this, secondaryUser);
}

void DebugMenuItem::setHighlighted(bool on)
{
    if (on)
        rowState = ROW_HIGHLIGHTED;
    else if (stateOverride != -1)
        rowState = stateOverride;
    else if (!parent)
        rowState = ROW_ROOT;
    else
        rowState = children.empty() ? ROW_PLAIN : ROW_SUBMENU;
}

void DebugMenuItem::refreshTree()
{
    refresh();
    for (DebugMenuItem* child : children)
        child->refreshTree();
}

void DebugMenuItem::setLabel(const char* text)
{
    label.assign(text);
}

void DebugMenuItem::setLabelFormat(const char* format, ...)
{
    std::va_list args;
    va_start(args, format);
    label.formatV(format, args);
    va_end(args);
}

void DebugMenuItem::release()
{
    if (referenceCount > 1) {
        --referenceCount;
        return;
    }
    delete this;
}

DebugMenu::~DebugMenu()
{
    clear();
}

void DebugMenu::addItem(DebugMenuItem* parent, DebugMenuItem* child)
{
    child->parent = parent;
    child->addReference();
    parent->children.push_back(child);
}

DebugMenuItem* DebugMenu::addText(DebugMenuItem* parent, const char* format, ...)
{
    auto* item = new DebugMenuItem;
    std::va_list args;
    va_start(args, format);
    item->label.formatV(format, args);
    va_end(args);
    addItem(parent, item);
    return item;
}

void DebugMenu::push(DebugMenuWindow* window)
{
    window->addReference(); // held across the move from another stack
    if (window->owner)
        window->owner->remove(window);
    windows.push_back(window);
    window->owner = this;
}

void DebugMenu::remove(DebugMenuWindow* window)
{
    const auto count = std::count(windows.begin(), windows.end(), window);
    if (count == 0)
        return;
    windows.erase(std::remove(windows.begin(), windows.end(), window), windows.end());
    window->owner = nullptr;
    for (auto i = count; i > 0; --i)
        window->release();
}

void DebugMenu::clear()
{
    std::vector<DebugMenuWindow*> held;
    held.swap(windows);
    for (DebugMenuWindow* window : held) {
        window->owner = nullptr;
        window->release();
    }
}

DebugMenuWindow* DebugMenu::top() const
{
    return windows.empty() ? nullptr : windows.back();
}

void DebugMenu::draw()
{
    DebugMenuWindow* window = top();
    if (!window)
        return;
    window->addReference(); // a page may close the window while it draws
    window->draw();
    window->release();
}

DebugModeController& DebugModeController::instance()
{
    static DebugModeController controller;
    return controller;
}

void DebugModeController::handleAction(int action)
{
    if (action != 0)
        return;
    if (!menu.top() && createRootWindow)
        if (DebugMenuWindow* window = createRootWindow())
            menu.push(window);
    mode = DEBUG_MODE_MENU;
}

void DebugModeController::update(f32)
{
    if (mode == DEBUG_MODE_MENU) {
        DebugMenuWindow* window = menu.top();
        if (!window) {
            mode = DEBUG_MODE_OFF;
        } else if (window->closeRequest) {
            window->closeRequest = false;
            mode = DEBUG_MODE_OFF;
        }
    } else if (mode == DEBUG_MODE_CLOSING) {
        menu.clear();
        mode = DEBUG_MODE_OFF;
    }
}
