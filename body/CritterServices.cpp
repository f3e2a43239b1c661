// The services a Critter adds on top of its body: the default effect graph whose physics follows
// the character, footstep scripts timed on channel 0, the texture variant, the parameter block it
// hands the effects it hosts, its radius and its teleport.
#include "body/Critter.h"

#include "body/BodyInstance.h"
#include "body/CharacterKind.h"
#include "core/Random.h"
#include "core/String.h"
#include "physics/PhysicsFrame.h"
#include "physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "render/SurfaceShader.h"
#include "render/Texture.h"
#include "scene/Node.h"
#include "scene/World.h"
#include "script/ScriptCall.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr int kDefaultEffectNameCapacity = 160;
constexpr int kEffectSettleFrames = 10;
constexpr f32 kFootstepRayLength = 2.0f;
constexpr u32 kFootstepRayMask = kRayNoPhantoms | kRayBodiesAndPhantoms; // rigid bodies only
constexpr f32 kLeftFootTime = 1.0f / 3.0f;  // seconds into the channel-0 animation
constexpr f32 kRightFootTime = 5.0f / 6.0f; // seconds into the channel-0 animation
constexpr const char* kVariantPrefix = "var_";

// By ground surface type. Types outside the table walk on the first entry.
constexpr const char* kSurfaceNames[] = {"dirt", "dirt", "wood", "metal", "stone", "wet"};

const char* surfaceName(s32 surface)
{
    constexpr s32 count = s32(sizeof kSurfaceNames / sizeof kSurfaceNames[0]);
    return surface >= 0 && surface < count ? kSurfaceNames[surface] : kSurfaceNames[0];
}

// The sound material of the body hit, as the level data sets it; 0 for anything else.
s32 groundSurfaceOf(const RayHit* hit)
{
    const phys::RigidBody* body = hit && hit->collidable ? hit->collidable->asRigidBody() : nullptr;
    if (!body || !body->hasProperty(PROPERTY_SOUND_MATERIAL))
        return 0;
    return s32(u32(body->getProperty(PROPERTY_SOUND_MATERIAL)));
}

// Whether the animation time passed t between two checks: forward from old to now, or round the
// end of a loop when now is before old.
bool crossed(f32 old, f32 now, f32 t)
{
    return ((old < t) != (now < t)) != (now < old);
}

// Graph instances register their physics systems under the graph's own address.
PhysicsOwnerKey systemKey(const NodeGraphInstance& instance)
{
    return PhysicsOwnerKey(static_cast<const NodeGraph*>(&instance));
}

phys::PhysicsSystem* systemOf(PhysicsWorld& world, const NodeGraphInstance& instance)
{
    PhysicsSystemEntry* entry = world.findSystem(systemKey(instance));
    return entry ? entry->system : nullptr;
}

// Each body of the system sits at the transform's translation with the rotation of its axis rows.
void placeBodies(phys::PhysicsSystem& system, const Matrix44& transform)
{
    Matrix44 m = transform;
    for (phys::RigidBody* body : system.rigidBodies()) {
        for (int r = 0; r < 3; ++r) {
            Vec4 row = {m(r, 0), m(r, 1), m(r, 2), m(r, 3)};
            const f32 lengthSq = vec4Dot(row, row);
            if (lengthSq > 0.0f) {
                const f32 k = 1.0f / std::sqrt(lengthSq);
                for (int c = 0; c < 4; ++c)
                    m(r, c) *= k;
            }
        }
        Quat q;
        quatFromMatrix(q, m);
        phys::Transform placement;
        placement.rotation = {q.x, q.y, q.z, q.w};
        placement.translation = {m(3, 0), m(3, 1), m(3, 2)};
        body->setTransform(placement);
    }
}

bool hasVariantName(const gfx::TextureRecord& texture)
{
    const char* name = texture.name.get();
    const char* lastSeparator = nullptr;
    for (const char* at = name; at && *at; ++at)
        if (*at == '/' || *at == '\\')
            lastSeparator = at;
    return lastSeparator && std::strncmp(lastSeparator + 1, kVariantPrefix, std::strlen(kVariantPrefix)) == 0;
}

struct VariantLayer {
    int slot = -1;
    s32 layer = -1;
    int frames = 0;
};

// The first texture layer, over the slots in order, that embeds a texture of several frames whose
// own name after its last folder starts with the variant prefix.
VariantLayer findVariantLayer(const BodyInstance& instance)
{
    for (int s = 0; s < instance.slotCount; ++s) {
        const SurfaceShader* material = instance.slotMaterial(s);
        for (s32 k = 0; material && k < material->layers(); ++k) {
            const SurfaceShaderLayer& layer = material->layer(k);
            if (layer.textureByName != 0 || layer.textureRef.isNone())
                continue;
            const gfx::TextureRecord* texture = layerTexture(layer);
            if (texture && texture->frameCount > 1 && hasVariantName(*texture))
                return {s, k, texture->frameCount};
        }
    }
    return {};
}

bool hasAnyMaterial(const BodyInstance& instance)
{
    for (int s = 0; s < instance.slotCount; ++s)
        if (instance.slotMaterial(s))
            return true;
    return false;
}

} // namespace

