// Small struck things for the combat tests: a game object standing at a place with a combat
// target of its own, entered in a fighting group for the test's length, and a fighter object
// whose character body and fighting control the tests set up by hand.
#pragma once

#include "body/CharacterKind.h"
#include "body/Critter.h"
#include "combat/AttackerObject.h"
#include "combat/CombatButtonState.h"
#include "combat/CombatControl.h"
#include "combat/CombatTarget.h"
#include "combat/CombatTargeting.h"
#include "gameobject/GameObjectManager.h"
#include "input/InputManager.h"
#include "tests/combat/CombatDataFixture.h"
#include "tests/combat/TestCombatOwner.h"
#include "tests/support/GameObjects.h"

#include <memory>
#include <string>
#include <utility>

namespace combattest {

class TestTarget : public CombatTarget {
public:
    bool isTargetable() override { return targetable; }
    bool isCatchable() override { return catchable; }
    bool isCharacter() override { return character; }
    bool belongsTo(fw::GameObjectBase* object) override { return object == claimed; }
    bool isHeldBy(fw::GameObjectBase* object) override { return object == holder; }
    CombatControl* getCombatControl() override { return control; }

    bool targetable = true;
    bool catchable = false;
    bool character = true;
    fw::GameObjectBase* claimed = nullptr;
    fw::GameObjectBase* holder = nullptr;
    CombatControl* control = nullptr; // not owned
};

// A game object at a place, its target attached with the name and team; in group (9 or 10) until
// it goes.
class TargetObject : public objecttest::PlainGameObject {
public:
    TargetObject(const Vec3& at, const char* name, u32 team, s32 group = kCharacterTargetGroup)
        : at(at), group(group)
    {
        target.attach(this, name, team);
        if (group >= 0)
            GameObjectManager::instance().addToGroup(group, this);
    }
    ~TargetObject() override
    {
        if (group >= 0)
            GameObjectManager::instance().removeFromGroup(group, this);
    }
    void getPosition(Vec3& out) const override { out = at; }
    CombatTarget* getCombatTarget() override { return &target; }
    f32* getMeter() override { return meter; }

    Vec3 at;
    f32* meter = nullptr; // not owned
    s32 group;
    TestTarget target;
};

// The attacking side: an object (outside the groups unless asked) with a character body facing
// +Y, an attacker object and a fighting control on the body.
struct Fighter {
    explicit Fighter(const Vec3& at = {0.0f, 0.0f, 0.0f}, u32 team = 0, s32 group = -1)
        : body(bodyInit(species, at)), object(at, "hero", team, group)
    {
        attacker.owner.set(&object);
        attacker.character = &body;
        attacker.team = team;
        control.character = &body;
        owner.object = &object;
        owner.attackerPart = &attacker;
        owner.target = &object.target;
        control.owner = &owner;
        object.target.control = &control;
    }
    ~Fighter() { control.character = nullptr; }

    static const AnimatedThingInit& bodyInit(ZUvoSpecies& species, const Vec3& at)
    {
        static AnimatedThingInit init;
        species.setName("hero");
        init.species = &species; // radius 0.5
        init.position = at;
        return init;
    }

    ZUvoSpecies species;
    Critter body;
    TargetObject object;
    AttackerObject attacker;
    TestOwner owner;
    CombatControl control;
};

// The combat tables of a test's script, with the combat buttons and the first pad at rest.
class MoveData : public CombatData {
protected:
    void SetUp() override
    {
        CombatData::SetUp();
        rest();
    }
    void TearDown() override
    {
        rest();
        CombatData::TearDown();
    }
    static void rest()
    {
        combatButtonState().reset();
        InputManager::instance()->pad(0).clear();
    }
};

inline u64 hitTypeBits(std::initializer_list<int> numbers)
{
    u64 set = 0;
    for (int n : numbers)
        set |= u64(1) << n;
    return set;
}

} // namespace combattest
