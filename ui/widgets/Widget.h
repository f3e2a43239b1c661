// The widget: one node of a menu tree that scripts build from tables, change by property name and
// receive callbacks from. Each widget has at most one script object, a full userdata holding the
// pointer, whose metatable is its class's ("Widget", "CompositeWidget", ...).
//
// Scripts run inside widget operations (callbacks, property setters), and a script may delete the
// very widget whose operation is running (a button clearing its own container, a dismiss closing
// every menu). Every operation that can reach a script holds a WidgetGuard on its widget; deleting
// goes through destroyWidget, which, while a guard is held, only hides and detaches the widget and
// leaves the delete to the guard's end.
#pragma once

#include "core/Types.h"
#include "input/PadState.h"
#include "script/LuaRef.h"

#include <map>
#include <string>

struct lua_State;
class EffectHandle;
class EffectHolder;
class TransformNode;
class UIManager;

using WidgetLuaFunction = int (*)(lua_State* L);
// Method name to function; ordered, so a class metatable is filled the same way on every run.
using WidgetMethodMap = std::map<std::string, WidgetLuaFunction>;

struct WidgetColour {
    f32 r, g, b, a;
};

class Widget {
public:
    explicit Widget(UIManager* owner);
    virtual ~Widget();
    Widget(const Widget&) = delete;
    Widget& operator=(const Widget&) = delete;

    // --- virtual operations, in the order the classes share -------------------------------------
    virtual void setParent(Widget* newParent) { parent = newParent; }
    virtual void registerLuaMethods(WidgetMethodMap& methods);
    virtual Vec2* getSize(Vec2* out, bool recompute);
    // Added to a container (with it) or pushed as a controller (with null).
    virtual void attach(Widget* newParent) { setParent(newParent); }
    virtual void draw() {}
    virtual bool handleButton(int player, int button);
    virtual bool navigate(int player, int flags, const Vec2* direction);
    // Leaves the class metatable on the stack.
    virtual void registerLuaClass(lua_State* L);
    // The value is the top of the stack; unknown keys are ignored, wrong kinds converted.
    virtual void setProperty(const char* name, lua_State* L);
    // Pushes exactly one value.
    virtual void getProperty(const char* name, lua_State* L);
    virtual Widget* getChild(int index);
    virtual void pushChild(int index, lua_State* L);
    virtual void applyProperties(lua_State* L, const LuaRef& table);
    virtual void setVisible(bool value);
    virtual void setSelected(bool value, const Vec2* from);
    virtual void setOffset(const Vec2* value);
    virtual Vec2* getCurrentSize(Vec2* out) { return getSize(out, false); }
    virtual void setSize(const Vec2* value) { size = *value; }
    virtual void requestLayout() { layoutDirty = updateLock != 0; }
    virtual Widget* asContainerBase() { return nullptr; }
    virtual Widget* asContainer() { return nullptr; }
    virtual Widget* reserved() { return nullptr; }
    virtual Widget* asRootWidget() { return nullptr; }
    // The holder whose effect locators are looked up in; null but for 3D roots.
    virtual EffectHolder* getEffectOwner() { return nullptr; }
    virtual void beginUpdate() { ++updateLock; }
    virtual void endUpdate();
    virtual void clearLocator();

    // Root widgets answer these two (the UI manager uses them on what asRootWidget gives).
    virtual void fireDismissOnce() {}
    virtual Vec2 transitionOffset() { return {0.0f, 0.0f}; }
    // Containers answer these (Widget::setEnabled and isVisibleInTree use them on the parent).
    virtual bool includesChild(Widget*, int) { return true; }
    virtual void onChildEnabledChanged(Widget*) {}
    virtual int childCount() const { return 0; }
    virtual int indexOfChild(const Widget*) const { return 0; }
    // Takes a child out of this container without deleting it; nothing for other widgets.
    virtual void detachChild(Widget*) {}

    // --- helpers ----------------------------------------------------------------------------------
    void setEnabled(bool value);
    bool isEnabledInTree() const;
    bool isVisibleInTree();
    Vec2 getLayoutOffset();
    // Adds w's screen offset, aligned in each ancestor, into out (mode 3 margins from marginsFrom).
    static void getScreenPosition(Widget* w, Widget* marginsFrom, Vec2* out);
    Vec2 computeRect();
    void attachLocator(const char* name, EffectHandle* handle);

    // The callback convention: nothing for an empty function; else (params or nil, self), no
    // results, through the protected call; an error ends the program.
    void fireCallback(const LuaRef& function, const LuaRef& params, lua_State* L);
    // Leaves the class metatable of className on the stack, building it on first use.
    void createLuaClass(lua_State* L, const char* className);
    // applyProperties for native callers: under a protected call, so a bad value is reported as
    // a script error (and ends the program) instead of escaping the script library.
    void applyPropertiesProtected(lua_State* L, const LuaRef& table);

    static int siblingCount(const Widget* w);

    UIManager* getOwner() const { return owner; }

