// A small fighting world for the fighting control's tests: a physics world with a floor, a script
// state with the combat tables, a species whose body has the standard clips the control plays,
// and fighters on the floor: each a game object with a body, an attacker object, a combat target,
// a test owner (the owner face with settable answers) and the body's own CombatControl, made by
// the control factory from the species' control type as the game makes it. A frame is a fixed
// 1/60 s: the pad, then every fighter's tick, then the world's step (which runs each body and
// with it its control's update), then the attackers.
//
//     Fighter& hero = fighter();      // standing at the origin, facing +y
//     run(30);                        // half a second
//     play(buttonRecording(20, {{2, kPadAttack}}));   // pad 0 follows the recording
#pragma once

#include "body/AnimNameTable.h"
#include "body/AnimTrack.h"
#include "body/CharacterKind.h"
#include "body/Critter.h"
#include "combat/AttackerObject.h"
#include "combat/CharacterData.h"
#include "combat/CombatAttackData.h"
#include "combat/CombatControl.h"
#include "combat/CombatDataLoading.h"
#include "combat/CombatGlobals.h"
#include "combat/CombatKind.h"
#include "combat/CombatTarget.h"
#include "control/ControlFactory.h"
#include "core/ResourceManager.h"
#include "core/ResourceType.h"
#include "core/Scheduler.h"
#include "gameobject/GameObject.h"
#include "gameobject/GameObjectManager.h"
#include "input/InputManager.h"
#include "physics/PhysicsFrame.h"
#include "physics/PhysicsWorld.h"
#include "script/LuaRef.h"
#include "script/ScriptState.h"
#include "tests/body/BodyFixtures.h"
#include "tests/combat/ArenaFixture.h"
#include "tests/combat/TestCombatOwner.h"
#include "tests/support/InputRecording.h"
#include "tests/support/NodeGraphs.h"
#include "tests/support/ResourceFiles.h"
#include "tests/support/Scripts.h"
#include "tests/support/TempDir.h"
#include "tools/resbuild/BodyWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace controltest {

constexpr f32 kStep = 1.0f / 60.0f;
constexpr s32 kFighterGroup = 9;
constexpr s32 kInterfaceBipedControl = 6;
constexpr f32 kStanding = 0.5f; // a fighter's centre above the floor
constexpr const char* kBodyName = "ctl_fighter";

// The species (its control made by name), the combat settings the control reads and the attacks
// of the "ctl_fighter" clips.
constexpr const char* kTables = R"(
    ctl_fighter = {
        name = "ctl_fighter",
        resourceName = "ctl_fighter",
        controlType = "CombatControl",
        baseCollisionRadius = 0.5,
        turnSpeed = 720,
        runSpeed = 6,
        physics = { mass = 80, groundProbeLength = 0.1, gravityCoefficient = 1 },
    }
    combat_data_stuff = { base_hp = 100, anim_basespeed = 1, base_dizzy_time = 4, combo_maxtime = 0.6,
                          base_impulse = 1, jump_slow_targetspeed = 1, jump_slow_gravscaler = 0.5 }
    pushback_strength_table = { lvl1 = 2, lvl2 = 4, lvl3 = 7, lvl4 = 10, lvl5 = 14 }
    combatattackdata_list = {
        { char = "ctl_fighter", name = "attack_1", atklvl = 1, damage = 1.0 },
        { char = "ctl_fighter", name = "attack_2", atklvl = 1, damage = 1.0 },
        { char = "ctl_fighter", name = "attack_3", atklvl = 2, damage = 2.0 },
    }
)";

// A clip's length in seconds, by its standard name; the swings carry the attack marker.
struct ClipEntry {
    const char* name;
    f32 length;
    bool swing;
};

