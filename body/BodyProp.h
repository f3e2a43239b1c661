// The prop behind a "body" node: a scene object that owns one animated body instance, advances
// and poses it every tick, keeps its render bounds from its "m_render_extents" marker and draws
// it in the opaque and transparent passes (and the shadow casters'). It plays no sound itself.
#pragma once

#include "core/Matrix.h"
#include "scene/Thing.h"

class BodyInstance;

class BodyProp : public zym::SceneThing {
public:
    static constexpr u16 kPassMask = 0x0005; // render passes 1 and 4

    // Identity matrix, no body, fade 1, empty bounds; queued on the game scheduler (the
    // application's without one) from the current tick on.
    BodyProp();
    ~BodyProp() override;

    // Releases the current body, then builds one from the 'body' resource name + "/body" and poses
    // it once; false when there is no such resource or no scheduler to run it.
    bool loadBody(const char* name);
    // The 'banm' resource of that name on channel 0 with the play flags; false without either.
    bool playAnimation(const char* name, u32 flags);
    void stopAnimation();
    void setChannelSpeed(f32 speed); // channel 0
    void releaseBody();
    // Stores the matrix and moves to the cell (null: none) at its translation.
    void setTransform(const Matrix44& matrix, zym::Cell* cell);
    void getWorldMatrix(Matrix44& out) const { out = worldMatrix; }
    // The scene object's bounds (its box and render bounds) from the marker, else 2 around the
    // position.
    void updateBounds();

    void run() override; // advance, pose, bounds, again next tick
    void draw(s32 pass) override;

    Matrix44 worldMatrix;
    BodyInstance* body = nullptr; // owned; null until a body is loaded

private:
    Scheduler* clock() const;
};
