/*
 * Plays a named effect for a menu widget and keeps it in step with the widget's place and state.
 * startEffect plays it in the widget's own cell and passes the widget as owner, whose
 * getWorldMatrix, getCells and getEffectInputs supply position, cell and state. A new parent or
 * offset goes through requestLayout, which makes a running instance evaluate again, and draw shows
 * the cell through a camera of its own. The button half creates one effect and one label up front,
 * gives them to its container on the first attach and passes property values on to them.
 */
#include "ui/widgets/ZUvoEffect.h"

#include "core/Matrix.h"
#include "core/Quat.h"
#include "render/Frame.h"
#include "render/text/UIUnits.h"
#include "scene/Node.h"
#include "scene/NodeGraphInstance.h"
#include "scene/NodeScript.h"
#include "scene/World.h"
#include "scene/draw/MeshPart.h"
#include "scene/draw/Renderer.h"
#include "scene/nodes/TransformNode.h"
#include "ui/widgets/TextWidget.h"
#include "ui/widgets/UIManager.h"
#include "ui/widgets/WidgetFactory.h"

#include <lua.hpp>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Scripts give degrees and the widget stores radians. The two factors must change together, or a
// value reads back different from the one set: 90 is stored as 1.5705 and reads back as 90.
constexpr f32 kDegreesToRadians = 0.01745f;
constexpr f32 kRadiansToDegrees = 57.30659f; // the reciprocal of kDegreesToRadians
// Release unloads the effect; it builds from the level allocator, as every effect of a menu.
constexpr u32 kEffectWidgetFlags = EffectHandle::kUnloadOnRelease | EffectHandle::kLevelAllocator;
constexpr f32 kCameraDistance = 4.8f; // the menus' 3D camera stands this far in front of the plane
constexpr f32 kOffsetToCamera = 7.0f; // a root's slide moves the camera by this per unit of offset

// Asks a running effect to wind down and lets the handle go.
void stopEffect(EffectHandle& effect)
{
    // The instance is reached through the handle, so the flag has to be set before release() lets
    // go of it.
    if (NodeGraphInstance* instance = effect.getInstance())
        instance->flags |= NodeGraph::kUnloadRequested;
    effect.release();
}

} // namespace

// --- ZUvoEffect ---------------------------------------------------------------------------------

ZUvoEffect::ZUvoEffect(UIManager* owner) : Widget(owner) {}

ZUvoEffect::~ZUvoEffect()
{
    cell.remove();
    stopEffect(effect);
    reserved.clear();
    handles.clear();
}

void ZUvoEffect::setParent(Widget* newParent)
{
    Widget::setParent(newParent);
    // getWorldMatrix depends on the parent, so a running effect has to be evaluated again under
    // the new one.
    requestLayout();
}

Vec2* ZUvoEffect::getSize(Vec2* out, bool)
{
    // The view set up in draw is two uiUnitsWidth across, hence the 2: bounds 4 wide with size.x
    // 1.5 and uiUnitsWidth 10 give 4 * 1.5 / 20 = 0.3 of the view. A unit of zero gives 0 instead
    // of a division by zero.
    out->x = uiUnitsWidth != 0.0f ? (bounds[3] - bounds[0]) * effectSize.x / (2.0f * uiUnitsWidth) : 0.0f;
    out->y = uiUnitsHeight != 0.0f ? (bounds[5] - bounds[2]) / (2.0f * uiUnitsHeight) : 0.0f;
    return out;
}

void ZUvoEffect::attach(Widget* newParent)
{
    // The parent is set first because getWorldMatrix converts to plane units only when there is
    // one.
    setParent(newParent);
    startEffect(effectName.c_str());
}

void ZUvoEffect::setEffectName(const char* name)
{
    effectName.assign(name ? name : "");
    // The old box belonged to the previous effect. It restarts as a point at the origin, not as an
    // empty box, so a first part spanning 2 to 5 on x merges to 0 to 5.
    std::fill(std::begin(bounds), std::end(bounds), 0.0f);
}

void ZUvoEffect::startEffect(const char* name)
{
    // The name may be our own buffer, which nothing below changes.
    stopEffect(effect);
    cell.remove();
    // An empty or null name is a plain stop: the old effect and its cell are already gone, and no
    // new cell is made.
    if (!name || !*name)
        return;
    if (!cell.ensure())
        return;
    Matrix44 identity;
    mat44Identity(identity);
    playEffectByName(name, effect, cellListOf(cell.id()), kEffectWidgetFlags, this, &identity,
                     effectScheduler(), SCHED_FX);
}

f32 ZUvoEffect::controlValue() const
{
    // Selection wins over the disabled state: a selected widget reads 1 even under a disabled
    // parent. Without a parent only the widget's own flag counts.
    if (selected)
        return kEffectControlSelected;
    if (enabled && (!parent || parent->isEnabledInTree()))
        return kEffectControlNormal;
    return kEffectControlDisabled;
}

