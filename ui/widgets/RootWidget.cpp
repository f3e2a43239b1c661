/*
 * Runs the life of a menu root: it slides in, offers buttons to its children, then closes through
 * dismiss, which fires the dismiss callback once. It also builds a root's children from a script
 * table, running script-dependent reads and property sets under protected calls and passing
 * failures up as false with the message on the Lua stack. Callbacks can delete widgets or change
 * the controller stack, so the code checks guards and the manager's state again after them. The
 * popup at the end is a smaller container with fixed parts and its own closing rules.
 */
#include "ui/widgets/RootWidget.h"

#include "core/String.h"
#include "render/text/UIUnits.h"
#include "ui/widgets/ImageWidget.h"
#include "ui/widgets/TextWidget.h"
#include "ui/widgets/UIManager.h"
#include "ui/widgets/WidgetFactory.h"
#include "ui/widgets/ZUvoEffect.h"
#include "ui/widgets/ZUvoTextBlock.h"

#include <lua.hpp>

#include <algorithm>
#include <cstring>

namespace {

const char* const kCancelSound = "interface/sounds/ui_cancel";
const char* const kDefaultButtonContainer = "verticalcontainer";

// The root whose slide-in set dialogEntering: only it may clear the flag, so a root that goes
// before its slide-in ends does not leave every menu's input held off.
const Widget* g_enteringRoot = nullptr;

bool onStack(const UIManager* manager, const Widget* w)
{
    // Compares pointers only; the manager must not be null.
    return std::find(manager->controllers.begin(), manager->controllers.end(), w) !=
           manager->controllers.end();
}

int w_dismiss(lua_State* L)
{
    Widget* w = methodSelf(L);
    Widget* root = w ? w->asRootWidget() : nullptr;
    if (!root)
        return 0;
    // Missing arguments read as false, so a bare dismiss() closes without cancel and without a
    // slide.
    const bool wasCanceled = lua_toboolean(L, 2) != 0;
    const bool animate = lua_toboolean(L, 3) != 0;
    WidgetGuard guard(root);
    static_cast<RootWidget*>(root)->dismiss(wasCanceled, animate);
    return 0;
}

void applyEntryBody(Widget* w, lua_State* L, void* data)
{
    w->applyProperties(L, *static_cast<const LuaRef*>(data));
}

struct TableRead {
    const LuaRef* table;
    const char* key;
    LuaRef* out;
};

void readTableBody(Widget*, lua_State*, void* data)
{
    const TableRead* read = static_cast<const TableRead*>(data);
    // Clearing on a miss keeps a reference from an earlier read out of the result.
    if (!read->table->getTable(read->key, *read->out))
        read->out->clear();
}

// table[key] into out when it is a table, else out empty. The definition is a script's own table,
// whose metatable may raise: the read runs under a protected call, so no guard or reference of
// the builders is held across a raise; false with the message on top after one.
bool readTable(lua_State* L, Widget* w, const LuaRef& table, const char* key, LuaRef& out)
{
    TableRead read{&table, key, &out};
    return runWidgetProtected(L, w, readTableBody, &read) == 0;
}

// What a "buttonlist" table says of its container; the references live in the caller's frame.
struct ButtonContainerRead {
    // typeName starts as the default container, so a list without a "container" table still gives
    // a usable type and empty params.
    const LuaRef* list;
    FixedString<64> typeName;
    LuaRef description;
    LuaRef params; // empty when the description has none
};

void readButtonContainerBody(Widget*, lua_State*, void* data)
{
    ButtonContainerRead* read = static_cast<ButtonContainerRead*>(data);
    if (!read->list->getTable("container", read->description))
        return;
    read->typeName.assign(read->description.getString("container_type", kDefaultButtonContainer));
    if (!read->description.getTable("params", read->params))
        read->params.clear();
}

// The entry's properties on a widget that is nobody's child yet; after a script error the widget
// is deleted and false returned with the message on top.
bool applyEntry(lua_State* L, Widget* w, const LuaRef& entry)
{
    // The const_cast only fits the void pointer; applyEntryBody reads the reference as const
    // again.
    if (runWidgetProtected(L, w, applyEntryBody, const_cast<LuaRef*>(&entry)) == 0)
        return true;
    destroyWidget(w);
    return false;
}

} // namespace

RootWidget::RootWidget(UIManager* owner) : CompositeWidget(owner)
{
    // Twice the UI units in each direction covers the range from -uiUnitsWidth to +uiUnitsWidth
    // and the same for the height.
    const Vec2 declared = {2.0f * uiUnitsWidth, 2.0f * uiUnitsHeight};
    setSize(&declared);
}

