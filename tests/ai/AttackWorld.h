// Enemies and a player as real fighting characters on the control tests' floor, for the attack
// commands and their movers. Each enemy has an AIBrain of its own, held by the fixture rather than
// by the character, with one command in its see-player slot made the active one; a frame runs
// every enemy's command, then every control's tick, the world's step and every object's update
// (the behaviours), then the navigation ring's turn moves on. The fighter's basic combo is one
// swing ("attack_1", half a second); its special moves are the two leaps.
#pragma once

#include "ai/AIBrain.h"
#include "ai/AICommand.h"
#include "ai/NavBehaviors.h"
#include "ai/stats/AIStats.h"
#include "combat/Combat.h"
#include "combat/CombatAttackData.h"
#include "combat/CombatAttackProperties.h"
#include "combat/CombatControl.h"
#include "combat/CombatDataLoading.h"
#include "core/Random.h"
#include "gameobject/GameObjectManager.h"
#include "gameobject/NavBehaviorHost.h"
#include "script/LuaRef.h"
#include "tests/combat/CombatCharacterFixture.h"
#include "tests/support/Scripts.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace aitest {

using controltest::kStanding;
using controltest::kStep;

constexpr s32 kFightingCharacters = 12;
constexpr s32 kNavigateToTarget = 45;

// The swing, the two leaps (each 2 to 8 away, no crowd limit) and the moves that start them.
constexpr const char* kAttackTables = R"(
    combatattackdata_list = {
        { char = "ctl_fighter", name = "attack_1", atklvl = 1, damage = 1.0 },
        { char = "ctl_fighter", name = "attack_leap_antic", atklvl = 1, damage = 1.0, hittype = { 18, 51 } },
        { char = "ctl_fighter", name = "superjump_antic", atklvl = 1, damage = 1.0, hittype = { 18, 51 } },
    }
    combatattackproperties_list = {
        { char = "ctl_fighter", name = "attack_leap_antic", type = 18, minrange = 2, maxrange = 8 },
        { char = "ctl_fighter", name = "attack_leap_antic", type = 51, maxattackers = 0 },
        { char = "ctl_fighter", name = "superjump_antic", type = 18, minrange = 2, maxrange = 8 },
        { char = "ctl_fighter", name = "superjump_antic", type = 51, maxattackers = 0 },
    }
    combodefs = {
        { name = "basic", characters = { "ctl_fighter" }, range = 5, mode = 1, strings = { "attack_1" } },
    }
    combat_special_moves = { ctl_fighter = { { attack = "attack_leap_antic" }, { attack = "superjump_antic" } } }
)";

// The default generator's next draw is exactly `value`.
class FixedDraw {
public:
    explicit FixedDraw(u32 value)
    {
        u32 words[Random::kWords] = {};
        generator = std::make_unique<Random>(words);
        generator->index = 0;
        generator->word[0] = value ^ generator->word[Random::kWords - 147];
        previous = setGlobalRandom(generator.get());
    }
    ~FixedDraw() { setGlobalRandom(previous); }
    FixedDraw(const FixedDraw&) = delete;
    FixedDraw& operator=(const FixedDraw&) = delete;

private:
    std::unique_ptr<Random> generator;
    Random* previous = nullptr;
};

// A draw of randomFloat(100) that gives exactly 50, and one just above.
constexpr u32 kDrawHalf = 0x80000000u;
constexpr u32 kDrawJustAboveHalf = 0x80000100u;

class AttackWorld : public combattest::CharacterWorld {
protected:
    void SetUp() override
    {
        CharacterWorld::SetUp();
        ASSERT_EQ(runScript(g_luaState, kAttackTables), "");
        freeLevelCombatTables();
        CombatAttackData::loadList(controltest::kBodyName, 0);
        CombatAttackProperties::loadList(controltest::kBodyName);
        navBehaviors::install();
        AIGeneralSettings::instance() = AIGeneralSettings{};
    }
    void TearDown() override
    {
        brains.clear(); // the commands and their movers go before their characters
        AIGeneralSettings::instance() = AIGeneralSettings{};
        navBehaviorHost::setMakers({});
        species->isProjectile = false;
        CharacterWorld::TearDown();
    }

