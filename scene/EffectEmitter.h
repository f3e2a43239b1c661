// Effect emitters: what game objects and behaviours embed to show an effect at a place of their
// own (a trail, a glow, a sparkle, an icon). An emitter remembers the place (position, rotation,
// uniform scale and world cell), the effect's name and the handle of the playing effect, and moves
// the effect along when the place changes. EffectEmitter plays a new instance each time, with its
// sound; PooledEffectEmitter takes its instances from the dynamic effect pool, without sound.
// Nothing plays until the emitter has been placed.
#pragma once

#include "core/Quat.h"
#include "core/Types.h"
#include "core/Vector.h"
#include "scene/EffectHandle.h"

class GraphOwner;
class Node;
struct DynamicEffectSlot;

namespace zym {
class Cell;
}

class EffectEmitter {
public:
    EffectEmitter(); // empty handle and name, scale 1, no cell, not placed
    virtual ~EffectEmitter();
    EffectEmitter(const EffectEmitter&) = delete;
    EffectEmitter& operator=(const EffectEmitter&) = delete;

    virtual void place(const Vec3& position, const Quat& rotation, f32 scale, u16 cellId);
    // Only a locator node places the emitter: its world position, its first cell (the game's
    // current cell when it lists none) and its parent's rotation. Scale and the effect stay.
    virtual void placeAtNode(Node* node);
    // Follows the move through the portals from the current cell; a scale of exactly 1 keeps the
    // stored scale. The playing effect moves along.
    virtual void setTransform(const Vec3& position, const Quat& rotation, f32 scale);
    // Null replays the stored name. Nothing before the emitter is placed.
    virtual void play(const char* name, u32 flags, GraphOwner* owner);
    virtual void requestUnload();
    virtual void stopNow(); // the instance stops at its next tick
    virtual void stop();    // stopNow, the handle released, the name cleared, unplaced

    // The cell's id (kNoCellId for none); a placed emitter moves its playing effect there.
    void setCell(zym::Cell* cell);
    zym::Cell* getCell() const; // null for none
    // The placement: the rotation with the position as translation, scaled when scale is not 1.
    void placementMatrix(Matrix44& out) const;
    void setName(const char* name); // at most 259 characters kept

    EffectHandle effect;
    char effectName[kEffectNameCapacity] = {};
    Vec3 position = {0.0f, 0.0f, 0.0f};
    Quat rotation = kQuatIdentity;
    f32 scale = 1.0f;
    u16 cellId = kNoCellId;
    u8 placed = 0;

protected:
    void stopInstance(); // flag bit 0 of the held instance
    // What play does before it starts again: the held instance stopped and the handle released.
    virtual void endForReplay();
    // Plays the stored name at the matrix: a new instance with its sound.
    virtual void start(const Matrix44& matrix, u32 flags, GraphOwner* owner);
};

class PooledEffectEmitter : public EffectEmitter {
public:
    static constexpr u32 kDefaultMaxInstances = 5;

    PooledEffectEmitter() = default;
    ~PooledEffectEmitter() override; // recycles a slot in use

    void stopNow() override; // the slot is recycled at once when in use
    void stop() override;    // the handle stays linked until the instance is reused

    // The slot last acquired (null when refused); not owned, and only compared: the pool may have
    // dropped it.
    DynamicEffectSlot* slot = nullptr;
    u32 maxInstances = kDefaultMaxInstances;

protected:
    void endForReplay() override; // stopNow
    // An instance of the pool, without sound; the slot is null when the pool refuses.
    void start(const Matrix44& matrix, u32 flags, GraphOwner* owner) override;
};