RootWidget::~RootWidget()
{
    // The flag must not outlive the root that set it, since no later draw of this root could clear
    // it.
    releaseEntering();
    dismissParams.clear();
    dismissFunction.clear();
    createParams.clear();
    create.clear();
}

void RootWidget::releaseEntering()
{
    if (g_enteringRoot != this)
        return;
    g_enteringRoot = nullptr;
    dialogEntering = 0;
}

void RootWidget::registerLuaMethods(WidgetMethodMap& methods)
{
    CompositeWidget::registerLuaMethods(methods);
    methods["dismiss"] = w_dismiss;
}

void RootWidget::registerLuaClass(lua_State* L)
{
    createLuaClass(L, "RootWidget");
}

void RootWidget::attach(Widget* newParent)
{
    // fadeIn counts down from 1 by the frame time in draw, so the slide-in takes one second.
    fadeIn = 1.0f;
    fadeOut = 0.0f;
    dialogEntering = 1;
    g_enteringRoot = this;
    setParent(newParent);
    WidgetGuard guard(this);
    // The create callback may change many widgets; the update bracket holds layout back until it
    // has finished.
    beginUpdate();
    lua_State* L = LuaRef::readingStack();
    // The script object must exist before the create callback runs. The pop leaves the stack as it
    // was, since only the side effect of pushing is wanted.
    if (luaSelf.empty() && L) {
        pushWidget(L, this);
        lua_pop(L, 1);
    }
    fireCallback(create, createParams, L);
    endUpdate();
}

void RootWidget::draw()
{
    const f32 dt = owner ? owner->frameTime : 0.0f;
    if (fadeIn != 0.0f) {
        // Reaching 0 or below ends the slide-in and lets input through again, provided this root
        // is the one holding it.
        fadeIn -= dt;
        if (fadeIn <= 0.0f) {
            fadeIn = 0.0f;
            releaseEntering();
        } else {
            // A root shown again while still sliding in (the one above it went) holds input off.
            g_enteringRoot = this;
            dialogEntering = 1;
        }
    }
    if (fadeOut != 0.0f) {
        fadeOut += dt;
        if (fadeOut >= 1.0f) {
            WidgetGuard guard(this);
            // The slide-out is complete, so this dismiss takes the path without animation. The
            // return leaves out the children's draw, because the root may be hidden or doomed by
            // now.
            dismiss(false, false);
            fadeOut = 0.0f;
            return;
        }
    }
    CompositeWidget::draw();
}

Vec2 RootWidget::transitionOffset()
{
    const f32 dt = owner ? owner->frameTime : 0.0f;
    // The x offset runs from -1 to 0 on the way in and from 0 to 1 on the way out. With a frame
    // time of 0.1, fadeIn 0.5 gives -0.6 and fadeOut 0.5 gives 0.6; min keeps the first and last
    // frames within the range.
    const f32 in = fadeIn != 0.0f ? std::min(fadeIn + dt, 1.0f) : 0.0f;
    const f32 out = fadeOut != 0.0f ? std::min(fadeOut + dt, 1.0f) : 0.0f;
    return {out - in, 0.0f};
}

bool RootWidget::handleButton(int player, int button)
{
    WidgetGuard guard(this);
    // Children have the button first, and their callbacks may delete this root, hence the guard
    // before any member is read.
    if (CompositeWidget::handleButton(player, button))
        return true;
    if (guard.doomed())
        return false;
    // If cancel or accept is not allowed, the press is reported as unhandled rather than
    // swallowed.
    if (button == uiButtonId(UIB_CANCEL) && allowCancel) {
        playInterfaceSound(kCancelSound);
        dismiss(true, false);
        return true;
    }
    if (button == uiButtonId(UIB_ACCEPT) && allowAccept) {
        dismiss(false, false);
        return true;
    }
    return false;
}

void RootWidget::fireDismissOnce()
{
    if (dismissFired)
        return;
    // Set before the callback runs, so a dismiss called from inside it cannot fire it a second
    // time.
    dismissFired = 1;
    fireCallback(dismissFunction, dismissParams, LuaRef::readingStack());
}