    // The player character at (x, y), facing +y, on the enemies' side so that their swings leave
    // it where it stands.
    Combat& player(f32 x = 0.0f, f32 y = 0.0f)
    {
        Combat& c = fighterAt(x, y, 0);
        c.controlMode_ = kControlModePlayer;
        return c;
    }
    // A computer-driven character at (x, y), facing +y, at home there, with the statistics of the
    // sample's defaults: attack radius 1.5, speed scale 1, a navigation after 1 s of steering, a
    // leash of 40.
    Combat& enemy(f32 x, f32 y)
    {
        Combat& c = fighterAt(x, y, 0);
        c.controlMode_ = kControlModeAI;
        c.homePoint = c.position();
        c.aiStats.attackRadius.set(1.5f);
        c.aiStats.speedScale.set(1.0f);
        c.aiStats.timeBetweenNavigations.set(1.0f);
        c.aiStats.doNotGoFurtherThan.set(40.0f);
        return c;
    }
    AIBrain& brainOf(Combat& c)
    {
        for (const auto& held : brains)
            if (held->owner == &c)
                return *held;
        brains.push_back(std::make_unique<AIBrain>(c));
        return *brains.back();
    }
    // The command of the type made from the table's text (Lua; "" for none) into the character's
    // see-player slot, the active slot from now on.
    template <typename Command = AICommand> Command& give(Combat& c, s32 type, const char* table = "")
    {
        AIBrain& brain = brainOf(c);
        LuaRef parameters;
        if (table[0] != '\0') {
            EXPECT_EQ(runScript(g_luaState, (std::string("aiTestParameters = ") + table).c_str()), "");
            parameters = LuaRef::fromGlobalPath("aiTestParameters");
        }
        AICommand* made = AICommand::createDefault(type, parameters, brain);
        EXPECT_NE(made, nullptr);
        delete brain.commands[AIBrain::SLOT_SEE_PLAYER];
        brain.commands[AIBrain::SLOT_SEE_PLAYER] = made;
        brain.activeSlot = AIBrain::SLOT_SEE_PLAYER;
        made->start();
        return *static_cast<Command*>(made);
    }

    // One frame: the commands, the controls, the world, the objects and their behaviours.
    void frame()
    {
        const f32 dt = kStep;
        for (const auto& brain : brains)
            if (AICommand* command = brain->activeCommand(); command && driveCommands)
                command->update(dt);
        for (Combat* c : characters)
            if (CombatControl* control = c->control())
                control->tick(&dt);
        physics.runSyncStep(kStep);
        clock.run(clock.currentTick + 1, 1.0f);
        physics.runSimulationStep(kStep);
        GameObjectManager::instance().updateAll(kStep);
        Combat::advanceRing();
    }
    void run(int frames)
    {
        for (int i = 0; i < frames; ++i)
            frame();
    }
    // The frames (from 1) at which the character's control went into an attack, over that many.
    std::vector<int> attackStarts(Combat& c, int frames)
    {
        std::vector<int> starts;
        bool was = c.control()->isAttacking();
        for (int i = 1; i <= frames; ++i) {
            frame();
            const bool is = c.control()->isAttacking();
            if (is && !was)
                starts.push_back(i);
            was = is;
        }
        return starts;
    }

    // A world with no characters, for the next case of a table.
    void fresh()
    {
        brains.clear();
        GameObjectManager::instance().destroyAll();
        characters.clear();
    }

    static void face(Combat& c, f32 headingDegrees)
    {
        const f32 half = headingDegrees * 3.14159265f / 360.0f;
        c.setOrientation(Quat{0.0f, 0.0f, std::sin(half), std::cos(half)});
    }
    static bool runs(Combat& c, s32 id) { return c.ComplexObject::contains(id); }

    std::vector<Combat*> characters;
    std::vector<std::unique_ptr<AIBrain>> brains;
    bool driveCommands = true;

private:
    Combat& fighterAt(f32 x, f32 y, u32 team)
    {
        Combat& c = character({x, y, kStanding}, team);
        GameObjectManager::instance().addToGroup(kFightingCharacters, c.gameObject());
        characters.push_back(&c);
        return c;
    }
};

} // namespace aitest
