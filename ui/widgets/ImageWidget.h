// Image widgets: one 'surf' texture, or a rectangle of it, drawn as a screen quad inside the widget
// tree. ImageWidget (type "texture") shows its texture by name or pointer; SelectableImage (type
// "selectable", also the scroll list's arrows) shows one of four side-by-side frames of its texture
// by its selected and enabled state; HeadshotImage (type "headshot") draws a texture pointer the
// program gives it and takes no script properties. All three use the "Widget" metatable.
#pragma once

#include "core/String.h"
#include "ui/widgets/Widget.h"

namespace gfx {
struct TextureRecord;
}

constexpr int kImageTextureNameCapacity = 80; // 79 characters and the terminator

class ImageWidget : public Widget {
public:
    explicit ImageWidget(UIManager* owner);
    ~ImageWidget() override = default; // the texture is never owned

    // Natural size: the shown part of the texture in screen fractions, when no explicit size is
    // set or recompute asks for it and the texture is found; otherwise explicitSize.
    Vec2* getSize(Vec2* out, bool recompute) override;
    void draw() override;
    void setProperty(const char* name, lua_State* L) override;
    void setSize(const Vec2* value) override { explicitSize = *value; }

    virtual void clearTexture() { texture = nullptr; }
    // The cached texture, looked up from textureName while the cache is null.
    virtual gfx::TextureRecord* getTexture();
    virtual gfx::TextureRecord* loadTexture(); // 'surf' by textureName in any group; null: none
    virtual void drawRotated();
    virtual void setURange(f32 first, f32 last) { uRange = {first, last}; }
    virtual void setVRange(f32 first, f32 last) { vRange = {first, last}; }
    virtual Vec2 getURange() const { return uRange; }
    virtual Vec2 getVRange() const { return vRange; }

    // A name equal to the current one keeps the cached texture; another drops it. Null gives "".
    void setTexture(const char* name);

    Vec2 uRange = {0.0f, 1.0f}; // first and last U of the shown rectangle
    Vec2 vRange = {0.0f, 1.0f};
    FixedString<kImageTextureNameCapacity> textureName;
    WidgetColour color = {1.0f, 1.0f, 1.0f, 1.0f};
    Vec2 explicitSize = {-1.0f, -1.0f}; // -1 in a component: the natural size
    f32 fadeTimer = 0.0f;               // auto-fade progress; 0: no fade running
    f32 angle = 0.0f;                   // radians, drawn only when rotated is set
    u8 rotated = 0;
    gfx::TextureRecord* texture = nullptr; // not owned: a loaded resource
};

class SelectableImage : public ImageWidget {
public:
    explicit SelectableImage(UIManager* owner) : ImageWidget(owner) {}

    // Picks the U range of the frame for the state: selected (0.25, 0.5), enabled in the tree
    // (0, 0.25), disabled (0.75, 1); the third frame is never shown.
    void requestLayout() override;
};

class HeadshotImage : public ImageWidget {
public:
    explicit HeadshotImage(UIManager* owner) : ImageWidget(owner) {}

    void setProperty(const char*, lua_State*) override {}
    void clearTexture() override;
    gfx::TextureRecord* loadTexture() override { return nullptr; }

    std::string headshotName;
};

// "texture", "selectable", "headshot" in the child registry.
void registerImageWidgetTypes();