// An earlier root still sliding out is finished at once: it fires, hides and waits for its delete.
void RootWidget::finishSlideOf(Widget* closing)
{
    WidgetGuard guard(closing);
    if (Widget* root = closing->asRootWidget())
        root->fireDismissOnce();
    // The callback may already have put another root here, so the slot is emptied only if it still
    // holds this one.
    if (owner->closingDialog == closing)
        owner->closingDialog = nullptr;
    if (!guard.doomed()) {
        closing->setVisible(false);
        // Deletion is queued rather than done here, because this can run inside a callback or a
        // draw that is still using the widget.
        owner->queueDelete(closing);
    }
}

void RootWidget::dismiss(bool wasCanceled, bool animate)
{
    WidgetGuard guard(this);
    // An animated dismiss only starts the slide; draw finishes it. The tiny start value marks the
    // slide as running, since 0 means none. A second dismiss during the slide fails this test and
    // closes the root at once.
    if (fadeOut == 0.0f && animate) {
        fadeIn = 0.0f;
        fadeOut = 0.0001f;
        releaseEntering();
        if (!owner)
            return;
        // The manager has one slot for a closing root, so an earlier one is finished first. Its
        // callback may delete this root, which the guard check catches.
        if (Widget* earlier = owner->closingDialog; earlier && earlier != this)
            finishSlideOf(earlier);
        if (guard.doomed())
            return;
        owner->closingDialog = this;
        // The root gives up the top of the stack at the start of its slide; from then on
        // closingDialog is what refers to it.
        if (owner->topController() == this)
            owner->removeController(this);
        return;
    }
    if (dismissFired)
        return;
    // Stored before the callback fires, so a script can read "canceled" from inside it.
    canceled = wasCanceled;
    if (!owner || owner->closingDialog == this || !onStack(owner, this)) {
        // Remembered before the callback, which may change closingDialog. Only a root that was
        // sliding out is queued for deletion; one outside the stack is just hidden.
        const bool closing = owner && owner->closingDialog == this;
        fireDismissOnce();
        if (guard.doomed())
            return;
        setVisible(false);
        releaseEntering(); // hidden, it draws no more and would never end its slide-in
        if (closing) {
            if (owner->closingDialog == this)
                owner->closingDialog = nullptr;
            owner->queueDelete(this);
        }
        return;
    }
    // Every root above this one closes with it; a dismiss callback that opens menus cannot keep
    // the loop going for longer than the stack was deep.
    for (size_t pops = owner->controllers.size(); pops > 0 && onStack(owner, this); --pops)
        owner->popController(true);
}

void RootWidget::setProperty(const char* name, lua_State* L)
{
    if (std::strcmp(name, "create") == 0) {
        create = callbackTop(L, this, name);
    } else if (std::strcmp(name, "createParams") == 0) {
        createParams = referenceTop(L);
    } else if (std::strcmp(name, "dismiss") == 0) {
        dismissFunction = callbackTop(L, this, name);
    } else if (std::strcmp(name, "dismissParams") == 0) {
        dismissParams = referenceTop(L);
    } else if (std::strcmp(name, "allowAccept") == 0) {
        allowAccept = lua_toboolean(L, -1) != 0;
    } else if (std::strcmp(name, "allowCancel") == 0) {
        allowCancel = lua_toboolean(L, -1) != 0;
    } else if (std::strcmp(name, "table") == 0) {
        bool built = true;
        if (lua_istable(L, -1)) {
            // The reference lives in this inner block so that it is released before lua_error,
            // which may leave the function without running destructors.
            const LuaRef table = referenceTop(L);
            built = buildFromTable(L, table);
        }
        if (!built)
            lua_error(L); // nothing with a destructor is alive here
    } else {
        CompositeWidget::setProperty(name, L);
    }
}

void RootWidget::getProperty(const char* name, lua_State* L)
{
    if (std::strcmp(name, "canceled") == 0) {
        lua_pushboolean(L, canceled);
        return;
    }
    CompositeWidget::getProperty(name, L);
}

bool RootWidget::buildFromTable(lua_State* L, const LuaRef& table)
{
    WidgetGuard guard(this);
    clearChildren();
    // The false results mean a script error with its message on the stack; a root doomed halfway
    // gives true, as there is nothing to raise.
    if (!buildTextureList(L, table))
        return false;
    if (!guard.doomed() && !buildTextList(L, table))
        return false;
    return guard.doomed() || buildButtonList(L, table);
}

