// The castle-smash siege weapon on the physics level, driven by an injected pad at the fixed step:
// its kind and launch point, loading, the draw and its release through the weapon event, turning
// inside the cone, switching weapons, the throw's arc and the wind's push.
#include "world/smash/GOBMultiWeapon.h"

#include "combat/ZUvoPadTranslator.h"
#include "core/Random.h"
#include "gameobject/GameObjectFactory.h"
#include "input/InputMapping.h"
#include "input/PadState.h"
#include "platform/physics/World.h"
#include "tests/support/PropSets.h"
#include "tests/world/EffectPhysicsFixture.h"
#include "world/EffectBasic.h"
#include "world/smash/SmashRecord.h"
#include "world/smashables/GOBSmashable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace {

using effectphysicstest::EffectPhysicsTest;
using effecttest::kStep;

constexpr const char* kCatapultSet = "test_weapon_catapult";
constexpr const char* kCrossbowSet = "test_weapon_crossbow";
constexpr const char* kPlainSet = "test_weapon_plain";
constexpr const char* kRockSet = "test_rock";
constexpr int kFire = 3;
constexpr int kSwitch = 6;
constexpr int kRight = 14;
constexpr int kLeft = 15;
// Where the effects put their emitter node, from the weapon's origin.
constexpr Vec3 kEmitterOffset = {0.0f, 1.0f, 2.0f};

// One weapon event as the weapon posted it.
struct PostedShot {
    bool isCatapult;
    s32 side;
    s32 action;
    f32 power;
    Quat rotation;
};

// What the test's rows saw.
struct HostLog {
    std::vector<PostedShot> shots;
    std::vector<fw::GameObjectBase*> fired;
    std::vector<std::pair<s32, fw::GameObjectBase*>> followed;
    f32 blendTime = 1.0f;
    bool paused = false;
    bool launchOnEvent = true;
};
HostLog g_host;

// The pads of players 0 and 1, read through their mappings: logical input 0 is the left stick.
struct Player {
    Player()
    {
        auto controls = std::make_unique<ControlMapping>();
        controls->setStick(0, STICK_LEFT);
        mapping.current = controls.get();
        mapping.mappings["test"] = std::move(controls);
        pad.clear();
        mapping.pad = &pad;
    }
    PadState pad{};
    InputMapping mapping;
};
Player* g_players[2] = {};

InputMapping* playerMapping(s32 slot)
{
    return slot >= 0 && slot < 2 && g_players[slot] ? &g_players[slot]->mapping : nullptr;
}

// The mode's weapon-event handler as the text of the weapon expects it: the weapon of group 24
// with the event's side and kind launches, and side 1's turns to the event's rotation.
void postWeaponEvent(bool isCatapult, s32 side, s32 action, f32 power, const Quat& rotation)
{
    g_host.shots.push_back({isCatapult, side, action, power, rotation});
    if (!g_host.launchOnEvent || action != 0)
        return;
    GameObjectManager::ObjectList weapons;
    GameObjectManager::instance().copyGroup(GOBMultiWeapon::kGroupWeapons, weapons);
    for (fw::GameObjectBase* object : weapons) {
        GOBMultiWeapon* weapon = GOBMultiWeapon::of(object);
        if (weapon && weapon->side == side && weapon->isCatapult == isCatapult) {
            weapon->launch(power);
            if (side != 0)
                weapon->aimAt(rotation);
            return;
        }
    }
}

// The test's ammunition: a plain prop of a one-ball effect (mass 3) that the weapon grows and
// throws as it would the castle-smash ammunition.
GOBSmashable* spawnRock(const Quat& rotation, s32, const Vec3& position, const char*, const Vec3& scale)
{
    return GOBSmashable::spawn(position, kRockSet, scale, rotation);
}

Vec3 forwardOf(const Quat& q)
{
    Vec3 out;
    quatAxisY(out, q);
    return out;
}

Quat heading(f32 angle)
{
    return {0.0f, 0.0f, std::sin(angle * 0.5f), std::cos(angle * 0.5f)};
}

f32 headingOf(const Quat& q)
{
    const Vec3 forward = forwardOf(q);
    return std::atan2(-forward.x, forward.y);
}

