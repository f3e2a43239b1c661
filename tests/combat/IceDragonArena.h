// The ice dragon's arena for the tests of its attacks: the control tests' world (a floor, the
// combat tables, fighters with their own CombatControl) with the dragon in it. The dragon is a
// game object whose body, of the species "icedragon", makes its IceDragonControl by the species'
// control type, as the game's actor does; its clips are the attacks', each with the attack
// marker's window where the attack strikes. The player is a fighter of the control tests, in the
// fighting characters' group. A frame is a fixed 1/60 s as in the control tests, then every game
// object's update (the shots fly there).
//
//     IceDragonControl& d = dragon();        // at (0, 0), facing +y, the battle running
//     Fighter& hero = player(0.0f, 3.0f);    // 3 ahead of it
//     d.setState(IceDragonControl::kStateSwipe, true);
//     run(60);
#pragma once

#include "combat/CombatAttackData.h"
#include "combat/CombatWorld.h"
#include "combat/IceDragonControl.h"
#include "gameobject/GameObjectFactory.h"
#include "tests/combat/ControlFixture.h"
#include "tests/combat/IceDragonOwner.h"
#include "world/CombatWorldHooks.h"
#include "world/EffectBasic.h"
#include "world/projectiles/ProjectileHooks.h"
#include "world/projectiles/ProjectileSimple.h"

#include <memory>
#include <string>
#include <vector>

namespace dragontest {

using controltest::Fighter;
using controltest::kStanding;
using controltest::kStep;

constexpr s32 kFightingGroup = 12;
constexpr f32 kMarkerReach = 1.0f; // the attack marker's radius in every attack clip

// The dragon's species and data: attack data for each attack (the icicles' entry under "no_anim").
constexpr const char* kDragonTables = R"(
    icedragon = {
        name = "icedragon",
        resourceName = "icedragon",
        controlType = "IceDragonControl",
        baseCollisionRadius = 1.0,
        turnSpeed = 360,
        runSpeed = 2,
        physics = { mass = 500, groundProbeLength = 0.1, gravityCoefficient = 1 },
    }
    characterdata_list = characterdata_list or {}
    table.insert(characterdata_list, { name = "icedragon", hp = 1000 })
    for _, entry in ipairs({
        { char = "icedragon", name = "attack_swipe", atklvl = 1, damage = 10 },
        { char = "icedragon", name = "attack_doubleswipe", atklvl = 1, damage = 10 },
        { char = "icedragon", name = "attack_bite", atklvl = 1, damage = 10 },
        { char = "icedragon", name = "attack_icebreath", atklvl = 1, damage = 10 },
        { char = "icedragon", name = "groundpound", atklvl = 1, damage = 10 },
        { char = "icedragon", name = "projectile_spit", atklvl = 1, damage = 10 },
        { char = "icedragon", name = "icedragon_icicle", type = "no_anim", atklvl = 1, damage = 10 },
    }) do table.insert(combatattackdata_list, entry) end
)";

// A clip of the dragon: its length and the frames (1/60 s) during which the attack marker's value
// is 1 (each window's first and last frame).
struct DragonClip {
    const char* name;
    f32 length;
    std::vector<std::pair<u32, u32>> windows;
};

inline const std::vector<DragonClip>& dragonClips()
{
    static const std::vector<DragonClip> clips = {
        {"bp_idle", 2.0f, {}},
        {"turn_left", 1.0f, {}},
        {"turn_right", 1.0f, {}},
        {"attack_swipe", 1.0f, {{20, 30}}},
        {"attack_doubleswipe", 1.5f, {{20, 30}, {50, 60}}},
        {"attack_bite", 1.0f, {{20, 30}}},
        {"attack_icebreath", 2.0f, {{10, 110}}},
        {"groundpound", 1.0f, {{30, 40}}},
        {"projectile_spit", 1.0f, {{20, 30}}},
        {"roar", 2.0f, {{10, 110}}},
        {"attack_wingblast", 1.5f, {{20, 70}}},
        {"bp_recoil_01", 0.5f, {}},
        {"bp_recoil_02", 0.5f, {}},
        {"defeat_roar", 1.0f, {}},
        {"roar_sees_gnome", 1.0f, {}},
    };
    return clips;
}

// The attack marker's value and reach over the clip: 0 outside the windows, 1 inside.
inline resbuild::AnimTrackDesc windowTrack(const DragonClip& clip)
{
    resbuild::AnimTrackDesc track;
    track.target = "m_attack";
    track.firstComponent = POSE_SCALE;
    const f32 r = kMarkerReach;
    auto key = [&](u32 frame, f32 value) {
        track.times.push_back(frame);
        track.keys.push_back({r, r, r, value});
    };
    key(0, 0.0f);
    for (const auto& [first, last] : clip.windows) {
        key(first - 1, 0.0f);
        key(first, 1.0f);
        key(last, 1.0f);
        key(last + 1, 0.0f);
    }
    key(u32(clip.length * 60.0f), 0.0f);
    return track;
}

