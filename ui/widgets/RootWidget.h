// Menu roots. RootWidget (type "root", script class "RootWidget") is what the UI manager stacks: it
// calls the script's "create" when attached, slides in and out, turns Accept and Cancel into
// closing, calls "dismiss" exactly once when it closes and remembers whether that was a cancel. It
// can build its contents from a definition table of textures, texts and buttons. PopupWidget
// (type "popup") is a ready-made message box: a background effect, a text block and an accept and
// a cancel bar, of type "continue" or "question".
#pragma once

#include "ui/widgets/ContainerWidget.h"

class EffectButton;
class ImageWidget;
class TextWidget;
class ZUvoEffect;
class ZUvoTextBlock;

class RootWidget : public CompositeWidget {
public:
    explicit RootWidget(UIManager* owner);
    ~RootWidget() override;

    // Widget operations.
    void registerLuaMethods(WidgetMethodMap& methods) override; // CompositeWidget's and "dismiss"
    void attach(Widget* newParent) override;                    // starts the slide-in, then runs "create"
    void draw() override;                                       // runs the slide timers, then the children
    bool handleButton(int player, int button) override;
    void registerLuaClass(lua_State* L) override;
    void setProperty(const char* name, lua_State* L) override;
    void getProperty(const char* name, lua_State* L) override;
    Widget* asRootWidget() override { return this; }
    void fireDismissOnce() override;
    // The shift while sliding: (out - in, 0), each timer one frame ahead and capped at 1.
    Vec2 transitionOffset() override;

    // The definition table: "texturelist", "textlist" and "buttonlist", after clearing the
    // children. A builder stops at an entry whose properties raise a script error: that entry's
    // widget is deleted and false returned with the message on top of the stack, for the caller
    // to raise once its own locals are gone.
    virtual bool buildFromTable(lua_State* L, const LuaRef& table);
    virtual bool buildTextureList(lua_State* L, const LuaRef& table);
    virtual bool buildTextList(lua_State* L, const LuaRef& table);
    virtual bool buildButtonList(lua_State* L, const LuaRef& table);

    // Closes the root: with animate a slide-out (finished by draw), otherwise at once, popping the
    // modal stack down to this root. "dismiss" fires once whatever the path. A root that is not
    // on the stack (a child, or one already popped) only fires and hides.
    void dismiss(bool wasCanceled, bool animate);

    LuaRef create;
    LuaRef createParams;
    LuaRef dismissFunction; // "dismiss"
    LuaRef dismissParams;
    u8 canceled = 0;
    u8 allowAccept = 1;
    u8 allowCancel = 1;
    u8 dismissFired = 0;
    f32 fadeIn = 0.0f;  // slide-in, counts down from 1
    f32 fadeOut = 0.0f; // slide-out, counts up to 1; 0: not closing

protected:
    using EntryMaker = Widget* (*)(RootWidget* root);
    using EntryPlaced = void (*)(RootWidget* root, Widget* w);
    // One new widget per table entry of table[key], in traversal order: made, given the entry's
    // properties, added to into, then placed (placed may be null). False as the builders.
    bool buildEntries(lua_State* L, const LuaRef& table, const char* key, ContainerWidget* into,
                      EntryMaker make, EntryPlaced placed);
    // The container of a "buttonlist" table, added to the root: its "container" table's
    // "container_type" (none, an unknown type or one that is no container gives a vertical
    // list) with its "params" applied. Null after a script error in those params.
    ContainerWidget* makeButtonContainer(lua_State* L, const LuaRef& list);
    // The button-list builder, with what happens to each button once it is in its container.
    bool buildButtons(lua_State* L, const LuaRef& table, EntryPlaced placed);

private:
    void finishSlideOf(Widget* closing);
    void releaseEntering();
};

class PopupWidget : public ContainerWidget {
public:
    explicit PopupWidget(UIManager* owner);
    ~PopupWidget() override; // the references, then the parts (children or not yet)

    void attach(Widget* newParent) override; // adds the effect, the text, then both bars
    bool handleButton(int player, int button) override;
    void setProperty(const char* name, lua_State* L) override;

    // Without a parent the popup is a controller and leaves the modal stack; inside a container
    // it clears that container, itself included.
    void close();

    LuaRef click;
    LuaRef params;
    ZUvoEffect* effect;
    ZUvoTextBlock* text;
    EffectButton* acceptButton;
    EffectButton* cancelButton;
    s32 popupType = 0; // 0 "continue", 1 "question"
    u8 partsAdded = 0;
    LuaRef partProperties; // the last "textProperties" table
};

// "root" and "popup" in the container registry.
void registerRootWidgetTypes();
