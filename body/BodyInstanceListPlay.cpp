// The list's work that runs the instances' playback, poses and drawing.
#include "body/BodyInstanceList.h"

namespace {

const Matrix44 kIdentity = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};

} // namespace

void BodyInstanceList::update(f32 minimumInterval)
{
    // Parents come first in the list, so a parent's bones and markers have been through this
    // update when a body attached to them asks for its root matrix.
    for (BodyInstanceNode* node = first(); node; node = nextOf(node)) {
        // Identity is the root of an unattached body and the fallback when the parent gives no
        // valid matrix for the attach point.
        Matrix44 rootMatrix = kIdentity;
        if (node->parent) {
            TransformRecord record;
            node->parent->instance.resolveTransformRef(node->attachRef, record);
            if (record.valid[0])
                rootMatrix = record.matrix;
        }
        node->instance.updatePose(rootMatrix, minimumInterval);
        // Runs even when updatePose skips its work because of minimumInterval, so markers and
        // values can be newer than the bones.
        node->instance.updateMarkers();
    }
}

void BodyInstanceList::drawAll(zym::SceneThing& drawer, bool translucentPass, bool sharedPass, f32 alpha,
                               f32 levelOfDetail)
{
    for (BodyInstanceNode* node = first(); node; node = nextOf(node))
        node->instance.draw(drawer, translucentPass, sharedPass, alpha, levelOfDetail);
}

void BodyInstanceList::setChannelSpeed(int id, int channel, f32 speed)
{
    if (BodyInstance* instance = findById(id))
        instance->setChannelSpeed(channel, speed);
}

void BodyInstanceList::playAnimAll(const Animation* clip, u32 flags, int channel)
{
    for (BodyInstanceNode* node = first(); node; node = nextOf(node))
        node->instance.playAnim(clip, flags, channel);
}

void BodyInstanceList::setChannelSpeedAll(int channel, f32 speed)
{
    for (BodyInstanceNode* node = first(); node; node = nextOf(node))
        node->instance.setChannelSpeed(channel, speed);
}

void BodyInstanceList::markerPosition(f32 out[3], const char* name) const
{
    // The presence check matters because the instance's markerPosition writes zeros for an unknown
    // name, which would hide a later body that has the marker.
    for (BodyInstanceNode* node = first(); node; node = nextOf(node)) {
        if (node->instance.findMarker(name)) {
            node->instance.markerPosition(name, out);
            return;
        }
    }
    out[0] = out[1] = out[2] = 0.0f;
}

void BodyInstanceList::getRootMotion(const char* name, f32 dt, f32 translation[3], f32 rotation[4],
                                     const Animation* clip)
{
    for (BodyInstanceNode* node = first(); node; node = nextOf(node)) {
        // When no body knows the name, translation and rotation keep what the caller put there.
        // The first body that knows it overwrites both from channel 0, even when it has no clip.
        if (node->instance.makeTransformRef(name)) {
            node->instance.getRootMotion(clip, 0, dt, translation, rotation);
            return;
        }
    }
}
