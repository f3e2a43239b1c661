/*
 * Provides what widgets have in common: their place in the tree, visibility, position, script
 * identity and delete. State changes ask for a new layout; visibility and enabling are answered by
 * walking up the parents, and a screen position by adding offsets and alignments on the way to the
 * root. Deletion goes through destroyWidget: a widget under a WidgetGuard is only marked and
 * detached, and the last guard to end deletes it. A set of live widgets lets a raw pointer be
 * checked without reading through it.
 */
#include "ui/widgets/Widget.h"

#include "audio/AudioBus.h"
#include "audio/SoundDefinition.h"
#include "audio/SoundVoices.h"
#include "core/ResourceManager.h"
#include "render/text/Font.h"
#include "render/text/UIUnits.h"
#include "scene/EffectHandle.h"
#include "scene/nodes/TransformNode.h"
#include "ui/widgets/UIManager.h"

#include <unordered_set>

namespace {

// Every widget that exists and is not waiting for its delete: what a light userdata may name.
std::unordered_set<const Widget*>& liveWidgets()
{
    static std::unordered_set<const Widget*> widgets;
    return widgets;
}

u64 nextWidgetSerial()
{
    static u64 serial = 0;
    // Starts at 1 and is not reused, so a later widget at the same address still has a serial of
    // its own.
    return ++serial;
}

} // namespace

Widget::Widget(UIManager* owner)
    : aspect(uiUnitsHeight != 0.0f ? uiUnitsWidth / uiUnitsHeight : 0.0f), owner(owner),
      serial(nextWidgetSerial())
{
    liveWidgets().insert(this);
}

Widget::~Widget()
{
    liveWidgets().erase(this);
    if (owner)
        owner->forget(this);
    releaseScriptObject(this);
}

void Widget::registerLuaMethods(WidgetMethodMap& methods)
{
    registerWidgetMethods(methods);
}

Vec2* Widget::getSize(Vec2* out, bool)
{
    *out = size;
    return out;
}

bool Widget::handleButton(int, int)
{
    return false;
}

bool Widget::navigate(int, int, const Vec2*)
{
    return false;
}

void Widget::registerLuaClass(lua_State* L)
{
    createLuaClass(L, "Widget");
}

Widget* Widget::getChild(int)
{
    return nullptr;
}

void Widget::pushChild(int index, lua_State* L)
{
    pushWidget(L, getChild(index));
}

void Widget::setVisible(bool value)
{
    if (u8(value) == visible)
        return;
    visible = value;
    requestLayout();
}

void Widget::setSelected(bool value, const Vec2*)
{
    selected = value;
    requestLayout();
}

void Widget::setOffset(const Vec2* value)
{
    // While a locator node is held the value is dropped; only the layout is asked for.
    if (!locatorNode)
        offset = *value;
    requestLayout();
}

void Widget::endUpdate()
{
    // Locks nest: only the outermost end runs a layout that was asked for meanwhile.
    --updateLock;
    if (updateLock == 0 && layoutDirty)
        requestLayout();
}

void Widget::clearLocator()
{
    locatorEffect = nullptr;
    locatorNode = nullptr;
    locatorName.clear();
    bindsEffect = 0;
}

void Widget::setEnabled(bool value)
{
    enabled = value;
    if (parent) {
        // The parent's reaction may destroy this widget; a doomed one asks for no layout.
        WidgetGuard guard(this);
        parent->onChildEnabledChanged(this);
        if (guard.doomed())
            return;
    }
    requestLayout();
}

bool Widget::isEnabledInTree() const
{
    return enabled && (!parent || parent->isEnabledInTree());
}

bool Widget::isVisibleInTree()
{
    if (parent) {
        // includesChild lets a list hide the children it has scrolled out of view.
        if (!parent->isVisibleInTree() || !parent->includesChild(this, parent->indexOfChild(this)))
            return false;
    }
    return visible;
}

Vec2 Widget::getLayoutOffset()
{
    if (!locatorNode)
        return offset;
    const Vec2 rect = computeRect();
    return {offset.x + rect.x, offset.y + rect.y};
}

