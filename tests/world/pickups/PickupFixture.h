// The pickups' arena: the effect objects' scene (cells, a game scheduler on a fixed step), a
// physics world with a fixed floor whose top is z = 0, the coin, mote and pattern types
// registered with the factory, and a player character ("walker") standing at the origin whose
// pouch collects dust. A frame updates every object, then runs the behaviours. The purse and the
// HUD's dust highlight are the combat rows' and are recorded here.
#pragma once

#include "../EffectObjectFixture.h"
#include "combat/CombatHost.h"
#include "gameobject/GameObjectFactory.h"
#include "script/ScriptState.h"
#include "tests/script/commands/CommandFighters.h"
#include "tests/support/NodeGraphs.h"
#include "world/pickups/FairyDust.h"
#include "world/pickups/GOBPickupCoin.h"
#include "world/pickups/GOBPickupCoinPattern.h"
#include "world/pickups/PesterFairy.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace pickuptest {

using effecttest::kStep;

inline u64& purse()
{
    static u64 coins = 0;
    return coins;
}
inline int& highlights()
{
    static int count = 0;
    return count;
}

class PickupArena : public effecttest::EffectObjectTest {
protected:
    void SetUp() override
    {
        createScriptState();
        fighters.declare(g_luaState);
        physics.createWorld({-50, -50, -50, 0}, {50, 50, 50, 0});
        setCurrentPhysicsWorld(&physics);
        resbuild::NodeGraphDescription graph;
        graph.nodes.push_back(graphNode("transform", "level"));
        graph.physics.addBody("floor", graph.physics.addBox(30, 30, 0.5f), phys::MOTION_FIXED, 0, 0, -0.5f,
                              0);
        graph.physics.addSystemOfAll("level");
        floor = std::make_unique<BuiltGraph>(graph);
        GameObjectFactory::registerType(GOBPickupCoin::kTypeId, GOBPickupCoin::create);
        GameObjectFactory::registerType(GOBPickupCoin::kSecondTypeId, GOBPickupCoin::create);
        GameObjectFactory::registerType(OBJFairyDust::kTypeId, OBJFairyDust::create);
        GameObjectFactory::registerType(OBJFairyDust::kPesterTypeId, PesterFairy::create);
        GameObjectFactory::registerType(GOBPickupCoinPattern::kTypeId, GOBPickupCoinPattern::create);
        combatHost::CharacterRows& rows = combatHost::characterRows();
        rows.addToPurse = [](u32 coins) { purse() = std::min<u64>(purse() + coins, 0xFFFFFFFFull); };
        rows.startDustHighlight = [] { ++highlights(); };
        purse() = 0;
        highlights() = 0;
        FairyDust::resetSoundCooldowns();
        player = commandfighters::CommandFighters::player("walker", {0.0f, 0.0f, 0.0f});
        ASSERT_NE(player, nullptr);
        player->dustPouch.spillsDust = true;
    }
    void TearDown() override
    {
        GameObjectManager::instance().destroyAll();
        floor.reset();
        setCurrentPhysicsWorld(nullptr);
        combatHost::characterRows().addToPurse = nullptr;
        combatHost::characterRows().startDustHighlight = nullptr;
        fighters.forget();
        closeScriptState();
    }

    Vec3 playerAt() const
    {
        Vec3 at;
        player->getPosition(at);
        return at;
    }
    void run(int frames)
    {
        for (int i = 0; i < frames; ++i)
            step();
    }
    static std::vector<OBJFairyDust*> motes()
    {
        std::vector<OBJFairyDust*> found;
        GameObjectManager::ObjectList group;
        GameObjectManager::instance().copyGroup(GOBPickup::kGroup, group);
        for (fw::GameObjectBase* object : group)
            if (GOBPickup* pickup = GOBPickup::of(object);
                pickup && pickup->asFairyDust() && !object->pendingDelete)
                found.push_back(pickup->asFairyDust());
        return found;
    }
    // A coin standing still at the place (its mover keeps it there), its collection running.
    static GOBPickupCoin* stillCoin(const Vec3& at, u32 value = kDefaultCoinValue)
    {
        GOBPickupCoin* coin = spawnPickupObject(at, nullptr, value, nullptr, {0, 0, 0}, kQuatIdentity);
        if (coin) {
            coin->mover.acceleration = {0.0f, 0.0f, 0.0f};
            coin->mover.steps.clear();
        }
        return coin;
    }

    commandfighters::CommandFighters fighters;
    PhysicsWorld physics;
    std::unique_ptr<BuiltGraph> floor;
    Combat* player = nullptr;
};

} // namespace pickuptest