class MultiWeaponTest : public EffectPhysicsTest {
protected:
    MultiWeaponTest()
    {
        resbuild::ResourceFileWriter writer;
        addWeaponEffect(writer, "fx/fx_multi_catapult_a");
        addWeaponEffect(writer, "fx/fx_multi_crossbow_a");
        resbuild::PhysicsPackfile rock;
        rock.addBody("rock", rock.addSphere(0.3f), phys::MOTION_DYNAMIC, 0, 0, 0, 3.0f);
        rock.addSystemOfAll("rock");
        add(writer, "fx/fx_test_rock", {graphNode("transform", "root")}, rock);
        writeResourceFile("weapon-effects.res", writer);
        weaponGroup = createResourceGroup(1 << 20, 8);
        weaponGroup->load("weapon-effects.res", false, true);

        GameObjectFactory::registerType(GOBMultiWeapon::kTypeId, GOBMultiWeapon::create);
        GameObjectFactory::registerType(GOBSmashable::kTypeId, GOBSmashable::create);
        GameObjectFactory::registerType(EffectBasic::kTypeId, EffectBasic::create);
        sets.push_back(makePropSet(kCatapultSet, "", {{"effectName", "fx/fx_multi_catapult_a"}}, true));
        sets.push_back(makePropSet(kCrossbowSet, "", {{"effectName", "fx/fx_multi_crossbow_a"}}, true));
        sets.push_back(makePropSet(kPlainSet, "", {}, true));
        sets.push_back(makePropSet(kRockSet, "", {{"effectName", "fx/fx_test_rock"}}, true));

        savedSpawner = GOBMultiWeapon::ammoSpawner;
        GOBMultiWeapon::ammoSpawner = spawnRock;
        playerInputMappingHook = playerMapping;
        g_players[0] = &players[0];
        g_players[1] = &players[1];
        g_host = HostLog{};
        smashHost::Rows& rows = smashHost::rows();
        rows.raiseWeaponEvent = postWeaponEvent;
        rows.onWeaponFired = [](fw::GameObjectBase* weapon) { g_host.fired.push_back(weapon); };
        rows.cameraBlendTime = [](s32) { return g_host.blendTime; };
        rows.setFollowedObject = [](s32 side, fw::GameObjectBase* object) {
            g_host.followed.emplace_back(side, object);
        };
        rows.pauseMenuShown = [] { return g_host.paused; };
        smash::SmashRecord& record = smash::smashRecord();
        record.active = true;
        record.state = smash::MS_PLAY;
        record.wind = {0.0f, 0.0f, 0.0f};
        record.pirateEffect = 0.0f;
    }
    ~MultiWeaponTest() override
    {
        GameObjectManager::instance().destroyAll();
        deleteAllInstances(scene.instances);
        ZUvoGameObjectGenProps::clearNamedSets();
        GameObjectFactory::registry().erase(GOBMultiWeapon::kTypeId);
        GameObjectFactory::registry().erase(GOBSmashable::kTypeId);
        GameObjectFactory::registry().erase(EffectBasic::kTypeId);
        GOBMultiWeapon::ammoSpawner = savedSpawner;
        playerInputMappingHook = nullptr;
        g_players[0] = g_players[1] = nullptr;
        smashHost::rows() = smashHost::Rows{};
        smash::SmashRecord& record = smash::smashRecord();
        record.active = false;
        record.state = smash::MS_NONE;
        record.wind = {0.0f, 0.0f, 0.0f};
        record.pirateEffect = 0.0f;
        weaponGroup->unloadAll();
        destroyResourceGroup(weaponGroup);
    }

    GOBMultiWeapon* weapon(const char* set, s32 side = 0, const Vec3& at = {0.0f, 0.0f, 1.0f},
                           const Quat& turn = kQuatIdentity)
    {
        return GOBMultiWeapon::spawnMultiWeapon(set, at, turn, side);
    }
    // A controlled weapon of the side with its ammunition full grown.
    GOBMultiWeapon* ready(const char* set, s32 side = 0, const Quat& turn = kQuatIdentity,
                          const Vec3& at = {0.0f, 0.0f, 1.0f})
    {
        GOBMultiWeapon* made = weapon(set, side, at, turn);
        if (!made)
            return nullptr;
        made->isControlled = true;
        for (int i = 0; i < 120 && made->loadProgress != 1.0f; ++i)
            frame();
        return made;
    }
    // A frame of the objects and their late updates, the effects, then two physics steps.
    void frame()
    {
        step();
        GameObjectManager::ObjectList late;
        GameObjectManager::instance().copyGroup(GOBMultiWeapon::kGroupLateUpdate, late);
        for (fw::GameObjectBase* object : late)
            object->lateUpdate(kStep);
        physics.tick(2);
    }
    void frames(int count)
    {
        for (int i = 0; i < count; ++i)
            frame();
    }
    PadState& pad(int player) { return players[player].pad; }
    static bool inGroup(s32 group, fw::GameObjectBase* object)
    {
        GameObjectManager::ObjectList members;
        GameObjectManager::instance().copyGroup(group, members);
        return std::find(members.begin(), members.end(), object) != members.end();
    }

