// The walk-in pickups: volume triggers that show an idle effect while they wait, play a pickup
// effect and run their hooks when a player walks in, and delete themselves once their effects
// have ended. A script function named by "spawnVerify_LuaFn" may veto one at creation.
// ZUvoGOBPickupBase (type 9, "pickup_base_zuvo") is the treasure; GOBPickupUnique (type 38,
// "pickup_unique") stays when vetoed, shown by its "_grey" effect; GOBPickupPuzzleItem (type
// 37, "pickup_puzzleitem") takes its idle effect from the script table "puzzle_items".
#pragma once

#include "body/ZUvoCritterControl.h"
#include "core/IntrusiveList.h"
#include "core/Matrix.h"
#include "core/Types.h"
#include "gameobject/GameObjTempl.h"
#include "scene/EffectHandle.h"
#include "scene/nodes/GameObjectNode.h"
#include "world/triggers/ZUvoGOBTriggerThing.h"

#include <cstddef>
#include <string>

class ZUvoGOBPickupBase : public ZUvoGOBTriggerThing {
public:
    static constexpr s32 kTypeId = 9;
    static constexpr s32 kInterfacePlacement = 4;

    static void* operator new(std::size_t size);
    static void operator delete(void* block);

    static fw::GameObjectBase* create(const fw::GameObjectInitData* record);
    // The volume trigger, the veto, the idle effect "fxNormal" and the link to the placement.
    explicit ZUvoGOBPickupBase(const ZUvoGameObjectInit& init);
    ~ZUvoGOBPickupBase() override; // both effects asked to finish

    const char* getTypeName() const override { return "ZUvoGOBPickupBase"; }
    const fw::RTTI& getClassRecord() const override { return classRecord(); }
    static const fw::RTTI& classRecord(); // "ZUvoGOBPickupBase", child of "ZUvoGOBTriggerThing"

    // 4: the placement part (position, then rotation); the rest as the base answers.
    bool getInterface(s32 interfaceId, void*& out) override;
    bool queryInterface(s32 interfaceId, void*& out) override;

    // The collection: the first one switches the idle effect for "fxOnPickup"; then the volume
    // trigger's fire, "onTriggered_LuaFn" called at once with the placement's name, "onPickup".
    void fire(fw::GameObjectBase* other) override;
    // Both effects follow the location as it stood before the move.
    void setPlacement(const Vec3& position, const Quat& rotation, zym::Cell* cell) override;
    // The pickup effect into its handle.
    virtual void playPickupEffect(const char* name);
    // Deleted when vetoed, or once collected with no effect running; else the volume trigger's.
    void update(f32 dt) override;

    // The effect's transform: the location's rotation and position, scaled by dims unless
    // fxIgnoreScale is set or dims is (1, 1, 1).
    Matrix44 effectTransform() const;
    // Releases the handle (the instance finishes), then plays the name at the transform, in the
    // cell holding the position, in group SCHED_FX. An empty name plays nothing.
    void playInto(EffectHandle& handle, const char* name);
    // The name of the node or template the pickup is linked to; null when unlinked.
    const char* linkedName() const;
    void linkPlacement();

    struct PlacementPart final : AimTarget {
        explicit PlacementPart(ZUvoGOBPickupBase& owner) : owner(owner) {}
        void getAimTransform(f32 out[7]) override;
        ZUvoGOBPickupBase& owner;
    };

    PlacementPart placementPart{*this};
    bool disabled = false;
    bool fxIgnoreScale = false;
    EffectHandle normalEffect;
    EffectHandle pickupEffect;
    bool linked = false;
    WeakObjectRef<GameObjectNode> linkNode;
    WeakObjectRef<GameObjTempl> linkTemplate;
    std::string placementName; // the placement node's name, kept at creation

protected:
    // The veto: the function named by "spawnVerify_LuaFn" answered nil or false.
    bool vetoed = false;
};

class GOBPickupUnique : public ZUvoGOBPickupBase {
public:
    static constexpr s32 kTypeId = 38;
    static constexpr int kEffectNameCapacity = 32; // the grey name: 31 characters

    static fw::GameObjectBase* create(const fw::GameObjectInitData* record);
    // Never disabled: a vetoed one shows "fxNormal" followed by "_grey" and stays collectable.
    explicit GOBPickupUnique(const ZUvoGameObjectInit& init);

    const char* getTypeName() const override { return "GOBPickupUnique"; }
};

class GOBPickupPuzzleItem : public ZUvoGOBPickupBase {
public:
    static constexpr s32 kTypeId = 37;

    static fw::GameObjectBase* create(const fw::GameObjectInitData* record);
    // The idle effect is the "fx" of the entry "puzzleItemType" names in "puzzle_items"; an
    // entry or field of another type reads as absent, playing nothing.
    explicit GOBPickupPuzzleItem(const ZUvoGameObjectInit& init);

    const char* getTypeName() const override { return "GOBPickupPuzzleItem"; }
};
