// The base of most placed world objects: its own position, rotation, uniform scale and cell, and
// one held node-graph effect drawn at that transform and kept in that cell. It moves through the
// placement interface (interface 0) and the effect mover (behaviour 62, started by message 25),
// asks for its own deferred delete on message 16, and offers its subclasses the shared effect
// helpers: place, start, finish and release the effect, spawn another effect object by type id,
// rescale, and reach the physics bodies the effect's graph made.
#pragma once

#include "body/ZUvoCritterControl.h"
#include "core/Matrix.h"
#include "core/Quat.h"
#include "core/Types.h"
#include "core/Vector.h"
#include "gameobject/GameObject.h"
#include "gameobject/behavior/EffectMover.h"
#include "scene/EffectHandle.h"

class GraphOwner;
class NodeGraphInstance;
namespace phys {
class RigidBody;
}
namespace zym {
class Cell;
}

class GOBEffect : public GameObject, public EffectMover {
public:
    static constexpr u16 kNoCell = 0xFFFF;
    static constexpr s32 kMessageDeathRequest = 16;
    static constexpr s32 kMessageEffectAnimation = 25;
    static constexpr s32 kBehaviorEffectMove = 62;
    static constexpr f32 kMinScale = 1e-5f;

    // From a creation record: position, rotation and cell from the record (its scale is the
    // subclass's to pass to place).
    explicit GOBEffect(const ZUvoGameObjectInit& init);
    // Without a record: at the origin, no cell.
    GOBEffect();
    // Releases the effect when placed, then the handle goes.
    ~GOBEffect() override;

    // 0: the placement part; the rest as the base answers.
    bool queryInterface(s32 interfaceId, void*& out) override;
    Quat getOrientation() const override { return rotation; }
    zym::Cell* getCell() const override; // the cell of cellId; null for kNoCell
    void getPosition(Vec3& out) const override { out = position; }
    // 16: the effect plays out its ending when the object goes, which is queued for deletion;
    // 25: behaviour 62 started afresh with the message. The rest as GameObject handles them.
    bool handleMessage(const ObjectMessage& message) override;
    // Through setPlacement with the own rotation or position; the hint is the cell of the
    // location when a subclass made one, else none (the move is traced).
    void setPosition(const Vec3& position) override;
    void setOrientation(const Quat& orientation) override;
    void setCell(zym::Cell* cell) override; // cellId (kNoCell outside the table), effect's cells
    // 62: the effect mover from its pool; the rest as a placed object makes them (so 54 to 56
    // make none).
    bool createBehavior(BehaviorCommand& command, BehaviorBase*& behavior) override;
    void* asKind(GameObjectKind kind) override; // EffectBased: the object
    EffectMover* getEffectMover() override { return this; }
    const fw::RTTI& getClassRecord() const override { return GameObject::classRecord(); }
    static const fw::RTTI& classRecord(); // "GOBEffect", child of "GameObject"

    // The cell: a hint that differs from the current cell is taken; else the segment from the old
    // position is traced through the current cell's portals; without either the cell stays. Then
    // the transform, and the effect's matrix (scaled unless the scale is exactly 1) and cells.
    void setPlacement(const Vec3& position, const Quat& rotation, zym::Cell* cellHint) override;
    f32 getScale() const override { return scale; }
    void setScale(f32 value) override; // at least kMinScale; then placed again
    void setEffectPhysicsKeyframed() override;
    const ObjectDefinitionNode* getSourceNode() const override { return nullptr; }
    Node* findEffectNode(const char* name) override;

    // In the cell at the transform (the cell kept: nothing is traced), scale with no lower bound;
    // cutEffectOnRelease and effectActive set.
    void place(zym::Cell* cell, const Vec3& position, const Quat& rotation, f32 scale);
    // Cuts a held effect at once, then plays the named one (none for null) following source
    // (null: the object's matrix only) in the game's effect group; always true.
    bool startEffect(const char* effectName, GraphOwner* source);
    void finishEffect();  // the held effect plays out its ending; the handle is kept
    void releaseEffect(); // stopped as cutEffectOnRelease says, handle released, not active
    // A new effect object of the type (a GOBEffect subclass) made by the factory and placed;
    // null when the factory makes none, or makes an object of another kind (queued for deletion).
    static GOBEffect* spawnEffectObject(s32 typeId, const Vec3& position, zym::Cell* cell,
                                        const Quat& rotation, f32 scale);
    // The object when it is an effect object, else null (also for null).
    static GOBEffect* of(fw::GameObjectBase* object);
    // Body index of the held instance's physics system; null without one or out of range.
    phys::RigidBody* getEffectRigidBody(s32 index) const;
    // The held effect refers to that instance (an object without an effect: only null).
    bool holdsEffectInstance(const NodeGraphInstance* instance) const;
    NodeGraphInstance* effectInstance() const { return effect.getInstance(); }
    // The matrix of the transform: rotation and position, scaled when withScale and scale != 1.
    Matrix44 effectMatrix(bool withScale) const;

    // Interface 0: moves the object through setPlacement.
    class PlacementPart final : public WarpTarget {
    public:
        explicit PlacementPart(GOBEffect& owner) : owner(owner) {}
        void warpTo(const Vec3& position, const Quat& orientation, zym::Cell* cell) override
        {
            owner.setPlacement(position, orientation, cell);
        }

    private:
        GOBEffect& owner;
    };

    PlacementPart placeable{*this};
    bool effectActive = false;
    bool cutEffectOnRelease = false;
    f32 scale = 1.0f;
    Vec3 position{};
    Quat rotation = kQuatIdentity;
    u16 cellId = kNoCell;
    EffectHandle effect;
};