    static void addWeaponEffect(resbuild::ResourceFileWriter& writer, const char* name)
    {
        add(writer, name,
            {graphNode("effectControl", "control"), graphNode("transform", "pEmitter1",
                                                              {{"translateX", kEmitterOffset.x},
                                                               {"translateY", kEmitterOffset.y},
                                                               {"translateZ", kEmitterOffset.z}})},
            {});
    }

    ResourceGroup* weaponGroup = nullptr;
    GOBMultiWeapon::AmmoSpawner savedSpawner = nullptr;
    std::vector<std::unique_ptr<ZUvoGameObjectGenProps>> sets;
    Player players[2];
};

// The kind comes from the effect's name; the launch point sits over the "pEmitter1" node (the
// crossbow's half a unit further along the node's forward row), or 1 above a weapon without an
// effect. The weapon joins groups 24 and 8 and answers its transform as interface 4; it leaves
// both when it goes, and its loaded ammunition stays.
TEST_F(MultiWeaponTest, TheEffectNameDecidesTheKindAndTheEmitterTheLaunchPoint)
{
    struct Case {
        const char* set;
        bool catapult;
        Vec3 launchPoint; // for a weapon at (0, 0, 1) facing +Y
    };
    const Vec3 emitter = Vec3{0.0f, 0.0f, 1.0f} + kEmitterOffset;
    const Case cases[] = {
        {kCatapultSet, true, emitter + Vec3{0.0f, 0.0f, 0.25f}},
        {kCrossbowSet, false, emitter + Vec3{0.0f, 0.5f, 0.95f}},
        {kPlainSet, false, {0.0f, 0.0f, 2.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        GOBMultiWeapon* made = weapon(c.set, 1);
        ASSERT_NE(made, nullptr);
        frame(); // the effect places its nodes
        EXPECT_EQ(made->isCatapult, c.catapult);
        EXPECT_EQ(made->side, 1);
        EXPECT_EQ(made->playerIndex, 1);
        EXPECT_TRUE(inGroup(GOBMultiWeapon::kGroupWeapons, made));
        EXPECT_TRUE(inGroup(GOBMultiWeapon::kGroupLateUpdate, made));
        Vec3 at;
        made->getLaunchPoint(at, nullptr);
        EXPECT_NEAR(at.x, c.launchPoint.x, 1e-4f);
        EXPECT_NEAR(at.y, c.launchPoint.y, 1e-4f);
        EXPECT_NEAR(at.z, c.launchPoint.z, 1e-4f);

        void* part = nullptr;
        ASSERT_TRUE(made->queryInterface(4, part));
        f32 transform[7];
        static_cast<AimTarget*>(part)->getAimTransform(transform);
        EXPECT_EQ(transform[2], 1.0f);
        EXPECT_EQ(transform[6], 1.0f);
        EXPECT_FALSE(made->queryInterface(0, part)) << "no placement part";
        ASSERT_TRUE(made->getInterface(0, part));
        EXPECT_EQ(part, static_cast<fw::GameObjectBase*>(made));

        std::vector<f32> inputs(3, -1.0f);
        made->effectSource.getEffectInputs(inputs);
        EXPECT_EQ(inputs[0], 0.0f);
        EXPECT_EQ(inputs[1], c.catapult ? 2.0f : 4.0f);
        EXPECT_EQ(inputs[2], -1.0f);
        const WeakObjectRef<fw::GameObjectBase> rock(made->loadedAmmunition());
        ASSERT_NE(rock.target(), nullptr);
        GameObjectManager::instance().deleteObject(made);
        GameObjectManager::instance().flushDeletes();
        EXPECT_FALSE(inGroup(GOBMultiWeapon::kGroupWeapons, made));
        EXPECT_FALSE(inGroup(GOBMultiWeapon::kGroupLateUpdate, made));
        EXPECT_NE(rock.target(), nullptr) << "the weapon lets its ammunition be";
    }
}

// The first frame loads a seed of 0.001, which grows at 0.35 k per second: 1.43 s for a catapult,
// 0.71 s for a crossbow. A weapon with no pad of its player does nothing at all.
TEST_F(MultiWeaponTest, AmmunitionGrowsIntoPlaceAtTheWeaponsSpeed)
{
    GOBMultiWeapon* catapult = weapon(kCatapultSet, 0);
    GOBMultiWeapon* crossbow = weapon(kCrossbowSet, 1, {5.0f, 0.0f, 1.0f});
    GOBMultiWeapon* unplayed = weapon(kCatapultSet, 3, {-5.0f, 0.0f, 1.0f});
    ASSERT_NE(catapult, nullptr);
    ASSERT_NE(crossbow, nullptr);
    ASSERT_NE(unplayed, nullptr);
    frame();
    ASSERT_NE(catapult->loadedAmmunition(), nullptr);
    ASSERT_NE(crossbow->loadedAmmunition(), nullptr);
    EXPECT_EQ(unplayed->loadedAmmunition(), nullptr);
    EXPECT_EQ(catapult->loadProgress, 0.001f);

    int catapultFull = 0;
    int crossbowFull = 0;
    for (int n = 1; n <= 60 && !catapultFull; ++n) {
        frame();
        if (!crossbowFull && crossbow->loadProgress == 1.0f)
            crossbowFull = n;
        if (catapult->loadProgress == 1.0f)
            catapultFull = n;
        EXPECT_FLOAT_EQ(catapult->loadedAmmunition()->getScale(), catapult->loadProgress);
    }
    EXPECT_EQ(catapultFull, int(std::ceil((1.0f - 0.001f) / (0.7f * kStep))));
    EXPECT_EQ(crossbowFull, int(std::ceil((1.0f - 0.001f) / (1.4f * kStep))));
    EXPECT_EQ(unplayed->loadProgress, 0.0f);
    // The loaded ammunition and its body sit on the emitter, also once the weapon has turned.
    for (f32 angle : {0.0f, 0.5f}) {
        catapult->setOrientation(heading(angle));
        frame();
        Vec3 at;
        Vec3 launch;
        catapult->loadedAmmunition()->getPosition(at);
        catapult->getLaunchPoint(launch, nullptr);
        EXPECT_NEAR(vec3Length(at - launch), 0.0f, 1e-4f) << angle;
        const phys::Vec3 body = catapult->loadedAmmunition()->getFirstBody()->position();
        EXPECT_NEAR(vec3Length(Vec3{body.x, body.y, body.z} - launch), 0.0f, 1e-4f) << angle;
    }
}

// Holding fire draws at k / 2 per second. A release past 0.1 posts one weapon event with the
// draw as its power; a shorter press posts none. Either way the draw is back to 0. Holding does
// not draw outside the play state, while paused, or without control.
TEST_F(MultiWeaponTest, AReleasePastATenthPostsOneWeaponEventAndAShorterPressNone)
{
    struct Case {
        const char* what;
        const char* set;
        int heldFrames;
        bool posts;
    };
    const Case cases[] = {
        {"a catapult held 2 frames draws 0.067", kCatapultSet, 2, false},
        {"a catapult held 5 frames draws 0.167", kCatapultSet, 5, true},
        {"a crossbow held 1 frame draws 0.067", kCrossbowSet, 1, false},
        {"a crossbow held 2 frames draws 0.133", kCrossbowSet, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_host.shots.clear();
        g_host.launchOnEvent = false;
        GOBMultiWeapon* made = ready(c.set);
        ASSERT_NE(made, nullptr);
        ASSERT_EQ(made->loadProgress, 1.0f);
        pad(0).value[kFire] = 1.0f;
        frames(c.heldFrames);
        const f32 drawn = made->drawAmount;
        EXPECT_NEAR(drawn, c.heldFrames * made->speed() * 0.5f * kStep, 1e-5f);
        EXPECT_TRUE(g_host.shots.empty()) << "nothing while held";
        pad(0).value[kFire] = 0.0f;
        frames(3);
        EXPECT_EQ(made->drawAmount, 0.0f);
        ASSERT_EQ(g_host.shots.size(), c.posts ? 1u : 0u);
        if (c.posts) {
            EXPECT_EQ(g_host.shots[0].isCatapult, made->isCatapult);
            EXPECT_EQ(g_host.shots[0].side, 0);
            EXPECT_EQ(g_host.shots[0].action, 0);
            EXPECT_FLOAT_EQ(g_host.shots[0].power, drawn);
        }
        GameObjectManager::instance().deleteObject(made);
        GameObjectManager::instance().flushDeletes();
    }

    GOBMultiWeapon* made = ready(kCatapultSet);
    ASSERT_NE(made, nullptr);
    pad(0).value[kFire] = 1.0f;
    smash::smashRecord().state = smash::MS_SHOT;
    frames(3);
    EXPECT_EQ(made->drawAmount, 0.0f) << "only state 6 aims and fires";
    smash::smashRecord().state = smash::MS_PLAY;
    g_host.paused = true;
    frames(3);
    EXPECT_EQ(made->drawAmount, 0.0f) << "not while the pause menu shows";
    g_host.paused = false;
    made->isControlled = false;
    frames(3);
    EXPECT_EQ(made->drawAmount, 0.0f) << "not without control";
}

// Drawing stops at 2.0: the shot goes off while fire is still held, with the whole power. Losing
// control mid-draw fires at once too.
TEST_F(MultiWeaponTest, AFullDrawFiresAtOnceAndSoDoesLosingControl)
{
    GOBMultiWeapon* made = ready(kCrossbowSet);
    ASSERT_NE(made, nullptr);
    pad(0).value[kFire] = 1.0f;
    int firedAt = 0;
    for (int n = 1; n <= 40 && g_host.shots.empty(); ++n) {
        frame();
        firedAt = n;
    }
    ASSERT_EQ(g_host.shots.size(), 1u);
    EXPECT_EQ(firedAt, int(std::ceil(2.0f / (2.0f * kStep) - 1e-3f))) << "a crossbow draws 2.0 in 0.5 s";
    EXPECT_EQ(g_host.shots[0].power, 2.0f) << "the draw stops at 2.0";
    EXPECT_EQ(made->drawAmount, 0.0f);
    // The throw cycle runs: holding on draws nothing until the new ammunition is full.
    frames(10);
    EXPECT_EQ(made->drawAmount, 0.0f);
    EXPECT_EQ(g_host.shots.size(), 1u);
    pad(0).value[kFire] = 0.0f;

    GOBMultiWeapon* other = ready(kCatapultSet, 0);
    ASSERT_NE(other, nullptr);
    pad(0).value[kFire] = 1.0f;
    made->isControlled = false;
    frames(6);
    ASSERT_GT(other->drawAmount, 0.1f);
    g_host.launchOnEvent = false;
    other->isControlled = false;
    frame();
    ASSERT_EQ(g_host.shots.size(), 2u);
    EXPECT_TRUE(g_host.shots[1].isCatapult);
    EXPECT_EQ(other->drawAmount, 0.0f);
}

// A launch marks the throw and tells the mode (a power that is not finite launches nothing); the ammunition
// leaves 0.55 / k seconds later, and after 4 / k seconds the weapon loads anew.
TEST_F(MultiWeaponTest, ALaunchReleasesAfterItsWindupAndReloadsAfterItsCycle)
{
    struct Case {
        const char* set;
        f32 windup;
        f32 cycle;
    };
    for (const Case& c : {Case{kCatapultSet, 0.275f, 2.0f}, Case{kCrossbowSet, 0.1375f, 1.0f}}) {
        SCOPED_TRACE(c.set);
        GOBMultiWeapon* made = ready(c.set);
        ASSERT_NE(made, nullptr);
        GOBSmashable* rock = made->loadedAmmunition();
        ASSERT_NE(rock, nullptr);
        g_host.fired.clear();
        made->launch(std::numeric_limits<f32>::quiet_NaN());
        EXPECT_TRUE(g_host.fired.empty()) << "a power that is not a number launches nothing";
        EXPECT_EQ(made->fireTimer, 0.0f);
        made->launch(1.0f);
        ASSERT_EQ(g_host.fired.size(), 1u);
        EXPECT_EQ(g_host.fired[0], static_cast<fw::GameObjectBase*>(made));
        EXPECT_EQ(made->firingValue, 1.0f);
        const int windupFrames = int(std::ceil(c.windup / kStep - 1e-3f));
        frames(windupFrames - 1);
        EXPECT_EQ(made->loadedAmmunition(), rock) << "still winding up";
        frame();
        EXPECT_EQ(made->loadedAmmunition(), nullptr) << "released";
        EXPECT_EQ(made->firingValue, 0.0f);
        EXPECT_NEAR(rock->timeTillDeath, 8.0f, kStep + 1e-4f) << "8 s to live, counting";
        const int cycleFrames = int(std::ceil(c.cycle / kStep - 1e-3f));
        frames(cycleFrames - windupFrames - 1);
        EXPECT_EQ(made->loadedAmmunition(), nullptr);
        frame();
        EXPECT_NE(made->loadedAmmunition(), nullptr) << "reloaded";
        EXPECT_EQ(made->fireTimer, 0.0f);
        EXPECT_EQ(made->loadProgress, 0.001f);
    }
}

// The throw aims launchPower times 30 (catapult) or 15 (crossbow) ahead of the weapon; the ball
// leaves with V W m / mass, V the launch velocity of vertical speed clamp(0.14 d, 2, 8) times 0.7
// (catapult) under g = -3, W from [292, 296) times 1.85 and m the ball's mass over 150.
TEST_F(MultiWeaponTest, TheThrowFollowsTheArcToTheTargetPoint)
{
    const Quat turn = heading(0.5f);
    GOBMultiWeapon* made = ready(kCatapultSet, 0, turn);
    ASSERT_NE(made, nullptr);
    GOBSmashable* rock = made->loadedAmmunition();
    ASSERT_NE(rock, nullptr);
    Vec3 start;
    made->getLaunchPoint(start, nullptr);
    made->launch(1.5f);
    frames(int(std::ceil(0.275f / kStep - 1e-3f)) - 1);
    made->update(kStep); // the release, before physics moves the ball
    ASSERT_EQ(made->loadedAmmunition(), nullptr);
    phys::RigidBody* ball = rock->getFirstBody();
    ASSERT_NE(ball, nullptr);

    const Vec3 target = Vec3{0.0f, 0.0f, 1.0f} + forwardOf(turn) * 45.0f;
    const f32 dx = target.x - start.x;
    const f32 dy = target.y - start.y;
    const f32 d = std::sqrt(dx * dx + dy * dy);
    const f32 vz = std::min(std::max(d * 0.14f, 2.0f), 8.0f) * 0.7f;
    const f32 tUp = vz / 3.0f;
    const f32 apex = start.z + vz * tUp / 2.0f;
    const f32 t = tUp + std::sqrt(std::fabs(2.0f * (target.z - apex) / -3.0f));
    const Vec3 v = {dx / t, dy / t, vz};
    const phys::Vec3 got = ball->linearVelocity();
    const f32 scaleLow = 292.0f * 1.85f / 150.0f;
    const f32 scaleHigh = 296.0f * 1.85f / 150.0f;
    const f32 scale = got.z / v.z;
    EXPECT_GE(scale, scaleLow);
    EXPECT_LT(scale, scaleHigh);
    EXPECT_NEAR(got.x, v.x * scale, 1e-3f);
    EXPECT_NEAR(got.y, v.y * scale, 1e-3f);
}

// A zero power aims at the weapon itself: the bolt goes up, tilted 0.065 rad about the launch
// rotation's X axis as every crossbow shot is. A side-1 launch turns the weapon to the event's
// rotation before the release; a side-0 launch keeps its own.
TEST_F(MultiWeaponTest, AZeroPowerThrowsUpTiltedAndSideOneTurnsToTheEventsRotation)
{
    GOBMultiWeapon* made = ready(kPlainSet);
    ASSERT_NE(made, nullptr);
    GOBSmashable* rock = made->loadedAmmunition();
    ASSERT_NE(rock, nullptr);
    made->launch(0.0f);
    frames(int(std::ceil(0.1375f / kStep - 1e-3f)) - 1);
    made->update(kStep);
    ASSERT_EQ(made->loadedAmmunition(), nullptr);
    const phys::Vec3 up = rock->getFirstBody()->linearVelocity();
    EXPECT_NEAR(up.x, 0.0f, 1e-4f);
    EXPECT_GT(up.z, 0.0f);
    EXPECT_NEAR(std::atan2(-up.y, up.z), 0.065f, 1e-4f);

    GOBMultiWeapon* sideOne = ready(kCatapultSet, 1);
    GOBMultiWeapon* sideZero = ready(kCrossbowSet, 0);
    ASSERT_NE(sideOne, nullptr);
    ASSERT_NE(sideZero, nullptr);
    const Quat aim = heading(0.4f);
    postWeaponEvent(true, 1, 0, 1.0f, aim);
    postWeaponEvent(false, 0, 0, 1.0f, aim);
    EXPECT_NE(sideOne->loadedAmmunition(), nullptr);
    frames(int(std::ceil(0.275f / kStep - 1e-3f)));
    EXPECT_EQ(sideOne->loadedAmmunition(), nullptr);
    EXPECT_NEAR(headingOf(sideOne->getOrientation()), 0.4f, 1e-4f);
    EXPECT_NEAR(headingOf(sideZero->getOrientation()), 0.0f, 1e-6f);
}

// Turning: the buttons turn 0.25 rad/s (15 left, 14 right); a stick past the buttons' turn wins,
// turning -0.25 x; a stick inside 0.1 alone does nothing. The weapon never leaves the cone of
// forward . baseForward > 0.6, however long the turn is held.
TEST_F(MultiWeaponTest, TurningStaysInsideTheConeAndTheStickWinsOnlyPastTheButtons)
{
    struct Case {
        const char* what;
        bool left;
        bool right;
        f32 x;
        f32 rate; // radians per second
    };
    const Case cases[] = {
        {"left button", true, false, 0.0f, 0.25f},
        {"right button", false, true, 0.0f, -0.25f},
        {"both buttons", true, true, 0.0f, 0.0f},
        {"a stick at 0.2 under the left button", true, false, 0.2f, 0.25f},
        {"a stick at 0.5 over the left button", true, false, 0.5f, -0.125f},
        {"a stick at -0.8", false, false, -0.8f, 0.2f},
        {"a stick at 0.08 alone", false, false, 0.08f, 0.0f},
    };
    GOBMultiWeapon* made = ready(kPlainSet);
    ASSERT_NE(made, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        made->setOrientation(kQuatIdentity);
        pad(0).value[kLeft] = c.left ? 1.0f : 0.0f;
        pad(0).value[kRight] = c.right ? 1.0f : 0.0f;
        pad(0).leftStick = {c.x, 0.0f};
        frames(10);
        EXPECT_NEAR(headingOf(made->getOrientation()), c.rate * 10.0f * kStep, 1e-4f);
    }

    made->setOrientation(kQuatIdentity);
    pad(0).leftStick = {0.0f, 0.0f};
    pad(0).value[kRight] = 0.0f;
    pad(0).value[kLeft] = 1.0f;
    const f32 edge = std::acos(0.6f);
    for (int n = 0; n < 30 * 6; ++n) {
        frame();
        ASSERT_GT(vec3Dot(forwardOf(made->getOrientation()), made->baseForward), 0.6f) << n;
    }
    const f32 stopped = headingOf(made->getOrientation());
    EXPECT_GT(stopped, edge - 0.25f * kStep) << "turned up to the edge";
    EXPECT_LT(stopped, edge);
    // The jolt keeps to the cone as well: at the edge it only ever turns back.
    for (int n = 0; n < 20; ++n) {
        made->jolt();
        ASSERT_GT(vec3Dot(forwardOf(made->getOrientation()), made->baseForward), 0.6f) << n;
    }
}

// Button 6 (or 7) hands control to the side's other weapon and points the side's camera at it,
// once per press; not while the side's camera is still blending (below 0.75), and not with no
// other weapon of the side.
TEST_F(MultiWeaponTest, SwitchingMovesControlToTheSidesOtherWeaponUnlessTheCameraBlends)
{
    GOBMultiWeapon* lone = ready(kCatapultSet, 1);
    ASSERT_NE(lone, nullptr);
    pad(1).value[kSwitch] = 1.0f;
    frame();
    EXPECT_TRUE(lone->isControlled) << "no other weapon on side 1";
    EXPECT_TRUE(g_host.followed.empty());
    pad(1).value[kSwitch] = 0.0f;
    pad(1).latch[kSwitch] = 0;

    GOBMultiWeapon* catapult = ready(kCatapultSet, 0);
    GOBMultiWeapon* crossbow = weapon(kCrossbowSet, 0, {4.0f, 0.0f, 1.0f});
    ASSERT_NE(catapult, nullptr);
    ASSERT_NE(crossbow, nullptr);
    g_host.blendTime = 0.5f;
    pad(0).value[kSwitch] = 1.0f;
    frame();
    EXPECT_TRUE(catapult->isControlled) << "refused while the camera blends";
    EXPECT_FALSE(crossbow->isControlled);
    pad(0).value[kSwitch] = 0.0f;
    pad(0).latch[kSwitch] = 0;
    frame();

    g_host.blendTime = 0.75f;
    pad(0).value[kSwitch] = 1.0f;
    frames(3); // held: one switch only
    EXPECT_FALSE(catapult->isControlled);
    EXPECT_TRUE(crossbow->isControlled);
    ASSERT_EQ(g_host.followed.size(), 1u);
    EXPECT_EQ(g_host.followed[0].first, 0);
    EXPECT_EQ(g_host.followed[0].second, static_cast<fw::GameObjectBase*>(crossbow));
    EXPECT_TRUE(lone->isControlled) << "the other side is untouched";
}

// spawnAmmo loads the kind's definition at the current load and remembers the kind (a kind
// outside 1 to 3 loads and counts as normal); resetCharge clears the draw and the launch.
TEST_F(MultiWeaponTest, PowerUpAmmunitionAndANewRound)
{
    std::vector<std::string> loaded;
    GOBMultiWeapon::ammoSpawner = [](const Quat& rotation, s32 side, const Vec3& position, const char* name,
                                     const Vec3& scale) {
        GOBSmashable* rock = spawnRock(rotation, side, position, name, scale);
        if (rock)
            rock->name.assign(name);
        return rock;
    };
    GOBMultiWeapon* made = ready(kCatapultSet);
    ASSERT_NE(made, nullptr);
    struct Case {
        s32 kind;
        const char* definition;
        s32 stored;
    };
    const Case cases[] = {
        {1, "multi_smash_ammo_rock_1", 1},
        {2, "multi_smash_ammo_rock_2", 2},
        {3, "multi_smash_ammo_rock_3", 3},
        {7, "multi_smash_ammo_rock_0", 0},
    };
    for (const Case& c : cases) {
        made->spawnAmmo(c.kind);
        ASSERT_NE(made->loadedAmmunition(), nullptr);
        EXPECT_STREQ(made->loadedAmmunition()->name.c_str(), c.definition);
        EXPECT_EQ(made->ammoKind, c.stored);
        EXPECT_EQ(made->loadProgress, 1.0f) << "loaded at the load it had";
    }
    EXPECT_STREQ(GOBMultiWeapon::ammoDefinition(false, 2), "multi_smash_ammo_bolt_2");
    EXPECT_STREQ(GOBMultiWeapon::ammoDefinition(false, -1), "multi_smash_ammo_bolt_0");

    made->launch(1.0f);
    made->drawAmount = 0.5f;
    made->resetCharge();
    EXPECT_EQ(made->drawAmount, 0.0f);
    EXPECT_EQ(made->launchPower, 0.0f);
    EXPECT_EQ(made->fireTimer, 0.0f);
    EXPECT_EQ(made->firingValue, 0.0f);
}

// The flight action pushes across the path toward the wind's direction, times the square root of
// the mass, 5 or (strong wind) 15: the wind's strength does not count, and a wind along the path
// or no wind pushes nothing.
TEST(MultiAmmoFlightAction, PushesAcrossThePathTowardTheWind)
{
    struct Case {
        const char* what;
        Vec3 wind;
        Vec3 velocity;
        f32 mass;
        bool strong;
        Vec3 force;
    };
    const Case cases[] = {
        {"across", {1, 0, 0}, {0, 3, 0}, 4.0f, false, {10, 0, 0}},
        {"a strong wind", {1, 0, 0}, {0, 3, 0}, 4.0f, true, {30, 0, 0}},
        {"the strength does not count", {7, 0, 0}, {0, 3, 0}, 1.0f, false, {5, 0, 0}},
        {"half along the path", {1, 1, 0}, {0, 2, 0}, 1.0f, false, {5 * std::sqrt(0.5f), 0, 0}},
        {"along the path", {0, 2, 0}, {0, 3, 0}, 1.0f, false, {0, 0, 0}},
        {"no wind", {0, 0, 0}, {0, 3, 0}, 1.0f, true, {0, 0, 0}},
        {"at rest, the whole wind", {0, -1, 0}, {0, 0, 0}, 9.0f, false, {0, -15, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Vec3 f = MultiAmmoFlightAction::forceFor(c.wind, c.velocity, c.mass, c.strong);
        EXPECT_NEAR(f.x, c.force.x, 1e-4f);
        EXPECT_NEAR(f.y, c.force.y, 1e-4f);
        EXPECT_NEAR(f.z, c.force.z, 1e-4f);
    }
    EXPECT_EQ(MultiAmmoFlightAction::create(nullptr), nullptr);
}

// A thrown ball drifts with the match's wind and, under the strong wind, three times as fast.
TEST_F(MultiWeaponTest, AThrownBallDriftsWithTheWind)
{
    f32 drift[2] = {};
    for (int strong = 0; strong < 2; ++strong) {
        smash::smashRecord().wind = {3.0f, 0.0f, 0.0f};
        smash::smashRecord().pirateEffect = f32(strong);
        GOBMultiWeapon* made = ready(kPlainSet, 0, kQuatIdentity, {8.0f * f32(strong), 0.0f, 1.0f});
        ASSERT_NE(made, nullptr);
        GOBSmashable* rock = made->loadedAmmunition();
        ASSERT_NE(rock, nullptr);
        made->launch(1.0f);
        frames(int(std::ceil(0.1375f / kStep - 1e-3f)) - 1);
        made->update(kStep);
        ASSERT_EQ(made->loadedAmmunition(), nullptr);
        const f32 before = rock->getFirstBody()->linearVelocity().x;
        EXPECT_NEAR(before, 0.0f, 1e-3f) << "thrown straight ahead";
        physics.tick(10);
        drift[strong] = rock->getFirstBody()->linearVelocity().x - before;
    }
    EXPECT_GT(drift[0], 0.0f);
    EXPECT_NEAR(drift[1], 3.0f * drift[0], 0.1f * drift[0]);
}

} // namespace