void ZUvoEffect::mergeBounds(const f32 box[6])
{
    for (int i = 0; i < 3; ++i) {
        bounds[i] = std::min(bounds[i], box[i]);
        bounds[i + 3] = std::max(bounds[i + 3], box[i + 3]);
    }
}

void ZUvoEffect::getWorldMatrix(Matrix44& out) const
{
    // Starts from the centre of the box with x negated: bounds of 0 to 4 on x and 0 to 2 on y give
    // (-2, 1). With a parent, getScreenPosition works on p in place and the result is scaled to
    // plane units.
    Vec2 p = {-(bounds[0] + bounds[3]) * 0.5f, (bounds[1] + bounds[4]) * 0.5f};
    if (parent) {
        Widget::getScreenPosition(const_cast<ZUvoEffect*>(this), parent, &p);
        p.x *= uiUnitsWidth;
        p.y *= uiUnitsHeight;
    }
    // Turned about the viewing axis, scaled, then moved to its place in the plane.
    Matrix44 turn;
    mat44FromAxisAngle(turn, {0.0f, 1.0f, 0.0f}, rotation);
    Matrix44 scale;
    mat44FromScale(scale, effectSize.x, effectSize.x, effectSize.x);
    mat44Multiply(out, turn, scale);
    // The plane is x and z with y as depth, so the screen's y goes into the z slot and zIndex into
    // the y slot. The row is written after the product, so turn and scale do not affect the
    // position.
    out.setRow(3, Vec3{p.x, zIndex, p.y});
}

void ZUvoEffect::getCells(CellIdList& cells) const
{
    // The caller's list is reset first, so a hidden widget reports no cell whatever the list held
    // before.
    cells = CellIdList();
    if (const_cast<ZUvoEffect*>(this)->isVisibleInTree())
        cells.ids[0] = cell.id();
}

void ZUvoEffect::getEffectInputs(std::vector<f32>& values)
{
    // The caller sizes the vector. Only the first input is written, and a graph without inputs
    // gets nothing.
    if (!values.empty())
        values[0] = controlValue();
}

void ZUvoEffect::getBoneSnapshot(u32, TransformSnapshot& out) const
{
    // Only these two flags are written, so the other fields of out mean nothing after this call.
    out.attributesValid = 0;
    out.hasMatrix = 0;
}

void ZUvoEffect::draw()
{
    if (!isVisibleInTree() || effect.isNull())
        return;
    zym::Cell* shown = cell.get();
    Renderer* renderer = meshPartRenderer();
    if (!shown || !renderer)
        return;
    Matrix44 identity;
    mat44Identity(identity);
    gfx::setWorld(identity);
    // The projection is set only when the owner's mark is not 2 yet. Code that sets another
    // projection must change the mark as well, or the next effect draws with the wrong one.
    if (owner && owner->textProjection != 2) {
        gfx::setOrtho(-uiUnitsWidth, uiUnitsWidth, -uiUnitsHeight, uiUnitsHeight, 10000.0f, -10000.0f);
        owner->textProjection = 2;
    }
    // A slide moves the camera, not the effects: a drawOffset of (0.5, 0.2) puts the eye at x =
    // -3.5 and y = -4.8 - 1.4 = -6.2.
    const Vec2 slide = owner ? owner->drawOffset : Vec2{0.0f, 0.0f};
    const Vec3 eye = {-kOffsetToCamera * slide.x, -kCameraDistance - kOffsetToCamera * slide.y, 0.0f};
    // A quarter turn about x: the camera looks along +y with z up.
    gfx::setCamera(Quat{0.7071068f, 0.0f, 0.0f, 0.7071068f}, eye);
    renderer->drawCellView(shown, eye, false);
}

void ZUvoEffect::setOffset(const Vec2* value)
{
    Widget::setOffset(value);
    requestLayout();
}

void ZUvoEffect::requestLayout()
{
    // Under an update lock nothing is evaluated and layoutDirty records that a layout is owed.
    // Unlocked, the flag is cleared even with no effect running, since there is nothing to bring
    // up to date.
    if (updateLock == 0) {
        if (NodeGraphInstance* instance = effect.getInstance()) {
            instance->syncFromOwner();
            instance->evaluate();
        }
    }
    layoutDirty = updateLock != 0;
}

