/*
 * Adds a rendered world cell and an effect behind an ordinary menu root. Building from a table
 * clears the old children, makes sure of the cell, reads the root's own keys, starts the effect
 * and then creates textures, texts and buttons in that order. Each draw sets up the 3D view, draws
 * the cell and lets the base root draw its contents on top. The effect depends on the cell, so the
 * cell is made first.
 */
#include "ui/widgets/Root3dWidget.h"

#include "core/Matrix.h"
#include "core/ResourceManager.h"
#include "core/ResourceType.h"
#include "core/String.h"
#include "render/Frame.h"
#include "render/text/UIUnits.h"
#include "scene/NodeGraphInstance.h"
#include "scene/SceneContext.h"
#include "scene/draw/MeshPart.h"
#include "scene/draw/Renderer.h"
#include "ui/widgets/TextWidget.h"
#include "ui/widgets/UIManager.h"
#include "ui/widgets/WidgetFactory.h"
#include "ui/widgets/ZUvoEffect.h"

#include <lua.hpp>

#include <cstring>

namespace {

// Release unloads the effect; it builds from the level allocator, as the effect widget's.
constexpr u32 kRootEffectFlags = EffectHandle::kUnloadOnRelease | EffectHandle::kLevelAllocator;
constexpr s32 kClearDepth = 2;
// Used both for the view matrix and for drawCellView; the two must agree.
const Vec3 kEye = {0.0f, -4.8f, 0.0f};

// The root's own keys of its definition, read before anything acts on them.
struct Root3dRead {
    // Filled by readRoot3dBody without side effects, so a script error during the read leaves the
    // running effect, font and colour as they were.
    const LuaRef* table;
    bool hasEffect;
    FixedString<256> effectName;
    FixedString<256> fontName;
    WidgetColour textColor;
};

void readRoot3dBody(Widget*, lua_State*, void* data)
{
    Root3dRead* read = static_cast<Root3dRead*>(data);
    const LuaRef& table = *read->table;
    read->hasEffect = table.kindOf("effectname") == kLuaKindString;
    if (read->hasEffect)
        read->effectName.assign(table.getString("effectname", ""));
    read->fontName.assign(table.getString("fontname", ""));
    read->textColor = {table.getFloat("textcolor_r", 1.0f), table.getFloat("textcolor_g", 1.0f),
                       table.getFloat("textcolor_b", 1.0f), table.getFloat("textcolor_a", 1.0f)};
}

} // namespace

Root3dWidget::Root3dWidget(UIManager* owner) : RootWidget(owner)
{
    // Until ensureCell makes the root's own cell, cellId names the scene's current one.
    if (const SceneContext* scene = sceneContext())
        cellId = scene->currentCellId;
}

Root3dWidget::~Root3dWidget()
{
    cell.remove();
}

zym::Cell* Root3dWidget::ensureCell()
{
    // cellId must follow the cell, because playEffect finds the cell list through it.
    zym::Cell* held = cell.ensure();
    cellId = cell.id();
    return held;
}

void Root3dWidget::playEffect(const char* name)
{
    if (!name)
        return;
    // The unload request is set on the instance before release gives it up. The locator belongs to
    // the old effect and is cleared with it.
    if (NodeGraphInstance* instance = effect.getInstance()) {
        instance->flags |= NodeGraph::kUnloadRequested;
        effect.release();
        clearLocator();
    }
    // This comes before cellListOf(cellId), which would otherwise look up the scene's cell from
    // the constructor.
    ensureCell();
    Matrix44 identity;
    mat44Identity(identity);
    playEffectByName(name, effect, cellListOf(cellId), kRootEffectFlags, this, &identity, effectScheduler(),
                     SCHED_FX);
}

void Root3dWidget::setProperty(const char* name, lua_State* L)
{
    if (std::strcmp(name, "effectName") == 0) {
        // A value that is not a string is ignored, and the name is not passed on to the base root.
        if (lua_type(L, -1) == LUA_TSTRING)
            playEffect(lua_tostring(L, -1));
        return;
    }
    RootWidget::setProperty(name, L);
}

bool Root3dWidget::buildFromTable(lua_State* L, const LuaRef& table)
{
    WidgetGuard guard(this);
    clearChildren();
    // The old children are already gone here. Having no cell is not a script error, so the result
    // is true and setProperty raises nothing.
    if (!ensureCell())
        return true;
    // Read under a protected call: the table is a script's own, and this frame holds a guard.
    Root3dRead read{&table, false, FixedString<256>(), FixedString<256>(), {}};
    if (runWidgetProtected(L, this, readRoot3dBody, &read) != 0)
        return false;
    if (read.hasEffect)
        playEffect(read.effectName.c_str());
    // The font and colour are set before the lists are built, because buildTextList copies them
    // into each new text.
    font = static_cast<const Font*>(ResourceManager::find(read.fontName.c_str(), makeResourceTag("font")));
    textColor = read.textColor;
    if (!buildTextureList(L, table))
        return false;
    // False means a script error whose message is on the stack. A root deleted along the way stops
    // building and returns true.
    if (!guard.doomed() && !buildTextList(L, table))
        return false;
    return guard.doomed() || buildButtonList(L, table);
}

bool Root3dWidget::buildTextList(lua_State* L, const LuaRef& table)
{
    return buildEntries(
        L, table, "textlist", this,
        [](RootWidget* root) -> Widget* {
            Root3dWidget* self = static_cast<Root3dWidget*>(root);
            TextWidget* text = new TextWidget(root->owner);
            // These are defaults: the entry's own properties are applied afterwards and can
            // replace them.
            text->font = self->font;
            text->color = self->textColor;
            return text;
        },
        nullptr);
}

bool Root3dWidget::buildButtonList(lua_State* L, const LuaRef& table)
{
    // The callback runs after the container has taken the button, so it overrides a vAlign set by
    // the entry or by the container's addChild.
    return buildButtons(L, table, [](RootWidget*, Widget* button) {
        button->vAlign = 0;
        button->requestLayout();
    });
}

void Root3dWidget::draw()
{
    Matrix44 view;
    // The eye sits 4.8 units back on the Y axis and looks along it, with Z up.
    mat44LookAt(view, kEye, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f});
    gfx::setView(view);
    Matrix44 identity;
    mat44Identity(identity);
    gfx::setWorld(identity);
    // The clear belongs to the change of projection: while textProjection is already 2, the screen
    // is not cleared again.
    if (owner && owner->textProjection != 2) {
        gfx::setOrtho(-uiUnitsWidth, uiUnitsWidth, -uiUnitsHeight, uiUnitsHeight, 10000.0f, -10000.0f);
        static const f32 kBlack[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        gfx::clear(kBlack, kClearDepth);
        owner->textProjection = 2;
    }
    if (zym::Cell* shown = cell.get()) {
        if (Renderer* renderer = meshPartRenderer())
            renderer->drawCellView(shown, kEye, false);
    }
    // Last for two reasons: the 2D contents must cover the scene, and the base draw can end in
    // dismissing this root.
    RootWidget::draw();
}

void registerRoot3dWidgetTypes()
{
    registerWidgetType(WIDGET_REGISTRY_CONTAINER, "root3d", [](UIManager* owner) -> Widget* {
        return static_cast<RootWidget*>(new Root3dWidget(owner));
    });
}