// The dragon's body: the attack marker 2 ahead at hip height, the head above it and the jaw low
// enough for its breath to reach a player 3 ahead.
inline resbuild::BodyDescription dragonBody()
{
    resbuild::BodyDescription body;
    body.bones = {bodytest::bone("root", -1, 0, 0, 1.0f), bodytest::bone("head", 0, 0, 1.5f, 2.0f)};
    body.markers = {bodytest::marker("m_attack", 0, 2.0f, 0.5f), bodytest::marker("head", 0, 1.5f, 2.0f),
                    bodytest::marker("head_jaw", 0, 1.6f, 0.6f)};
    return body;
}

class DragonArena : public controltest::ControlWorld {
protected:
    void SetUp() override
    {
        ControlWorld::SetUp();
        ASSERT_EQ(runScript(g_luaState, kDragonTables), "");
        CharacterData::load();
        CombatAttackData::loadList("icedragon", 0);
        registerIceDragonControlType();
        writeDragonClips();
        dragonSpecies = std::make_unique<Species>(LuaRef::fromGlobalPath("icedragon"));
        dragonSpecies->load();
        projectileHooks::install();
        installEffectHooks();
        GameObjectFactory::registerType(ProjectileSimple::kTypeId, ProjectileSimple::create);
        GameObjectFactory::registerType(EffectBasic::kTypeId, EffectBasic::create);
        combatGlobals().bossStage = 0;
    }
    void TearDown() override
    {
        GameObjectManager::instance().destroyAll();
        owner.reset();
        for (auto& f : fighters)
            GameObjectManager::instance().removeFromGroup(kFightingGroup, f.get());
        combatWorld::hooks() = combatWorld::Hooks();
        combatGlobals().player.reset();
        combatGlobals().bossStage = 0;
        dragonBattleActive = false;
        ControlWorld::TearDown();
        dragonSpecies.reset();
        if (clips) {
            clips->unloadAll();
            destroyResourceGroup(clips);
        }
    }

    // The dragon at (x, y) facing +y, its battle running in phase 0 with the "icedragon" data; it
    // chooses no attack of its own for a long while.
    IceDragonControl& dragon(f32 x = 0.0f, f32 y = 0.0f)
    {
        owner = std::make_unique<DragonOwner>(*dragonSpecies, clock, Vec3{x, y, kStanding});
        IceDragonControl& d = *owner->dragon();
        d.characterData = CharacterData::find("icedragon", 0);
        d.health = 1000.0f;
        d.battleStarted = true;
        d.attackCooldown = 1000.0f;
        dragonBattleActive = true;
        return d;
    }

    // The player's fighter standing at (x, y) facing +y, in the fighting characters' group.
    Fighter& player(f32 x, f32 y)
    {
        Fighter& hero = fighter(x, y);
        hero.owner.player = true;
        combatGlobals().player.set(&hero);
        GameObjectManager::instance().addToGroup(kFightingGroup, &hero);
        return hero;
    }

    // A frame of the control tests, then every game object's update (the shots fly there).
    void frame() override
    {
        ControlWorld::frame();
        GameObjectManager::instance().updateAll(kStep);
    }

    // The dragon's attack state runs to its end (back in neutral), at most limit frames.
    int runAttack(IceDragonControl& d, int limit = 300)
    {
        return runUntil(limit, [&] { return d.state == IceDragonControl::kStateNeutral; });
    }

    static s32 playing(const IceDragonControl& d) { return d.character ? d.character->currentAnimIndex[0] : 0; }

    std::unique_ptr<Species> dragonSpecies;
    std::unique_ptr<DragonOwner> owner;

private:
    void writeDragonClips()
    {
        resbuild::ResourceFileWriter writer;
        const std::string folder = "characters/icedragon";
        writer.add(folder.c_str(), makeResourceTag("body"), resbuild::writeBody(dragonBody()));
        for (const DragonClip& clip : dragonClips()) {
            resbuild::AnimationDescription description;
            description.length = clip.length;
            description.markerTracks.push_back(windowTrack(clip));
            writer.add((folder + "/" + clip.name).c_str(), makeResourceTag("banm"),
                       resbuild::writeAnimation(description));
        }
        writeResourceFile("icedragon.res", writer);
        clips = createResourceGroup(1 << 20, 64);
        clips->load("icedragon.res", false, true);
    }

    ResourceGroup* clips = nullptr;
};

} // namespace dragontest
