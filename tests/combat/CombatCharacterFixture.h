// Real fighting characters in the control tests' world: each a Combat object owned by the object
// manager, holding a body of the fixture's species, its attacker part and combat target armed for
// the fixture's character and its control owned by the character. The attacks "swoop_dive" (a
// swoop: 0.2 s delay, ends at 1.7 s, 3.0 at most), "plain" and "arrow" (a shot's attack) belong to
// the fixture's character. A brain stand-in answers a target the test picks.
#pragma once

#include "combat/Combat.h"
#include "combat/CombatAttackProperties.h"
#include "combat/CombatBrainFace.h"
#include "combat/CombatWorld.h"
#include "gameobject/GameObjectManager.h"
#include "tests/combat/ControlFixture.h"

#include <memory>

namespace combattest {

constexpr const char* kCharacterAttacks = R"(
    combatattackdata_list = {
        { char = "ctl_fighter", name = "swoop_dive", atklvl = 1, damage = 1.0, hittype = { 38 } },
        { char = "ctl_fighter", name = "plain", atklvl = 1, damage = 1.0 },
        { char = "ctl_fighter", name = "arrow", atklvl = 1, damage = 4.0 },
    }
    combatattackproperties_list = {
        { char = "ctl_fighter", name = "swoop_dive", type = 38, divestart = 0.2, diveend = 1.7,
          maxdivespeed = 3.0 },
    }
)";

// A brain that only answers whom it fights.
class TargetBrain final : public CombatBrain {
public:
    void update(f32) override {}
    void setActive(bool value) override { active = value; }
    bool isActive() const override { return active; }
    fw::GameObjectBase* target() override { return aim.target(); }
    bool hasExplicitTarget() const override { return false; }
    void setExplicitTarget(bool) override {}
    bool keepsBody() const override { return false; }
    void setLeap(bool) override {}
    void setSeePlayerCommand(s32) override {}

    WeakObjectRef<fw::GameObjectBase> aim;
    bool active = true;
};

class CharacterWorld : public controltest::ControlWorld {
protected:
    void SetUp() override
    {
        ControlWorld::SetUp();
        ASSERT_EQ(runScript(g_luaState, kCharacterAttacks), "");
        CombatAttackData::loadList(controltest::kBodyName, 0);
        CombatAttackProperties::loadList(controltest::kBodyName);
    }
    void TearDown() override
    {
        GameObjectManager::instance().destroyAll();
        combatWorld::hooks() = combatWorld::Hooks();
        combatGlobals().player.reset();
        combatGlobals().hitStopAttack = nullptr;
        ControlWorld::TearDown();
    }

    // A character of the fixture's species with its centre at the point, facing +y, driven by
    // nobody until the test sets its mode.
    Combat& character(const Vec3& at, u32 team = 0)
    {
        ZUvoGameObjectInit init("combat");
        auto* c = new Combat(init);
        GameObjectManager::instance().adopt(c->gameObject());
        AnimatedThingInit bodyInit;
        bodyInit.species = species.get();
        bodyInit.scheduler = &clock;
        bodyInit.position = at;
        auto* critter = new Critter(bodyInit);
        critter->setup(bodyInit);
        c->attachCritter(critter);
        c->AttackerObject::init(c->gameObject(), critter, controltest::kBodyName, team, 0);
        c->CombatTarget::attach(c->gameObject(), controltest::kBodyName, team);
        c->hitPoints = c->maxHitPoints = 100;
        if (CombatControl* control = c->control()) {
            control->owner = c;
            control->attach(critter);
        }
        return *c;
    }

    // A brain for the character that fights target.
    TargetBrain& giveBrain(Combat& c, fw::GameObjectBase* target)
    {
        auto brain = std::make_unique<TargetBrain>();
        brain->aim.set(target);
        TargetBrain& held = *brain;
        c.brain = std::move(brain);
        return held;
    }

    static const CombatAttackData* attackNamed(const char* name)
    {
        const s32 texgroup = 0;
        return findAttackData(controltest::kBodyName, name, nullptr, texgroup);
    }
};

} // namespace combattest