void ZUvoEffect::setProperty(const char* name, lua_State* L)
{
    char trace[128];
    std::snprintf(trace, sizeof trace, "ZUvoEffect::setProperty %s", effectName.c_str());
    if (std::strcmp(name, "effectName") == 0) {
        setEffectName(toWidgetString(L, -1));
        // Without a parent the name is only stored, and attach starts the effect later.
        if (parent)
            startEffect(effectName.c_str());
    } else if (std::strcmp(name, "zIndex") == 0) {
        zIndex = f32(lua_tonumber(L, -1));
    } else if (std::strcmp(name, "rotation") == 0) {
        rotation = f32(lua_tonumber(L, -1)) * kDegreesToRadians;
    } else if (std::strcmp(name, "size") == 0) {
        const Vec2 v = toWidgetVec2(L, -1);
        setSize(&v);
    } else {
        Widget::setProperty(name, L);
    }
}

void ZUvoEffect::getProperty(const char* name, lua_State* L)
{
    if (std::strcmp(name, "effectName") == 0) {
        lua_pushstring(L, effectName.c_str());
    } else if (std::strcmp(name, "rotation") == 0) {
        lua_pushnumber(L, rotation * kRadiansToDegrees);
    } else if (std::strcmp(name, "effect") == 0 || std::strcmp(name, "controlNode") == 0) {
        // Both names give the same node, or nil while no instance runs or it has no control node.
        NodeGraphInstance* instance = effect.getInstance();
        Node* control = instance ? instance->controlNode() : nullptr;
        if (control)
            NodeLuaBinding::pushNode(L, control);
        else
            lua_pushnil(L);
    } else {
        Widget::getProperty(name, L);
    }
}

// --- EffectButton -------------------------------------------------------------------------------

EffectButton::EffectButton(UIManager* owner)
    : ContainerWidget(owner), effect(new ZUvoEffect(owner)), label(new TextWidget(owner))
{
    label->vAlign = 0;
    label->requestLayout();
}

EffectButton::~EffectButton()
{
    params.clear();
    click.clear();
    // Once added, the parts are children and go with the container, so destroying them here as
    // well would free them twice.
    if (!partsAdded) {
        destroyWidget(effect);
        destroyWidget(label);
    }
}

void EffectButton::attach(Widget* newParent)
{
    setParent(newParent);
    // A later attach only changes the parent; adding the parts again would list each child twice.
    if (partsAdded)
        return;
    partsAdded = 1;
    addChild(effect);
    addChild(label);
}

void EffectButton::setSelected(bool value, const Vec2* from)
{
    ContainerWidget::setSelected(value, from);
    effect->setSelected(value, from);
    label->setSelected(value, from);
}

bool EffectButton::handleButton(int, int button)
{
    if (button != uiButtonId(UIB_ACCEPT))
        return false;
    // The sound comes before the callback check, so a button without a callback still sounds but
    // reports the press as not handled.
    playInterfaceSound("interface/sounds/ui_select");
    if (click.empty())
        return false;
    // Keep the call last: the script may tear down the menu, and no member is read after it.
    fireCallback(click, params, LuaRef::readingStack());
    return true;
}

void EffectButton::setProperty(const char* name, lua_State* L)
{
    if (std::strcmp(name, "effectName") == 0) {
        // This stores the name and zeroes the bounds; an effect already running plays on until
        // startEffect is called.
        effect->setEffectName(toWidgetString(L, -1));
    } else if (std::strcmp(name, "click") == 0) {
        click = callbackTop(L, this, name);
    } else if (std::strcmp(name, "params") == 0) {
        params = referenceTop(L);
    } else if (std::strcmp(name, "text") == 0) {
        label->text = toWidgetString(L, -1);
    } else if (std::strcmp(name, "textScale") == 0) {
        label->scale = f32(lua_tonumber(L, -1));
    } else if (std::strcmp(name, "textProperties") == 0) {
        if (lua_istable(L, -1)) {
            partProperties = referenceTop(L);
            label->applyProperties(L, partProperties);
        }
    } else if (std::strcmp(name, "textOffset") == 0) {
        const Vec2 v = toWidgetVec2(L, -1);
        label->setOffset(&v);
    } else if (std::strcmp(name, "effectProperties") == 0) {
        if (lua_istable(L, -1)) {
            partProperties = referenceTop(L);
            effect->applyProperties(L, partProperties);
        }
    } else if (std::strcmp(name, "represents") == 0) {
        represents = toWidgetString(L, -1);
    } else {
        ContainerWidget::setProperty(name, L);
    }
}

void EffectButton::getProperty(const char* name, lua_State* L)
{
    if (std::strcmp(name, "text") == 0)
        lua_pushstring(L, label->text.c_str());
    else if (std::strcmp(name, "represents") == 0)
        lua_pushstring(L, represents.c_str());
    else
        Widget::getProperty(name, L);
}

void registerEffectWidgetTypes()
{
    registerWidgetType(WIDGET_REGISTRY_CHILD, "button", createWidgetOf<EffectButton>);
    registerWidgetType(WIDGET_REGISTRY_CHILD, "effect", createWidgetOf<ZUvoEffect>);
}