// Every clip the control's states play, three swings and the "brolk" special's swing.
inline const std::vector<ClipEntry>& clipEntries()
{
    static const std::vector<ClipEntry> clips = {
        {"bp_idle", 2.0f, false},       {"bp_idle_2", 2.0f, false},
        {"fidget_01", 1.0f, false},     {"fidget_02", 1.0f, false},
        {"bp_walk", 1.0f, false},       {"bp_run", 0.6f, false},
        {"bp_skid", 0.3f, false},       {"bp_skid_left", 0.3f, false},
        {"bp_skid_right", 0.3f, false}, {"bp_jump_up", 0.3f, false},
        {"bp_jump_down", 0.3f, false},  {"bp_jump_land", 0.3f, false},
        {"fall_up", 0.3f, false},       {"fall_down", 0.3f, false},
        {"backdash", 0.3f, false},      {"bp_block", 1.0f, false},
        {"bp_recoil_01", 0.4f, false},  {"bp_recoil_02", 0.4f, false},
        {"knockdown_1", 1.0f, false},   {"voluntary_getup_anim_1", 0.6f, false},
        {"death", 1.0f, false},         {"falling_asleep", 1.0f, false},
        {"guard_run", 0.6f, false},     {"push_run", 0.6f, false},
        {"attack_1", 0.5f, true},       {"attack_2", 0.5f, true},
        {"attack_3", 0.5f, true},       {"lever_pull_1", 0.3f, false},
        {"lever_pull_2", 0.3f, false},  {"lever_pull_3", 0.3f, false},
        {"chest_grab", 0.3f, false},    {"chest_cycle", 0.5f, false},
        {"chest_open", 0.3f, false},    {"push_start", 0.3f, false},
        {"push_cycle", 0.5f, false},    {"push_end", 0.3f, false},
        {"wince", 0.5f, false},         {"fart", 0.6f, true},
    };
    return clips;
}

// The swing's marker: reach 0.4, its value 1 from frame 9 to 18 (above 0.5 mid-swing), else 0.
inline resbuild::AnimTrackDesc swingMarkerTrack()
{
    resbuild::AnimTrackDesc track;
    track.target = "m_attack";
    track.firstComponent = POSE_SCALE;
    track.times = {1, 8, 9, 18, 20, 30};
    const f32 r = 0.4f;
    track.keys = {{r, r, r, 0.0f}, {r, r, r, 0.0f}, {r, r, r, 1.0f},
                  {r, r, r, 1.0f}, {r, r, r, 0.0f}, {r, r, r, 0.0f}};
    return track;
}

inline resbuild::BodyDescription fighterBody()
{
    resbuild::BodyDescription body;
    body.bones = {bodytest::bone("hips", -1, 0, 0, 0.5f), bodytest::bone("head", 0, 0, 0, 0.6f)};
    body.markers = {bodytest::marker("m_attack", 0, 0.6f, 0), bodytest::marker("m_anchor", 0, 0, 0)};
    return body;
}

// A target that keeps every hit it takes and counts its death calls.
class FighterTarget final : public CombatTarget {
public:
    bool isTargetable() override { return !isDead(); }
    bool isCatchable() override { return false; }
    bool onHit(HitRecord* record) override
    {
        taken.push_back(*record);
        return true;
    }
    void onDeath(HitRecord* record) override
    {
        (void)record;
        ++deaths;
    }
    std::vector<HitRecord> taken;
    int deaths = 0;
};

// A fighting character: the body makes its CombatControl; the owner face answers for the object.
class Fighter final : public GameObject {
public:
    Fighter(const ZUvoSpecies& species, Scheduler& clock, const Vec3& at, u32 team)
    {
        AnimatedThingInit init;
        init.species = &species;
        init.scheduler = &clock;
        init.position = at;
        body = std::make_unique<Critter>(init);
        body->setup(init);
        target.attach(this, "fighter", team);
        target.hitPoints = target.maxHitPoints = 100;
        attacker.init(this, body.get(), kBodyName, team, 0);
        data.name = kBodyName;
        data.jumpcount = 2;
        data.jumpimpulse = 1.0f;
        owner.object = this;
        owner.attackerPart = &attacker;
        owner.target = &target;
        owner.key = kBodyName;
        owner.view.data = &data;
        if (CombatControl* c = control()) {
            c->owner = &owner;
            c->attach(body.get()); // again, now that the owner answers
        }
        GameObjectManager::instance().addToGroup(kFighterGroup, this);
    }
    ~Fighter() override
    {
        GameObjectManager::instance().removeFromGroup(kFighterGroup, this);
        attacker.reset();
        attacker.character = nullptr;
        if (CombatControl* c = control())
            c->owner = nullptr;
    }

