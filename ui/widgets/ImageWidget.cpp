/*
 * Draws textured rectangles in flat screen space, straight or turned about their centre, with a
 * look set by script properties. A texture is kept as a name plus a cached pointer: a change of
 * name drops the pointer, and the next draw or natural size query looks it up again. Both draw
 * paths set up the shared 2D frame, then turn half-screen positions and fractional sizes into
 * pixels. The selectable kind only moves the U range during layout and shares the rest.
 */
#include "ui/widgets/ImageWidget.h"

#include "core/ResourceManager.h"
#include "core/ResourceType.h"
#include "render/PrimBatch.h"
#include "render/Texture.h"
#include "render/text/Font.h"
#include "render/text/UIUnits.h"
#include "ui/widgets/UIManager.h"
#include "ui/widgets/WidgetFactory.h"

#include <lua.hpp>

#include <cmath>
#include <cstring>

namespace {

constexpr f32 kFadeRate = 3.0f; // an auto-fade lasts a third of a second

const ResourceTag kTextureTag = makeResourceTag("surf");

TextPen wholeScreen()
{
    const TextPen screen = Font::getScreenSize();
    return {f32(s32(screen.x)), f32(s32(screen.y))};
}

// The 2D text frame at the owner's draw offset, once per frame for every widget that draws flat.
void beginFlatDraw(UIManager* owner)
{
    // textProjection is shared by the manager's widgets, and 1 stands for this flat frame. A 3D
    // root sets it to 2, which makes the next flat widget set the frame up again.
    if (!owner || owner->textProjection == 1)
        return;
    Font::setTextTransformAt({1.0f, 1.0f}, owner->drawOffset.x * 0.5f, owner->drawOffset.y * 0.5f);
    Font::begin2D();
    owner->textProjection = 1;
}

// The widget's centre in pixels from the frame's origin.
Vec2 pixelCentre(Widget* w, const TextPen& screen)
{
    Vec2 pos = {0.0f, 0.0f};
    // Without a parent the position stays (0, 0), the frame's origin. In half-screen units, x 0.5
    // on a 1280 pixel wide screen gives 0.5 * 1280 * 0.5 = 320 pixels.
    if (w->parent)
        Widget::getScreenPosition(w, w->parent, &pos);
    return {pos.x * screen.x * 0.5f, pos.y * screen.y * 0.5f};
}

f32 ratio(f32 numerator, f32 denominator)
{
    return denominator != 0.0f ? numerator / denominator : 0.0f;
}

// "texture": a name, or a light userdata that is a loaded 'surf'. A full userdata is script memory
// and never a texture; it and every other value only drop the cached texture.
void setTextureProperty(ImageWidget* w, lua_State* L)
{
    // The cache goes first because setTexture returns early for an unchanged name; this way
    // setting the same name again still forces a new lookup.
    w->clearTexture();
    switch (lua_type(L, -1)) {
    case LUA_TSTRING:
    case LUA_TNUMBER:
        w->setTexture(lua_tostring(L, -1));
        break;
    case LUA_TLIGHTUSERDATA: {
        void* pointer = lua_touserdata(L, -1);
        // A pointer that is not held as a 'surf' is ignored: the cache stays null and getTexture
        // goes back to textureName.
        if (ResourceManager::holds(pointer, kTextureTag))
            w->texture = static_cast<gfx::TextureRecord*>(pointer);
        break;
    }
    default:
        break;
    }
}

// Missing fields read 1; a value that is no table leaves the colour.
void setColourProperty(ImageWidget* w, lua_State* L)
{
    if (!lua_istable(L, -1))
        return;
    f32* fields[4] = {&w->color.r, &w->color.g, &w->color.b, &w->color.a};
    static const char* const kKeys[4] = {"r", "g", "b", "a"};
    for (int i = 0; i < 4; ++i) {
        lua_getfield(L, -1, kKeys[i]);
        *fields[i] = lua_isnumber(L, -1) ? f32(lua_tonumber(L, -1)) : 1.0f;
        lua_pop(L, 1);
    }
}

using ImageSetter = void (*)(ImageWidget* w, lua_State* L);

struct ImageProperty {
    const char* name;
    ImageSetter set;
};

// "autoFade" does not read its value; it starts the timer just above 0, because 0 means that no
// fade is running.
const ImageProperty kImageProperties[] = {
    {"texture", setTextureProperty},
    {"angle",
     [](ImageWidget* w, lua_State* L) {
         w->angle = f32(lua_tonumber(L, -1));
         w->rotated = 1;
     }},
    {"color", setColourProperty},
    {"autoFade", [](ImageWidget* w, lua_State*) { w->fadeTimer = 0.001f; }},
    {"u",
     [](ImageWidget* w, lua_State* L) {
         const Vec2 v = toWidgetVec2(L, -1);
         w->setURange(v.x, v.y);
     }},
    {"v",
     [](ImageWidget* w, lua_State* L) {
         const Vec2 v = toWidgetVec2(L, -1);
         w->setVRange(v.x, v.y);
     }},
};

} // namespace

ImageWidget::ImageWidget(UIManager* owner) : Widget(owner) {}

void ImageWidget::setTexture(const char* name)
{
    const char* wanted = name ? name : "";
    if (std::strcmp(wanted, textureName.c_str()) == 0)
        return;
    clearTexture();
    textureName.assign(wanted);
}

gfx::TextureRecord* ImageWidget::getTexture()
{
    // A failed lookup leaves the cache null, so later calls try again and can find a texture
    // loaded in the meantime.
    if (!texture)
        texture = loadTexture();
    return texture;
}

gfx::TextureRecord* ImageWidget::loadTexture()
{
    return static_cast<gfx::TextureRecord*>(ResourceManager::find(textureName.c_str(), kTextureTag));
}

