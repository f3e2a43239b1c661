/*
 * Builds a check box from an image and a text label, which become its children on the first
 * attach. Scripts set "checked", which goes through setChecked to update picture and label
 * together; Accept just runs the click callback and leaves the state alone. Ownership of the two
 * parts passes to the child list once partsAdded is set.
 */
#include "ui/widgets/CheckBoxWidget.h"

#include "ui/widgets/ImageWidget.h"
#include "ui/widgets/UIManager.h"
#include "ui/widgets/ZUvoTextBlock.h"

#include <lua.hpp>

#include <cstring>

namespace {

constexpr Vec2 kNoDirection = {0.0f, 0.0f};

} // namespace

CheckBoxWidget::CheckBoxWidget(UIManager* owner)
    : HorizontalContainer(owner), box(new ImageWidget(owner)), label(new ZUvoTextBlock(owner))
{}

CheckBoxWidget::~CheckBoxWidget()
{
    params.clear();
    click.clear();
    // Until the first attach the parts are in no child list, so they are freed here; afterwards
    // the base class destroys them with its children, and a second destroy here would hit freed
    // widgets.
    if (!partsAdded) {
        destroyWidget(box);
        destroyWidget(label);
    }
}

void CheckBoxWidget::attach(Widget* newParent)
{
    StackingContainer::attach(newParent);
    if (partsAdded)
        return;
    // Later attaches stop at the test above, so the parts enter the child list once.
    partsAdded = 1;
    WidgetGuard guard(this);
    addChild(box);
    if (!guard.doomed())
        addChild(label);
}

bool CheckBoxWidget::handleButton(int, int button)
{
    if (button != uiButtonId(UIB_ACCEPT) || click.empty())
        return false;
    fireCallback(click, params, LuaRef::readingStack());
    return true;
}

void CheckBoxWidget::setChecked(bool value)
{
    checked = value;
    // checked is 0 or 1, giving the range 0 to 0.5 or 0.5 to 1.0.
    box->setURange(0.5f * checked, 0.5f * checked + 0.5f);
    label->setSelected(value, &kNoDirection);
}

void CheckBoxWidget::setProperty(const char* name, lua_State* L)
{
    if (std::strcmp(name, "effectName") == 0) {
        box->setTexture(toWidgetString(L, -1));
    } else if (std::strcmp(name, "click") == 0) {
        click = callbackTop(L, this, name);
    } else if (std::strcmp(name, "params") == 0) {
        params = LuaRef::fromStack(-1);
    } else if (std::strcmp(name, "checked") == 0) {
        setChecked(lua_toboolean(L, -1) != 0);
    } else if (std::strcmp(name, "text") == 0) {
        // lua_tostring gives null for nil, booleans and tables, so the type is tested first.
        const int type = lua_type(L, -1);
        if (type == LUA_TSTRING || type == LUA_TNUMBER) // anything else leaves the label
            label->setText(lua_tostring(L, -1));
    } else if (std::strcmp(name, "textProperties") == 0) {
        if (lua_istable(L, -1)) { // anything else is ignored
            labelProperties = LuaRef::fromStack(-1);
            label->applyProperties(L, labelProperties);
        }
    } else {
        HorizontalContainer::setProperty(name, L);
    }
}

void CheckBoxWidget::getProperty(const char* name, lua_State* L)
{
    if (std::strcmp(name, "checked") == 0)
        lua_pushboolean(L, checked);
    else
        HorizontalContainer::getProperty(name, L);
}

void CheckBoxWidget::setSelected(bool value, const Vec2* from)
{
    WidgetGuard guard(this);
    box->setSelected(value, from);
    if (!guard.doomed())
        label->setSelected(value, from);
}