bool RootWidget::buildEntries(lua_State* L, const LuaRef& table, const char* key, ContainerWidget* into,
                              EntryMaker make, EntryPlaced placed)
{
    LuaRef list;
    if (!readTable(L, this, table, key, list))
        return false;
    // A missing list, or a value that is not a table, counts as an empty list and not as an error.
    if (list.empty())
        return true;
    WidgetGuard guard(this);
    WidgetGuard holdInto(into);
    LuaRef entry;
    // Indices start at 0. With two entries, n = 0 and n = 1 build widgets, and n = 2 leaves entry
    // empty and ends the loop. A gap ends it too. Either guard stops it when a script deletes the
    // root or the container.
    for (int n = 0; !guard.doomed() && !holdInto.doomed(); ++n) {
        // The lookup's count cannot tell the last table from one past it; an untouched entry can.
        entry.clear();
        list.getChildTable(n, entry);
        if (entry.empty())
            break;
        Widget* w = make(this);
        // On failure applyEntry has already destroyed the widget; entries placed earlier stay in
        // the container.
        if (!applyEntry(L, w, entry))
            return false;
        // The entry's own script may have asked for the widget's deletion, so it is not given to a
        // container.
        if (w->deletePending)
            continue;
        into->addChild(w);
        if (placed)
            placed(this, w);
    }
    return true;
}

bool RootWidget::buildTextureList(lua_State* L, const LuaRef& table)
{
    return buildEntries(
        L, table, "texturelist", this,
        [](RootWidget* root) -> Widget* { return new ImageWidget(root->owner); }, nullptr);
}

bool RootWidget::buildTextList(lua_State* L, const LuaRef& table)
{
    return buildEntries(
        L, table, "textlist", this, [](RootWidget* root) -> Widget* { return new TextWidget(root->owner); },
        nullptr);
}

ContainerWidget* RootWidget::makeButtonContainer(lua_State* L, const LuaRef& list)
{
    // A null result from this method means a script error with its message on the stack. An
    // unknown type name is no error and falls back to the default.
    ButtonContainerRead read{&list, FixedString<64>(kDefaultButtonContainer), LuaRef(), LuaRef()};
    if (runWidgetProtected(L, this, readButtonContainerBody, &read) != 0)
        return nullptr;
    const char* typeName = read.typeName.c_str();
    Widget* made = nullptr;
    if (WidgetCreator creator = findWidgetType(WIDGET_REGISTRY_CONTAINER, typeName))
        made = creator(owner);
    // A registered type may turn out not to be a container. It could not hold the buttons, so it
    // is destroyed and replaced.
    if (made && !made->asContainerBase()) {
        destroyWidget(made);
        made = nullptr;
    }
    if (!made) {
        WidgetCreator fallback = findWidgetType(WIDGET_REGISTRY_CONTAINER, kDefaultButtonContainer);
        // A plain composite is the last resort when even the default type is not registered, so
        // made is set from here on.
        made = fallback ? fallback(owner) : new CompositeWidget(owner);
    }
    if (!read.params.empty() && !applyEntry(L, made, read.params))
        return nullptr;
    // Added after its params are applied and before any button exists, so the buttons go into a
    // container that is already in the tree.
    addChild(made);
    return static_cast<ContainerWidget*>(made->asContainerBase());
}

bool RootWidget::buildButtons(lua_State* L, const LuaRef& table, EntryPlaced placed)
{
    LuaRef list;
    if (!readTable(L, this, table, "buttonlist", list))
        return false;
    if (list.empty())
        return true;
    WidgetGuard guard(this);
    ContainerWidget* container = makeButtonContainer(L, list);
    if (!container)
        return false;
    // The container's params or its placement may have run scripts that removed it or the root;
    // the build then ends without an error.
    if (guard.doomed() || container->deletePending)
        return true;
    // The buttons are read from the "buttons" table inside "buttonlist", next to its "container"
    // table, not from the definition itself.
    return buildEntries(
        L, list, "buttons", container,
        [](RootWidget* root) -> Widget* { return new EffectButton(root->owner); }, placed);
}

bool RootWidget::buildButtonList(lua_State* L, const LuaRef& table)
{
    return buildButtons(L, table, nullptr);
}

// --- PopupWidget --------------------------------------------------------------------------------

namespace {

constexpr f32 kPopupTextScale = 2.75f;

EffectButton* makeBar(UIManager* owner, const char* effectName, Vec2 offset)
{
    EffectButton* bar = new EffectButton(owner);
    // The name and offset are set while the bar has no parent; attach adds it to the popup later.
    bar->effect->setEffectName(effectName);
    bar->setOffset(&offset);
    return bar;
}

} // namespace