Vec2* ImageWidget::getSize(Vec2* out, bool recompute)
{
    const bool natural = explicitSize.x == -1.0f || explicitSize.y == -1.0f || recompute;
    const gfx::TextureRecord* image = natural ? getTexture() : nullptr;
    if (!image) {
        *out = explicitSize;
        return out;
    }
    // With U from 0.25 to 0.5, a 512 pixel wide texture on a 1280 pixel wide screen gives 0.25 *
    // 512 / 1280 = 0.1.
    const TextPen screen = wholeScreen();
    *out = {ratio((uRange.y - uRange.x) * f32(image->width), screen.x),
            ratio((vRange.y - vRange.x) * f32(image->height), screen.y)};
    return out;
}

void ImageWidget::draw()
{
    if (rotated) {
        drawRotated();
        return;
    }
    if (!isVisibleInTree())
        return;
    beginFlatDraw(owner);
    f32 colour[4] = {color.r, color.g, color.b, color.a};
    // The fade advances once per draw and replaces the colour's own alpha with 1 - fadeTimer. At a
    // frame time of 1/60 it moves 0.05 a draw, so the twentieth draw passes 1, resets the timer to
    // 0 and uses color.a again.
    if (fadeTimer != 0.0f) {
        fadeTimer += (owner ? owner->frameTime : 0.0f) * kFadeRate;
        if (fadeTimer > 1.0f)
            fadeTimer = 0.0f;
        if (fadeTimer != 0.0f)
            colour[3] = 1.0f - fadeTimer;
    }
    if (colour[3] == 0.0f)
        return;
    PrimBatch::setRenderState(0, colour, getTexture(), 0.0f);
    const TextPen screen = wholeScreen();
    const Vec2 centre = pixelCentre(this, screen);
    Vec2 extent;
    getCurrentSize(&extent);
    // The last factor scales with the resolution: it is 1 when the screen is uiUnitsWidth * 200
    // pixels wide and 2 at twice that width.
    const f32 w = extent.x * screen.x * ratio(screen.x, uiUnitsWidth * 200.0f);
    const f32 h = extent.y * screen.y * ratio(screen.y, uiUnitsHeight * 200.0f);
    PrimBatch::addRect(centre.x - w * 0.5f, centre.y - h * 0.5f, w, h, uRange.x, uRange.y, vRange.x,
                       vRange.y);
    PrimBatch::flush();
}

void ImageWidget::drawRotated()
{
    if (!isVisibleInTree())
        return;
    beginFlatDraw(owner);
    const f32 colour[4] = {color.r, color.g, color.b, color.a};
    PrimBatch::setRenderState(0, colour, getTexture(), 0.0f);
    const TextPen screen = wholeScreen();
    const Vec2 centre = pixelCentre(this, screen);
    const Vec3 reference = uiReferenceExtent();
    Vec2 extent;
    getCurrentSize(&extent);
    const f32 w = extent.x * screen.x * ratio(screen.x, reference.x * 200.0f);
    const f32 h = extent.y * screen.y * ratio(screen.y, reference.y * 200.0f);
    const f32 c = std::cos(angle);
    const f32 s = std::sin(angle);
    const f32 corners[4][2] = {
        {-w * 0.5f, -h * 0.5f}, {w * 0.5f, -h * 0.5f}, {w * 0.5f, h * 0.5f}, {-w * 0.5f, h * 0.5f}};
    f32 points[4][2];
    // Each corner is turned about the centre, so the position does not move with the angle. At a
    // quarter turn (c = 0, s = 1) the corner (-w/2, -h/2) goes to (h/2, -w/2).
    for (int i = 0; i < 4; ++i) {
        points[i][0] = centre.x + corners[i][0] * c - corners[i][1] * s;
        points[i][1] = centre.y + corners[i][0] * s + corners[i][1] * c;
    }
    // Same order as corners, so each UV pair stays with its corner while the quad turns.
    const f32 uvs[4][2] = {
        {uRange.x, vRange.x}, {uRange.y, vRange.x}, {uRange.y, vRange.y}, {uRange.x, vRange.y}};
    PrimBatch::addQuadUV2D(points[0], points[1], points[2], points[3], uvs[0], uvs[1], uvs[2], uvs[3]);
    PrimBatch::flush();
}

void ImageWidget::setProperty(const char* name, lua_State* L)
{
    for (const ImageProperty& entry : kImageProperties) {
        if (std::strcmp(entry.name, name) == 0) {
            entry.set(this, L);
            return;
        }
    }
    Widget::setProperty(name, L);
}

void SelectableImage::requestLayout()
{
    // Selection is tested first, so a selected image shows its selected frame even while disabled.
    if (selected)
        setURange(0.25f, 0.5f);
    else if (enabled && (!parent || parent->isEnabledInTree()))
        setURange(0.0f, 0.25f);
    else
        setURange(0.75f, 1.0f);
    // The range is already up to date here; the layout stays marked as pending only while an
    // update lock is held.
    layoutDirty = updateLock != 0;
}

void HeadshotImage::clearTexture()
{
    // setTexture reaches this override when the name changes, so a new texture name also forgets
    // the headshot's name.
    ImageWidget::clearTexture();
    headshotName.clear();
}

void registerImageWidgetTypes()
{
    registerWidgetType(WIDGET_REGISTRY_CHILD, "texture", createWidgetOf<ImageWidget>);
    registerWidgetType(WIDGET_REGISTRY_CHILD, "selectable", createWidgetOf<SelectableImage>);
    registerWidgetType(WIDGET_REGISTRY_CHILD, "headshot", createWidgetOf<HeadshotImage>);
}