    const char* getTypeName() const override { return "Fighter"; }
    ZUvoCritter* getCritter() const override { return body.get(); }
    void getPosition(Vec3& out) const override { out = body->getPosition(); }
    Quat getOrientation() const override { return body->getOrientation(); }
    zym::Cell* getCell() const override { return nullptr; }
    CombatTarget* getCombatTarget() override { return &target; }
    AttackerObject* getAttackerObject() override { return &attacker; }
    bool queryInterface(s32 id, void*& out) override
    {
        if (id == kInterfaceCombatControl) {
            out = control() ? static_cast<ZUvoCritterControl*>(control()) : nullptr;
            return out != nullptr;
        }
        // The fighting character answers its control as its biped control too (interface 6).
        if (id == kInterfaceBipedControl) {
            out = control() ? static_cast<ZUvoBipedControl*>(control()) : nullptr;
            return out != nullptr;
        }
        return GameObject::queryInterface(id, out);
    }

    // The body's control; null if the species named another type.
    CombatControl* control() const
    {
        ZUvoCritterControl* c = body->control;
        return c && &c->getClassRecord() == &CombatControl::classRecord() ? static_cast<CombatControl*>(c)
                                                                          : nullptr;
    }
    CombatControl& ctl() const { return *control(); }
    PhysicsFrame* frame() const { return body->getPhysicsFrame(); }
    // The standard slot the body plays on channel 0.
    int playing() const { return body->currentAnimIndex[0]; }

    std::unique_ptr<Critter> body;
    AttackerObject attacker;
    FighterTarget target;
    CharacterData data;
    combattest::TestOwner owner;
};

// A camera object the top game state answers for request 8.
class TestCamera : public GameObject {
public:
    const char* getTypeName() const override { return "TestCamera"; }
    Quat getOrientation() const override { return view; }
    zym::Cell* getCell() const override { return nullptr; }
    Quat view = kQuatIdentity;
};

class ControlWorld : public testing::Test {
protected:
    void SetUp() override
    {
        createScriptState();
        registerSpeciesCommand(g_luaState);
        ASSERT_EQ(runScript(g_luaState, kTables), "");
        freeLevelCombatTables();
        resetCombatGlobals();
        loadCombatData();
        registerCombatControlType();
        ZUvoCritter::setControlMaker(createControl);
        AnimNameTable::clearRunTimeNames();
        writeClips();
        species = std::make_unique<Species>(LuaRef::fromGlobalPath(kBodyName));
        species->load();
        setCurrentPhysicsWorld(&physics);
        floor = std::make_unique<BuiltGraph>(arena::floorGraph());
        clock.secondsPerTick = kStep;
        clock.tickRate = 1.0f / kStep;
        InputManager::instance()->pad(0).clear();
    }
    void TearDown() override
    {
        fighters.clear();
        floor.reset();
        setCurrentPhysicsWorld(nullptr);
        ZUvoCritter::setControlMaker(nullptr);
        InputManager::instance()->pad(0).clear();
        combatGlobals().resetForLevel();
        freeLevelCombatTables();
        resetCombatGlobals();
        species.reset();
        AnimNameTable::clearRunTimeNames();
        setPermanentGroup(nullptr);
        if (group) {
            group->unloadAll();
            destroyResourceGroup(group);
            group = nullptr;
        }
        closeScriptState();
    }

