// The enemy spawner (type 47, "combat_generator"): an invisible level object that keeps a number of
// fighting characters alive around its spot while the player (or a named character) is near and
// the spot is on or off screen as asked. It replaces a lost spawn after a delay, stops after a total
// number of spawns, then runs its "scriptOnDone" level script and deletes itself. Every spawn gets
// the generator's properties and its character name.
#pragma once

#include "core/String.h"
#include "gameobject/GameObjTempl.h"
#include "gameobject/GameObject.h"
#include "gameobject/GameObjectInitData.h"

#include <cstddef>
#include <list>
#include <string>
#include <vector>

class GOBCombatGenerator : public GameObject {
public:
    static constexpr s32 kTypeId = 47;
    static constexpr s32 kSpawnTypeId = 15; // the fighting character
    static constexpr s32 kFighterGroup = 12;
    static constexpr f32 kScreenBoxHalfSize = 0.5f;

    enum LocCondition : s32 { kEither = 0, kOnScreen = 1, kOffScreen = 2 };
    enum GenCondition : s32 { kOnDeath = 0, kOnDisappear = 1 };

    // One spawn still counted: its link (empty once the character is destroyed) and the seconds
    // since it was lost.
    struct Spawn {
        WeakObjectRef<fw::GameObjectBase> character;
        f32 timer = 0.0f;
    };

    static fw::GameObjectBase* create(const fw::GameObjectInitData* record);
    // Placed at the record's place; a record with properties makes it active, one without leaves it
    // inactive (it deletes itself at its first update).
    explicit GOBCombatGenerator(const ZUvoGameObjectInit& init);
    // Every spawn still counted leaves the game.
    ~GOBCombatGenerator() override;
    static GOBCombatGenerator* of(fw::GameObjectBase* object); // null for any other object

    const char* getTypeName() const override { return "GOBCombatGenerator"; }
    const fw::RTTI& getClassRecord() const override { return classRecord(); }
    static const fw::RTTI& classRecord(); // "GOBCombatGenerator", child of "GameObject"
    // Finishing, the screen test, the level's fighter cap, the count of living spawns, the trigger
    // and the spawns that top the count up.
    void update(f32 dt) override;

    // Numbers read as floats, turned into integers by truncation.
    void readProperties(const char* ownName);
    // The spawns counted as living; lost ones past their delay are dropped.
    s32 countLiving(f32 dt);
    bool triggered() const;
    void spawnUpTo(s32 living);
    // The living fighters of group 12 that are no player character type.
    static s32 livingLevelFighters();

    std::string character;
    std::string triggerCharacter; // empty: the player
    f32 radius = 0.0f;
    s32 locCondition = kEither;
    s32 maxCombat = 0;
    s32 maxSpawn = 0; // 0 or less: no limit
    f32 genDelay = 0.0f;
    s32 genCondition = kOnDeath;
    s32 maxObjectCount = 0; // 0: no cap
    bool active = false;
    u32 spawnedCount = 0;
    std::list<Spawn> spawned; // a list: the links stay where they are made

private:
    void finish();
    // The spawns' properties: a copy of the placing node's block, or the placing template.
    std::vector<u8> propertyBlock;
    ObjectDefinitionNode propertyDefinition;
    WeakObjectRef<GameObjTempl> propertyTemplate;
    bool hasDefinition = false;
};
