/*
 * Gives drawables their default behaviour and keeps two bounded selections for them: the strongest
 * lights reaching their render bounds, and links to the shadows that fall on them. Lights are
 * chosen in updateLights, which keeps the old choice, patches its attenuations or selects anew,
 * depending on what changed since the last frame. Shadow links are held on both sides, so dropping
 * them here also tells the shadows. Changes to either selection set kRenderChanged for the drawing
 * code.
 */
#include "scene/Renderable.h"

#include "core/DebugOption.h"
#include "render/Light.h"
#include "scene/SceneOptions.h"
#include "scene/World.h"
#include "scene/draw/QuadShadow.h"

#include <algorithm>

namespace zym {

namespace {

// Fills the unused slots. Being negative, it ranks below any attenuation of zero or more.
constexpr f32 kNoAttenuation = -1.0f;

f32 squaredDistanceToBox(const Vec3& p, const Aabb& box)
{
    Vec3 closest;
    aabbClosestPoint(closest, box, p);
    const Vec3 d = p - closest;
    return vec3Dot(d, d);
}

Vec3 boxCentre(const Aabb& box)
{
    return (box.min + box.max) * 0.5f;
}

f32 attenuationAt(const gfx::Light& light, const Vec3& p)
{
    const f32 point[3] = {p.x, p.y, p.z};
    return light.attenuation(point);
}

} // namespace

Renderable::Renderable()
    : lastCollectedFrame(-1), flags(kRenderableDefaultFlags), visibilityHold(0), renderBounds(kEmptyAabb),
      fade(0.0f), depthBias(0.0f), lightCount(0), lights{}, attenuations{}, shadowLinks{}, shadowLinkCount(0),
      carriedShadow(nullptr)
{
    // The default flags already include the lights-dirty bit, so the first updateLights makes a
    // full selection.
    std::fill(std::begin(attenuations), std::end(attenuations), kNoAttenuation);
}

Renderable::~Renderable()
{
    dropShadowLinks();
}

void Renderable::updateRenderBounds()
{
    renderBounds = getBounds();
}

f32 Renderable::drawDistance() const
{
    return 3.4028235e38f;
}

bool Renderable::rejectsReceiver(const Renderable*) const
{
    return false;
}

Quat& Renderable::renderOrientation(Quat& out) const
{
    // The caller's own value stays in force, so it must set out before the call.
    return out;
}

s32 Renderable::getSortKey() const
{
    return -1;
}

void Renderable::onStateChanged(RenderEntry&) {}

void Renderable::draw(s32) {}

void Renderable::render(s32 pass, const RenderEntry&)
{
    draw(pass);
}

bool Renderable::isDynamic() const
{
    return false;
}

bool Renderable::acceptsShadowLinks() const
{
    return false;
}

Thing* Renderable::asThing()
{
    return nullptr;
}

// ---- Light selection.

bool Renderable::qualifies(const gfx::Light* light, u32 references) const
{
    // A link whose reference count is zero no longer counts, even though it may still stand in a
    // ring.
    if (references == 0 || !light || !(light->flags & gfx::kLightEnabled))
        return false;
    if (light->flags & (isDynamic() ? gfx::kLightNotDynamic : gfx::kLightNotStatic))
        return false;
    const Vec3 position = {light->position[0], light->position[1], light->position[2]};
    // Compares squares to avoid a root. A light inside the box has distance 0 and passes whatever
    // its range.
    return squaredDistanceToBox(position, renderBounds) <= light->range * light->range;
}

void Renderable::updateLights(Cell* const* cells, int count)
{
    // The dirty state is read before the bits are cleared, since it decides below whether the old
    // selection may be reused.
    const bool wasDirty = (flags & kRenderLightsDirty) != 0;
    flags &= u16(~(kRenderLightsDirty | kRenderDrawBits));
    const World* world = count > 0 && cells[0] ? cells[0]->world : nullptr;
    // The shortcut needs an object collected in the frame just before: at frame 120 a last
    // collection in 119 qualifies, while 118 could have missed changes and leads to a full
    // selection.
    if (!wasDirty && world && lastCollectedFrame == world->frameNumber - 1) {
        if (!world->lightsChanged)
            return;
        // Tests the cells the object is entered in, not just the ones passed, and keeps the
        // selection when none of them has a changed light.
        Cell* const* own = nullptr;
        const int ownCount = getCells(own);
        bool anyChanged = false;
        for (int i = 0; i < ownCount; ++i)
            anyChanged = anyChanged || (own[i] && own[i]->hasChangedLights());
        if (!anyChanged)
            return;
        if (updateChangedLights(cells, count))
            return;
    }
    selectAllLights(cells, count);
}

bool Renderable::updateChangedLights(Cell* const* cells, int count)
{
    const Vec3 centre = boxCentre(renderBounds);
    for (int c = 0; c < count; ++c) {
        const LightLink& ring = cells[c]->changedLights;
        for (const LightLink* link = ring.next; link != &ring; link = link->next) {
            const gfx::Light* light = link->light;
            int index = -1;
            // Searches only the counted lights, at most 8, so the runner-up in the ninth slot
            // counts as not selected.
            for (int i = 0; i < lightCount; ++i)
                if (lights[i] == light)
                    index = i;
            // A selected light that dropped out leaves a place to fill, which needs a full
            // selection. One that was not selected can be ignored.
            if (!qualifies(light, link->references)) {
                if (index >= 0)
                    return false;
                continue;
            }
            if (index < 0)
                return false;
            const f32 value = attenuationAt(*light, centre);
            // The value may move only between its neighbours. With 0.9, 0.6 and 0.4, the middle
            // light may change to 0.5, but 0.3 would break the order and forces a full selection.
            // Reading index + 1 stays in range because index is at most 7 and there are 9 slots.
            const f32 before = index > 0 ? attenuations[index - 1] : 3.4028235e38f;
            const f32 after = attenuations[index + 1];
            if (value > before || value < after)
                return false;
            attenuations[index] = value;
        }
    }
    return true;
}

void Renderable::selectAllLights(Cell* const* cells, int count)
{
    const Vec3 centre = boxCentre(renderBounds);
    gfx::Light* chosen[kLightSlots] = {};
    f32 values[kLightSlots];
    std::fill(std::begin(values), std::end(values), kNoAttenuation);
    int chosenCount = 0;
    for (int c = 0; c < count; ++c) {
        for (const LightLink* ring : {&cells[c]->changedLights, &cells[c]->settledLights}) {
            for (const LightLink* link = ring->next; link != ring; link = link->next) {
                gfx::Light* light = link->light;
                // A light can be linked in several cells, so one already chosen is skipped.
                if (!qualifies(light, link->references) ||
                    std::find(chosen, chosen + chosenCount, light) != chosen + chosenCount)
                    continue;
                const f32 value = attenuationAt(*light, centre);
                // Finds the first weaker entry. With 0.8, 0.5 and 0.2, a new 0.6 takes place 1 and
                // the other two move down; an equal value goes behind the earlier light.
                int place = chosenCount;
                for (int i = 0; i < chosenCount; ++i) {
                    if (values[i] < value) {
                        place = i;
                        break;
                    }
                }
                // Reached when all nine slots hold lights at least as strong.
                if (place >= kLightSlots)
                    continue;
                // With a full list the shift starts at the last slot, so the weakest light drops
                // out.
                const int last = std::min(chosenCount, kLightSlots - 1);
                for (int i = last; i > place; --i) {
                    chosen[i] = chosen[i - 1];
                    values[i] = values[i - 1];
                }
                chosen[place] = light;
                values[place] = value;
                chosenCount = std::min(chosenCount + 1, kLightSlots);
            }
        }
    }
    storeSelection(chosen, values, chosenCount);
}

void Renderable::storeSelection(gfx::Light* const* chosen, const f32* values, int count)
{
    // Compares all nine slots, so a new runner-up also counts as a change.
    if (std::equal(chosen, chosen + kLightSlots, lights))
        return;
    std::copy(chosen, chosen + kLightSlots, lights);
    std::copy(values, values + kLightSlots, attenuations);
    flags |= kRenderChanged;
    // Nine candidates give a count of 8; the ninth stays stored as the lower bound that
    // updateChangedLights compares the eighth with.
    lightCount = count < kLightSlots ? count : kMaxSelectedLights;
}

// ---- Shadow links.

bool Renderable::hasShadowLink(const QuadShadow* shadow) const
{
    return std::find(shadowLinks, shadowLinks + shadowLinkCount, shadow) != shadowLinks + shadowLinkCount;
}

bool Renderable::addShadowLink(QuadShadow* shadow)
{
    // Refusing duplicates lets removeShadowLink stop at the first match.
    if (!acceptsShadowLinks() || hasShadowLink(shadow) || shadowLinkCount >= kMaxShadowLinks)
        return false;
    shadowLinks[shadowLinkCount++] = shadow;
    flags |= kRenderChanged;
    return true;
}

void Renderable::removeShadowLink(QuadShadow* shadow)
{
    QuadShadow** end = shadowLinks + shadowLinkCount;
    QuadShadow** found = std::find(shadowLinks, end, shadow);
    if (found == end)
        return;
    // Closes the gap so the links stay packed and in order, then clears the freed slot.
    std::copy(found + 1, end, found);
    --shadowLinkCount;
    shadowLinks[shadowLinkCount] = nullptr;
    flags |= kRenderChanged;
}

void Renderable::dropShadowLinks()
{
    if (shadowLinkCount == 0)
        return;
    // The loop walks the array while calling out to the shadows, so forgetReceiver must not remove
    // links from this object itself.
    for (int i = 0; i < shadowLinkCount; ++i) {
        shadowLinks[i]->forgetReceiver(this);
        shadowLinks[i] = nullptr;
    }
    shadowLinkCount = 0;
    flags |= kRenderChanged;
}

void Renderable::markBoundsDirty()
{
    // While the bit is set, further calls return at once, so the cells are notified once until it
    // is cleared. A new object starts with the bit set.
    if (flags & kRenderBoundsDirty)
        return;
    flags |= kRenderBoundsDirty;
    Cell* const* cells = nullptr;
    const int count = getCells(cells);
    for (int i = 0; i < count; ++i)
        if (cells[i])
            cells[i]->noteMemberDirty(this);
}

void Renderable::relinkShadows(Cell* const* cells, int count)
{
    // A dynamic object returns before the drop, so its present links stay.
    if (isDynamic())
        return;
    dropShadowLinks();
    if (!acceptsShadowLinks() || sceneOptions().singleShadow->value != 0)
        return;
    const Aabb& bounds = getBounds();
    for (int c = 0; c < count; ++c) {
        if (!cells[c])
            continue;
        for (QuadShadow* shadow : cells[c]->shadowProjectors)
            if (aabbOverlap(bounds, shadow->box) && !shadow->drawAsQuad)
                shadow->addReceiver(this);
    }
}

} // namespace zym