// Adds to out, so the caller starts it at zero. Sizes are half extents around the centre: a child
// of 0.25 with hAlign 1 in a parent of 1.0 moves by (1.0 - 0.25) * -1 = -0.75, which puts its edge
// at -1.0, the parent's edge.
void Widget::getScreenPosition(Widget* w, Widget* marginsFrom, Vec2* out)
{
    for (Widget* level = w; level; level = level->parent) {
        Vec2 pos = level->getLayoutOffset();
        Vec2 extent;
        level->getCurrentSize(&extent);
        if (!level->parent) {
            out->x += pos.x;
            out->y += pos.y;
            return;
        }
        Vec2 parentExtent;
        level->parent->getCurrentSize(&parentExtent);
        f32 fv = 0.0f;
        switch (level->vAlign) {
        case 1:
            fv = 1.0f;
            break;
        case 2:
            fv = -1.0f;
            break;
        case 3:
            // Placed like 1, then shifted by the margin of marginsFrom, not of the level itself.
            pos.y += marginsFrom ? marginsFrom->stretchMargins.y : 0.0f;
            fv = 1.0f;
            break;
        default:
            break;
        }
        f32 fh = 0.0f;
        switch (level->hAlign) {
        case 1:
            fh = -1.0f;
            break;
        case 2:
            fh = 1.0f;
            break;
        case 3:
            pos.x -= marginsFrom ? marginsFrom->stretchMargins.x : 0.0f;
            fh = -1.0f;
            break;
        default:
            break;
        }
        out->x += pos.x + (parentExtent.x - extent.x) * fh;
        out->y += pos.y + (parentExtent.y - extent.y) * fv;
    }
}

Vec2 Widget::computeRect()
{
    if (!locatorEffect || locatorEffect->isNull() || !locatorNode) {
        // Dropping the node makes getLayoutOffset use the plain offset and lets setOffset store
        // values again.
        locatorNode = nullptr;
        return {0.0f, 0.0f};
    }
    // The node is looked up again: its graph may have rebuilt it since the locator was attached.
    TransformNode* node = locatorEffect->findTransform(locatorName.c_str());
    if (!node) {
        locatorNode = nullptr;
        return {0.0f, 0.0f};
    }
    locatorNode = node;
    // Row 3 holds the translation; its x and z become the two screen axes.
    const Matrix44& m = node->group.worldMatrix;
    const TextPen screen = Font::getScreenSize();
    const f32 sw = f32(s32(screen.x));
    const f32 sh = f32(s32(screen.y));
    const f32 x = uiUnitsWidth != 0.0f ? sw * 0.5f / uiUnitsWidth * m.m[3][0] : 0.0f;
    const f32 y = uiUnitsHeight != 0.0f ? sh * 0.5f / uiUnitsHeight * m.m[3][2] : 0.0f;
    return {x, y};
}

// The name is kept when no node is found, but getLayoutOffset then uses the plain offset and does
// not look again.
void Widget::attachLocator(const char* name, EffectHandle* handle)
{
    locatorNode = nullptr;
    locatorName = name ? name : "";
    locatorEffect = handle;
    if (handle && !handle->isNull())
        locatorNode = handle->findTransform(locatorName.c_str());
}

int Widget::siblingCount(const Widget* w)
{
    return w && w->parent ? w->parent->childCount() : 0;
}

// --- the deferred delete ---------------------------------------------------------------------------

WidgetGuard::WidgetGuard(Widget* w) : widget(w)
{
    if (widget)
        ++widget->operationDepth;
}

WidgetGuard::~WidgetGuard()
{
    if (!widget)
        return;
    if (--widget->operationDepth == 0 && widget->deletePending)
        delete widget;
}

void destroyWidget(Widget* w)
{
    if (!w)
        return;
    if (w->operationDepth == 0) {
        // The parent lets go first, so it does not keep a pointer to a deleted child.
        if (w->parent)
            w->parent->detachChild(w);
        delete w;
        return;
    }
    if (w->deletePending)
        return;
    w->deletePending = 1;
    // Scripts, the tree and the manager lose the widget at once; only the delete itself waits for
    // the last guard.
    liveWidgets().erase(w);
    w->visible = 0;
    if (w->parent)
        w->parent->detachChild(w);
    w->parent = nullptr;
    if (w->owner)
        w->owner->forget(w);
}

bool isLiveWidget(const Widget* w)
{
    return w && liveWidgets().count(w) != 0;
}

bool playInterfaceSound(const char* name)
{
    // A null, empty or unknown name plays nothing and gives false.
    const void* found = name && *name ? ResourceManager::find(name, kSoundDefinitionTag) : nullptr;
    return found &&
           SoundVoices::playOneShot(nullptr, soundDefinition(found), BUS_INTERFACE, Vec3{0.0f, 0.0f, 0.0f});
}
