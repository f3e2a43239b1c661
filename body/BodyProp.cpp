/*
 * Keeps one owned body running through a task that renews itself: the constructor queues the first
 * run(), and each run() queues the next for one tick later. A run advances the animation entries,
 * then poses the body, then updates the markers, and leaves the bounds to the end because they
 * read a marker. Poses are built around the identity matrix, and worldMatrix comes in only when
 * drawing and when placing the marker's bounds. Methods that use the body test for null first, so
 * the prop also runs without one.
 */
#include "body/BodyProp.h"

#include "body/BodyInstance.h"
#include "core/GameSchedulers.h"
#include "core/ResourceManager.h"
#include "core/ResourceType.h"
#include "render/Device.h"
#include "scene/Node.h"

#include <cstdio>

namespace {

constexpr ResourceTag kBodyTag = makeResourceTag("body");
constexpr ResourceTag kAnimationTag = makeResourceTag("banm");
constexpr f32 kDefaultExtent = 2.0f;
constexpr u16 kPassBits = 0x0007;

} // namespace

BodyProp::BodyProp()
{
    mat44Identity(worldMatrix);
    fade = 1.0f;
    // Replaces the low three bits with 1 and 4 and keeps the higher ones: 0x0012 becomes 0x0015.
    flags = u16((flags & ~kPassBits) | kPassMask);
    setScheduler(clock());
    if (scheduler)
        scheduleAt(scheduler->currentTick);
}

BodyProp::~BodyProp()
{
    releaseBody();
}

Scheduler* BodyProp::clock() const
{
    return gameScheduler ? gameScheduler : applicationScheduler;
}

bool BodyProp::loadBody(const char* name)
{
    // The old body goes before the lookup, so a false result leaves the prop with no body at all.
    releaseBody();
    char resourceName[260];
    std::snprintf(resourceName, sizeof resourceName, "%s/body", name);
    const auto* resource = static_cast<const BodyResource*>(ResourceManager::find(resourceName, kBodyTag));
    // An instance runs on its scheduler from the start: without one no body is made.
    if (!resource || !clock())
        return false;
    body = new BodyInstance;
    body->init(resource, clock());
    body->updatePose(identityMatrix(), 0.0f);
    updateBounds();
    return true;
}

bool BodyProp::playAnimation(const char* name, u32 playFlags)
{
    const auto* clip = static_cast<const Animation*>(ResourceManager::find(name, kAnimationTag));
    if (!clip || !body)
        return false;
    body->playAnim(clip, playFlags, 0);
    return true;
}

void BodyProp::stopAnimation()
{
    if (body)
        body->playAnim(nullptr, 0, 0);
}

void BodyProp::setChannelSpeed(f32 speed)
{
    if (body)
        body->setChannelSpeed(0, speed);
}

void BodyProp::releaseBody()
{
    if (!body)
        return;
    stopAnimation();
    body->release();
    delete body;
    body = nullptr;
}

void BodyProp::setTransform(const Matrix44& matrix, zym::Cell* cell)
{
    // The matrix and position must be in place before updateBounds(), which reads the matrix when
    // the marker exists and the position otherwise.
    worldMatrix = matrix;
    moveTo(matrix.row(3), cell);
    updateBounds();
}

void BodyProp::updateBounds()
{
    Aabb bounds = kEmptyAabb;
    const MarkerState* extents = body ? body->findMarker("m_render_extents") : nullptr;
    if (extents) {
        const PoseSample& pose = extents->current;
        Vec3 centre;
        transformPoint3(centre, worldMatrix,
                        {pose[POSE_TRANSLATION], pose[POSE_TRANSLATION + 1], pose[POSE_TRANSLATION + 2]});
        // The marker's radius is stretched per axis: scale 2 with radius 1.5 gives a half extent
        // of 3.
        const Vec3 half = {pose[POSE_SCALE] * pose[POSE_RADIUS], pose[POSE_SCALE + 1] * pose[POSE_RADIUS],
                           pose[POSE_SCALE + 2] * pose[POSE_RADIUS]};
        bounds = {centre - half, centre + half};
    } else {
        const Vec3 extent = {kDefaultExtent, kDefaultExtent, kDefaultExtent};
        bounds = {position - extent, position + extent};
    }
    setBounds(bounds);
}

void BodyProp::run()
{
    if (body) {
        body->advanceEntries();
        body->updatePose(identityMatrix(), 0.0f);
        body->updateMarkers();
        updateBounds();
    }
    if (scheduler)
        scheduleAt(scheduler->currentTick + 1);
}

void BodyProp::draw(s32 pass)
{
    if (!body)
        return;
    if (gfx::g_device)
        gfx::g_device->setWorld(worldMatrix);
    // A fade below 1 drops this draw, while the two below still run and are handed the fade.
    if ((pass & 0x01) && fade >= 1.0f)
        body->draw(*this, false, false, fade, f32(body->currentModel));
    if (pass & 0x04)
        body->draw(*this, true, false, fade, f32(body->currentModel));
    if (pass & 0x40)
        body->draw(*this, true, true, fade, f32(body->currentModel));
}