    // A fighter standing at (x, y) facing +y, computer-driven (its owner's mode 3); set
    // `owner.player` for the player.
    Fighter& fighter(f32 x = 0.0f, f32 y = 0.0f, u32 team = 0)
    {
        fighters.push_back(std::make_unique<Fighter>(*species, clock, Vec3{x, y, kStanding}, team));
        return *fighters.back();
    }

    // Pad 0 follows the recording's frames from the next frame on, one frame per run frame; after
    // its last frame the pad is left at rest.
    void play(const std::string& recording)
    {
        padFrames.assign(recording.size() / sizeof(InputRecordFrame), InputRecordFrame{});
        if (!padFrames.empty())
            std::memcpy(padFrames.data(), recording.data(), padFrames.size() * sizeof(InputRecordFrame));
        padFrame = 0;
    }

    // One fixed frame: the pad, every control's tick, the world's step (the bodies run their
    // controls' update), then every attacker. A world with more in it adds its own part.
    virtual void frame()
    {
        feedPad();
        const f32 dt = kStep;
        for (auto& f : fighters)
            if (CombatControl* c = f->control())
                c->tick(&dt);
        physics.runSyncStep(kStep);
        clock.run(clock.currentTick + 1, 1.0f);
        physics.runSimulationStep(kStep);
        for (auto& f : fighters)
            f->attacker.update(kStep);
    }
    void run(int frames)
    {
        for (int i = 0; i < frames; ++i)
            frame();
    }
    // Frames until the test answers true, at most limit; the frames it took (limit + 1: never).
    template <typename Test> int runUntil(int limit, Test done)
    {
        for (int i = 1; i <= limit; ++i) {
            frame();
            if (done())
                return i;
        }
        return limit + 1;
    }

    PhysicsWorld physics;
    std::unique_ptr<BuiltGraph> floor;
    std::unique_ptr<Species> species;
    Scheduler clock;
    std::vector<std::unique_ptr<Fighter>> fighters;

private:
    void writeClips()
    {
        resbuild::ResourceFileWriter writer;
        const std::string folder = std::string("characters/") + kBodyName;
        writer.add(folder.c_str(), makeResourceTag("body"), resbuild::writeBody(fighterBody()));
        for (const ClipEntry& clip : clipEntries()) {
            resbuild::AnimationDescription description;
            description.length = clip.length;
            if (clip.swing)
                description.markerTracks.push_back(swingMarkerTrack());
            writer.add((folder + "/" + clip.name).c_str(), makeResourceTag("banm"),
                       resbuild::writeAnimation(description));
        }
        writeResourceFile("ctl_fighter.res", writer);
        group = createResourceGroup(1 << 20, 64);
        setPermanentGroup(group);
        group->load("ctl_fighter.res", false, true);
    }

protected:
    // The recording's frame into pad 0 as a pad delivers it; the latches stay the game's, and a
    // released slot's latch clears, as the input manager's own tick does.
    void feedPad()
    {
        PadState& pad = InputManager::instance()->pad(0);
        if (padFrame >= padFrames.size()) {
            if (!padFrames.empty()) {
                pad.clear();
                padFrames.clear();
            }
            return;
        }
        const InputRecordFrame& f = padFrames[padFrame++];
        pad.leftStick = {f.sticks[0], f.sticks[1]};
        pad.rightStick = {f.sticks[2], f.sticks[3]};
        pad.dpad = {f.sticks[4], f.sticks[5]};
        for (int slot = 0; slot < kPadSlots; ++slot) {
            pad.value[slot] = f.value[slot];
            pad.previous[slot] = f.previous[slot];
            if (pad.value[slot] == 0.0f)
                pad.latch[slot] = 0;
        }
        pad.connected = f.connected;
        pad.wasConnected = f.wasConnected;
    }

private:
    TempDir dir;
    ResourceGroup* group = nullptr;
    std::vector<InputRecordFrame> padFrames;
    std::size_t padFrame = 0;
};

} // namespace controltest