f32 Critter::getRadius() const
{
    if (physicsFrame && physicsFrame->kinematic)
        return 0.0f;
    return AnimatedThing::getRadius();
}

void Critter::exchangeParameters(std::vector<f32>* values)
{
    if (!values)
        return;
    const std::size_t n = std::min<std::size_t>(values->size(), kCritterParamCount);
    if (!paramsCaptured) {
        std::copy_n(values->begin(), n, params);
        paramsCaptured = true;
    }
    std::copy_n(params, n, values->begin());
}

void Critter::createDefaultEffect()
{
    stopDefaultEffect();
    FixedString<kDefaultEffectNameCapacity> name("characters/");
    name.append(species ? species->name : "");
    name.append("/fx/fx_default");
    Scheduler* scheduler = physicsFrame ? physicsFrame->Task::scheduler : nullptr;
    playEffectByName(name.c_str(), defaultEffect, cellListOf(getCellId()), 0, this, nullptr, scheduler,
                     SCHED_FX);
    effectSettleFrames = kEffectSettleFrames;
}

void Critter::stopDefaultEffect()
{
    if (NodeGraphInstance* instance = defaultEffect.getInstance()) {
        instance->requestUnload(true);
        defaultEffect.release();
    }
}

void Critter::followDefaultEffect()
{
    NodeGraphInstance* instance = defaultEffect.getInstance();
    PhysicsWorld* world = currentPhysicsWorld();
    if (instance && world) {
        const bool settled = effectSettleFrames == 1;
        if (phys::PhysicsSystem* system = systemOf(*world, *instance); system && settled)
            world->setSystemFixed(*system, false);
        for (u32 i = 0; i < instance->nodeCount(); ++i) {
            Node* node = instance->node(i);
            HostedPhysicsObject hosted;
            if (!node || !node->hostedPhysicsObject(hosted) || !hosted.effect)
                continue;
            const NodeGraphInstance* nested = hosted.effect->getInstance();
            phys::PhysicsSystem* system = nested ? systemOf(*world, *nested) : nullptr;
            if (!system)
                continue;
            if (settled)
                world->setSystemFixed(*system, false);
            if (hosted.transform)
                placeBodies(*system, *hosted.transform);
        }
    }
    if (effectSettleFrames > 0)
        --effectSettleFrames;
}

void Critter::updateGroundSurface()
{
    s32 surface = 0;
    if (PhysicsWorld* world = currentPhysicsWorld()) {
        // The ray passes over this character itself, as the phantom owners' entries do.
        const std::vector<const GameObject*> ignore = {
            reinterpret_cast<const GameObject*>(static_cast<const PhysicsCharacter*>(this))};
        const Vec3 below = {position.x, position.y, position.z - kFootstepRayLength};
        RayHit hit;
        if (world->castRay(position, below, kFootstepRayMask, &ignore, hit))
            surface = groundSurfaceOf(&hit);
    }
    groundSurface = surface;
}

void Critter::updateFootsteps()
{
    updateGroundSurface();
    const s32 surface = groundSurface;
    fw::GameObjectBase* owner = nullptr;
    s32 ownerId = -1;
    findOwner(owner, ownerId);

    const f32 now = getTime(0, 0);
    const f32 old = footstepTime;
    const ScriptArgument args[2] = {scriptNumberArgument(ownerId), scriptTextArgument(surfaceName(surface))};
    if (crossed(old, now, kLeftFootTime) && !footstepLeft.empty())
        callScriptFunction(footstepLeft, args, 2);
    if (crossed(old, now, kRightFootTime) && !footstepRight.empty())
        callScriptFunction(footstepRight, args, 2);
    footstepTime = getTime(0, 0);
}

void Critter::applyTextureVariant()
{
    BodyInstance* primary = primaryInstance();
    if (!primary || textureVariant == -2 || !hasAnyMaterial(*primary))
        return;
    primary->freeSlotOverrides();
    const VariantLayer found = findVariantLayer(*primary);
    if (found.slot >= 0) {
        SurfaceShader* copy = copySurfaceShader(*primary->slotMaterial(found.slot));
        primary->setSlotOverride(found.slot, copy);
        if (found.frames > 1) {
            if (textureVariant < 0)
                textureVariant = std::clamp(s32(randomRange(0.0f, f32(found.frames))), 0, found.frames - 1);
            // The frame the renderer draws for a layer that does not play its frames.
            copy->layer(found.layer).staticFrame = f32(textureVariant);
            primary->slots[found.slot].item.invalidate();
            if (variantListener)
                variantListener(textureVariant, variantOwnerLink.owner);
        }
    }
    textureVariant = -2;
}

void Critter::teleport(const Vec3& to, const Quat& q)
{
    zym::Cell* cell = nullptr;
    if (currentCell) {
        Vec3 centre;
        getCenter(centre);
        cell = zym::Cell::traceSegment(currentCell, centre, to);
    }
    if (physicsFrame) {
        physicsFrame->setTransform(to, q, cell);
        physicsFrame->setHoldValue(1.0f);
    }
}
