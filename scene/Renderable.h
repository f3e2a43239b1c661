// The drawable interface of the scene: what the render collection keeps for every drawn object (its
// render bounds, fade, visibility hold, the at most 8 lights chosen for it and the projected
// shadows that fall on it) and the operations through which the collection and the pass loop ask
// it. Scene objects that draw carry it as their second base; portals and shadows derive from it.
#pragma once

#include "core/Bounds.h"
#include "core/Quat.h"

class QuadShadow;

namespace gfx {
struct Light;
}

namespace zym {

class Cell;
class Renderable;
class Thing;

// Flag bits.
constexpr u16 kRenderListFirst = 0x0001;  // listed in the first render list
constexpr u16 kRenderChanged = 0x0002;    // lights, shadow links or fade changed; the drawing code clears it
constexpr u16 kRenderListSecond = 0x0004; // listed in the second render list
constexpr u16 kRenderListOpaqueGlow = 0x0010;      // listed in the third (opaque glow) list
constexpr u16 kRenderListTransparentGlow = 0x0020; // listed in the fourth (transparent glow) list
constexpr u16 kRenderBoundsDirty = 0x0200;
constexpr u16 kRenderLightsDirty = 0x0400;
constexpr u16 kRenderNeedsClip = 0x1000;
constexpr u16 kRenderDrawBits = 0x0800 | 0x4000 | 0x8000; // the drawing code's own
constexpr u16 kRenderableDefaultFlags = 0x0601;

constexpr int kMaxSelectedLights = 8;
constexpr int kLightSlots = 9; // the selection and the one after it
constexpr int kMaxShadowLinks = 10;

// One entry of a render list.
struct RenderEntry {
    Renderable* renderable;
    s32 key;
    f32 distance;
};

class Renderable {
public:
    Renderable(); // flags 0x0601, last collected frame -1, empty bounds and selection, no links
    // Drops every shadow link: each linked shadow forgets this object as a receiver.
    virtual ~Renderable();
    Renderable(const Renderable&) = delete;
    Renderable& operator=(const Renderable&) = delete;

    virtual void updateRenderBounds(); // render bounds = getBounds
    virtual f32 drawDistance() const;  // the largest float
    // The cells the object is entered in: sets cells and returns their count.
    virtual int getCells(Cell* const*& cells) const = 0;
    // Whether the object must not receive the shadow that this object, its caster, throws.
    virtual bool rejectsReceiver(const Renderable* receiver) const;
    // The object's orientation for drawing: out untouched, unless the object has one of its own.
    // (Named apart from the scene object's getOrientation, which a SceneThing also has.)
    virtual Quat& renderOrientation(Quat& out) const;
    virtual s32 getSortKey() const; // -1
    virtual void onStateChanged(RenderEntry& entry);
    virtual void draw(s32 pass);
    virtual void render(s32 pass, const RenderEntry& entry); // draw(pass)
    virtual const Aabb& getBounds() const = 0;
    // Chooses the lights of the cells given (the collection passes the cell being collected).
    virtual void updateLights(Cell* const* cells, int count);
    virtual bool isDynamic() const;          // false
    virtual bool acceptsShadowLinks() const; // false
    // The scene object this drawable belongs to; null for drawables that are no scene object.
    virtual Thing* asThing();

    // Links the shadow when links are accepted, it is not linked yet and fewer than 10 are; true
    // when this call linked it.
    bool addShadowLink(QuadShadow* shadow);
    void removeShadowLink(QuadShadow* shadow); // sets the changed bit when it was linked
    bool hasShadowLink(const QuadShadow* shadow) const;
    // Drops every link and, unless dynamic, links again the shadows of the cells given that the
    // object's bounds meet.
    void relinkShadows(Cell* const* cells, int count);
    void dropShadowLinks();
    // Sets bounds dirty, so that the object's cells move its records at their next preparation.
    void markBoundsDirty();

    s32 lastCollectedFrame;
    u16 flags;
    u16 visibilityHold; // low three bits: frames still taken as visible
    Aabb renderBounds;
    f32 fade;      // 0..1
    f32 depthBias; // added, times the depth scale, to the listed distance
    s32 lightCount;
    gfx::Light* lights[kLightSlots];          // not owned; by decreasing attenuation, null after the last
    f32 attenuations[kLightSlots];            // -1 after the last
    QuadShadow* shadowLinks[kMaxShadowLinks]; // not owned
    int shadowLinkCount;
    QuadShadow* carriedShadow; // the shadow this object throws; not owned; null for none

private:
    bool qualifies(const gfx::Light* light, u32 references) const;
    void selectAllLights(Cell* const* cells, int count);
    bool updateChangedLights(Cell* const* cells, int count); // false: a full selection is needed
    void storeSelection(gfx::Light* const* chosen, const f32* values, int count);
};

} // namespace zym