// The parts exist from construction so that properties can reach them before the popup is
// attached. Until attach they are not children, and the popup itself must delete them.
PopupWidget::PopupWidget(UIManager* owner)
    : ContainerWidget(owner), effect(new ZUvoEffect(owner)), text(new ZUvoTextBlock(owner)),
      acceptButton(makeBar(owner, "interface/fx_barspecial_x", {-0.25f, -0.15f})),
      cancelButton(makeBar(owner, "interface/fx_barspecial_tri", {0.25f, -0.15f}))
{
    effect->setEffectName("interface/fx_popup");
    text->setScale(kPopupTextScale);
}

PopupWidget::~PopupWidget()
{
    params.clear();
    click.clear();
    // Once added, the parts belong to the container's children, and destroying them here as well
    // would delete them twice.
    if (!partsAdded) {
        for (Widget* part : {static_cast<Widget*>(effect), static_cast<Widget*>(text),
                             static_cast<Widget*>(acceptButton), static_cast<Widget*>(cancelButton)})
            destroyWidget(part);
    }
}

void PopupWidget::attach(Widget* newParent)
{
    setParent(newParent);
    if (partsAdded)
        return;
    // The parts are added on the first attach only; later ones just change the parent.
    partsAdded = 1;
    addChild(effect);
    addChild(text);
    addChild(acceptButton);
    addChild(cancelButton);
}

void PopupWidget::close()
{
    // Inside a container the popup closes by clearing the whole container, so its siblings go as
    // well.
    if (parent) {
        if (Widget* container = parent->asContainerBase())
            static_cast<ContainerWidget*>(container)->clearChildren();
        return;
    }
    if (!owner)
        return;
    // The popup leaves the stack, wherever a click callback has left it.
    if (owner->topController() == this) {
        owner->popController(true);
    } else if (onStack(owner, this)) {
        // Below the top, popping would close the wrong controller, so the popup is taken out of
        // the stack, hidden and queued for deletion.
        owner->removeController(this);
        setVisible(false);
        owner->queueDelete(this);
    } else if (owner->modeless == this) {
        owner->popController(false);
    }
}

bool PopupWidget::handleButton(int, int button)
{
    WidgetGuard guard(this);
    if (button == uiButtonId(UIB_ACCEPT)) {
        fireCallback(click, params, LuaRef::readingStack());
        // The click callback may already have deleted the popup; otherwise it closes whatever the
        // callback did.
        if (!guard.doomed())
            close();
        return true;
    }
    // Only a question, popupType 1, closes on cancel, and its click is not fired.
    if (button == uiButtonId(UIB_CANCEL) && popupType == 1)
        close();
    return false;
}

void PopupWidget::setProperty(const char* name, lua_State* L)
{
    if (std::strcmp(name, "text") == 0) {
        text->setText(toWidgetString(L, -1));
    } else if (std::strcmp(name, "effectName") == 0) {
        effect->setEffectName(toWidgetString(L, -1));
    } else if (std::strcmp(name, "popuptype") == 0) {
        // "question" gives 1 and other strings give 0; a value that is not a string keeps the
        // current type.
        if (lua_type(L, -1) == LUA_TSTRING)
            popupType = std::strcmp(lua_tostring(L, -1), "question") == 0 ? 1 : 0;
    } else if (std::strcmp(name, "textProperties") == 0) {
        if (lua_istable(L, -1)) {
            // The reference is kept in a member, not a local, so an error raised while the
            // properties are applied cannot skip its destructor.
            partProperties = referenceTop(L);
            text->applyProperties(L, partProperties);
        }
    } else if (std::strcmp(name, "acceptText") == 0) {
        acceptButton->label->text = toWidgetString(L, -1);
    } else if (std::strcmp(name, "cancelText") == 0) {
        cancelButton->label->text = toWidgetString(L, -1);
    } else if (std::strcmp(name, "click") == 0) {
        click = callbackTop(L, this, name);
    } else if (std::strcmp(name, "params") == 0) {
        params = referenceTop(L);
    } else {
        ContainerWidget::setProperty(name, L);
    }
}

void registerRootWidgetTypes()
{
    // The container registry is also the one makeButtonContainer searches, so these names are
    // accepted as a "container_type".
    registerWidgetType(WIDGET_REGISTRY_CONTAINER, "root", createWidgetOf<RootWidget>);
    registerWidgetType(WIDGET_REGISTRY_CONTAINER, "popup", createWidgetOf<PopupWidget>);
}
