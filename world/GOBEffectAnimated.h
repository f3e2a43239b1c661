// The effect_animated object (type 29): a looping placed effect that follows the object, whose
// graph's bodies hit the combat characters touching them. The characters' effect hit listeners
// find the object and call hitCharacter; a hit lands at most once a second.
#pragma once

#include "core/IntrusiveList.h"
#include "gameobject/GameObjTempl.h"
#include "scene/GraphOwner.h"
#include "scene/nodes/GameObjectNode.h"
#include "world/GOBEffect.h"
#include "world/PlacedEffectSpawn.h"

#include <cstddef>

class GOBEffectAnimated : public GOBEffect {
public:
    static constexpr s32 kTypeId = 29;
    static constexpr s32 kInterfaceTransform = 4;
    static constexpr s32 kContactDamageGroup = 21;
    static constexpr f32 kHitInterval = 1.0f;         // seconds between hits on touching characters
    static constexpr f32 kSinceLastHitInit = 1000.0f; // so the first touch hits at once

    // Objects come zero-filled from the checked heap: running out of memory ends the program.
    static void* operator new(std::size_t size);
    static void operator delete(void* block);

    static fw::GameObjectBase* create(const fw::GameObjectInitData* record);
    // A record naming a defining node or a template is placed at the record's transform and cell
    // with scale 1; any other record leaves the object unplaced (no location, no properties, no
    // effect, not in the contact-damage group).
    explicit GOBEffectAnimated(const ZUvoGameObjectInit& init);
    // A placed effect not asked to end by message 16 is cut at once.
    ~GOBEffectAnimated() override;

    // Location, placement, properties ("effectName", "stateInit", "hitDamage"), the effect
    // following the object, and the contact-damage group.
    void init(zym::Cell* cell, const Vec3& position, const Quat& rotation, f32 scale);

    // 4: the transform part; 0 the object (getInterface) or the placement part (queryInterface).
    bool getInterface(s32 interfaceId, void*& out) override;
    bool queryInterface(s32 interfaceId, void*& out) override;
    const char* getTypeName() const override { return "GOBEffectAnimated"; }
    void update(f32 dt) override;               // the time since the last hit grows
    void* asKind(GameObjectKind kind) override; // EffectAnimated: the object
    // As the effect base moves, and a new cell goes into the location as well.
    void setPlacement(const Vec3& position, const Quat& rotation, zym::Cell* cellHint) override;
    // The placement of the node or template that placed the object, while it lives; else null.
    const ObjectDefinitionNode* getSourceNode() const override;

    // Nothing while hitDamage is 0 (or not a number), within a second of the last hit, for null
    // or while the game has no player. Else the
    // character's combat target takes an unblockable hit of hitDamage truncated toward zero
    // (saturating at the ends of the integer range), logged as every attack's hit is, unless it
    // is dashing back untargetable; the second starts again either way.
    void hitCharacter(fw::GameObjectBase* character);

    // The effect's one input: stateInit.
    void writeEffectInputs(std::vector<f32>& values);

    PlacedEffectSource<GOBEffectAnimated> effectSource{*this};
    PlacedTransformProvider transformProvider{*this};
    f32 stateInit = 0.0f;
    f32 hitDamage = 0.0f;
    f32 sinceLastHit = 0.0f; // seconds
    // What placed the object: a level graph node or a template; both read empty once gone.
    WeakObjectRef<GameObjectNode> sourceNode;
    WeakObjectRef<GameObjTempl> sourceTemplate;

private:
    // What getSourceNode answers, refreshed from the node on each call.
    mutable ObjectDefinitionNode sourceDefinition;
    mutable Matrix44 sourceMatrix;
};