    // --- data --------------------------------------------------------------------------------------
    Widget* parent = nullptr; // not owned: the container holding this widget; null for a root
    s32 updateLock = 0;
    u8 layoutDirty = 0;
    u8 resizing4x3 = 0;
    f32 aspect;
    Vec2 offset = {0.0f, 0.0f};
    Vec2 size = {0.0f, 0.0f};
    Vec2 stretchMargins = {0.0f, 0.0f};
    UIManager* owner; // not owned
    u8 visible = 1;
    u8 enabled = 1;
    u8 selected = 0;
    s32 hAlign = 0;
    s32 vAlign = 0;
    LuaRef luaSelf;                        // the script object; empty until first pushed
    EffectHandle* locatorEffect = nullptr; // not owned
    TransformNode* locatorNode = nullptr;  // not owned; null: not following
    std::string locatorName;
    u8 bindsEffect = 0;

    // The deferred delete: guards held on this widget, and a delete asked for meanwhile.
    s32 operationDepth = 0;
    u8 deletePending = 0;
    // Unique over the run: tells a widget from a later one at the same address (weak references).
    const u64 serial;
};

// Held for the length of any widget operation that can run a script. While one is held,
// destroyWidget only hides and detaches the widget; the last guard to go deletes it.
class WidgetGuard {
public:
    explicit WidgetGuard(Widget* w);
    ~WidgetGuard();
    WidgetGuard(const WidgetGuard&) = delete;
    WidgetGuard& operator=(const WidgetGuard&) = delete;

    // True once a delete was asked for: the widget is hidden and must not be used beyond reading.
    bool doomed() const { return widget && widget->deletePending; }

private:
    Widget* widget;
};

// Runs body under a protected call with a guard held on w outside it, so a script error raised in
// a setter (a colour that is no table) reaches the caller without skipping the guard. With a
// valueIndex the value there is the top of the stack inside body. Returns the library's status;
// after a failure the message is left on top.
using WidgetBody = void (*)(Widget* w, lua_State* L, void* data);
int runWidgetProtected(lua_State* L, Widget* w, WidgetBody body, void* data, int valueIndex = 0);

// applyProperties with the table at the index of the caller's stack, under runWidgetProtected;
// returns its status (the message on top after a failure).
int applyDefinition(lua_State* L, Widget* w, int index);

// Deletes the widget now, or, while a guard is held on it, hides it, takes it out of its parent
// and deletes it when the last guard goes. Null does nothing.
void destroyWidget(Widget* w);
// Plays the 'wave' resource of the name (any loaded group) once on the interface bus, positional
// voices at the origin; false when there is no such sound or no voice.
bool playInterfaceSound(const char* name);

// True while the widget exists and no delete was asked for (light userdata are checked with it).
bool isLiveWidget(const Widget* w);

// --- the script binding -------------------------------------------------------------------------

// Pushes the widget's script object, creating it on first use; nil for null.
void pushWidget(lua_State* L, Widget* w);
// The widget behind the value at the index: a full userdata carrying a widget class's metatable,
// or a light userdata naming a live widget; null for anything else and for a deleted widget's
// object.
Widget* toWidget(lua_State* L, int index);
// The vector at the index (a script vector or a table {x, y}); (0, 0) for anything else.
Vec2 toWidgetVec2(lua_State* L, int index);
// A colour table: missing r, g, b read 0 and a missing a reads 1; the value is indexed like a
// table, so nil or a number raises the script library's indexing error.
WidgetColour toWidgetColour(lua_State* L, int index);
// A reference to the value on top of L's stack (which stays). Setters take their callbacks with
// it: L may be a script thread, whose stack is not the one LuaRef reads by default.
LuaRef referenceTop(lua_State* L);
// referenceTop for a callback property: a function, or nil for none. Any other value raises a
// script error naming the property and the widget's class where the script stores it, so a bad
// callback never reaches the fatal end of a failed callback.
LuaRef callbackTop(lua_State* L, Widget* w, const char* property);
// The integer part of a number; 0 for anything else.
s32 toWidgetInt(lua_State* L, int index);
// The string (or number as text) at the index; "" for anything else.
const char* toWidgetString(lua_State* L, int index);

// The "Widget" methods: "getProperty", "setProperty", "getChild", "refresh".
void registerWidgetMethods(WidgetMethodMap& methods);
// The widget's own script object, when it has one: its pointer nulled, its metatable removed, its
// reference released. A script that kept the object then gets an ordinary error.
void releaseScriptObject(Widget* w);
// The widget of argument 1 of a method: null (the method does nothing) when it is no widget.
Widget* methodSelf(lua_State* L);

// "resizeWidget4x3", "widgetScaleFactor", "dontStretchAnamorphic".
void registerWidgetLuaGlobals(lua_State* L);
// Where "dontStretchAnamorphic" reads the display's anamorphic flag; the start-up sets it.
extern bool (*widgetDisplayIsAnamorphic)();
