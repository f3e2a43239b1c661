/*
 * Checks a breakable level prop from its creation out of an attribute block through hits, damage,
 * freezing, release of its physics bodies, carrying, pushing and death. Tests build a prop with
 * the fixture's make(), act on it directly or through hand-made hit records, messages and contact
 * events, and then read its public state. What the prop reports to the level goes through replaced
 * hooks into one shared log, which the fixture empties before each test. Time passes either
 * through update() on the prop alone or through frame(), which also steps effects and physics. The
 * fighter fixture adds a script state, a player and an enemy for rules that depend on who strikes
 * or is struck.
 */
#include "world/smashables/GOBSmashable.h"

#include "combat/CharacterContact.h"
#include "combat/Combat.h"
#include "combat/CombatAttackData.h"
#include "combat/CombatHost.h"
#include "combat/CombatWorld.h"
#include "gameobject/GameObjectFactory.h"
#include "gameobject/GameObjectManager.h"
#include "gameobject/ObjectMessage.h"
#include "gameobject/ZUvoLocation.h"
#include "script/ScriptState.h"
#include "tests/script/commands/CommandFighters.h"
#include "tests/world/EffectPhysicsFixture.h"
#include "tools/resbuild/AttributeBlockWriter.h"
#include "world/EffectPhysics.h"
#include "world/pickups/FairyDust.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using effectphysicstest::EffectPhysicsTest;

using Writer = resbuild::AttributeBlockWriter;

// What the prop told the level: the scripts it ran and the props counted, by name.
struct LevelLog {
    std::vector<std::string> scripts;
    // Names and the count arrive through separate hooks, so a test can compare the two and notice
    // if one of them is not called.
    std::vector<std::string> smashedNames;
    int smashed = 0;
};
// The hook lambdas capture nothing and reach the log through this function. The log outlives a
// single test, which is why the fixture's constructor has to empty it.
LevelLog& levelLog()
{
    static LevelLog log;
    return log;
}

// Props on the physics level (a floor at z = 0). "fx/fx_loose" brings two dynamic boxes
// (half extent 0.2) at (-1, 0, 0.2) and (1, 0, 0.2) from the effect's origin, which start fixed;
// "fx/fx_plain" and "fx/fx_spark" bring none (the spark has a control node, so it plays out an
// ending instead of stopping at once).
class SmashableTest : public EffectPhysicsTest {
protected:
    SmashableTest()
    {
        // Saved as a copy before anything is replaced: rows below is a reference to the live
        // table, so each assignment through it changes the hooks at once.
        savedHits = combatHost::hitHooks();
        levelLog() = LevelLog{};
        combatHost::HitHooks& rows = combatHost::hitHooks();
        rows.runLevelScript = [](const char* name) {
            levelLog().scripts.emplace_back(name);
            return true;
        };
        rows.countSmashed = [] { ++levelLog().smashed; };
        rows.onSmashed = [](const char* name) { levelLog().smashedNames.emplace_back(name); };
        // Registers the mote type with its create function, so that the object factory can build
        // motes by type id.
        GameObjectFactory::registerType(OBJFairyDust::kTypeId, OBJFairyDust::create);
        clearMotes();
    }
    // Puts the global hooks back and removes leftover motes, so neither reaches the next test. In
    // the fighter fixture this runs after TearDown has already destroyed the objects.
    ~SmashableTest() override
    {
        combatHost::hitHooks() = savedHits;
        clearMotes();
    }

    // The fairy-dust motes alive, in creation order.
    static std::vector<OBJFairyDust*> motes()
    {
        std::vector<OBJFairyDust*> out;
        // The manager's list holds objects of different types; the cast yields null for everything
        // that is not a mote.
        for (fw::GameObjectBase* object : GameObjectManager::instance().objects())
            if (auto* mote = dynamic_cast<OBJFairyDust*>(object))
                out.push_back(mote);
        return out;
    }
    // Walks the copy returned by motes(), not the manager's own list, so deleting cannot disturb
    // the iteration. The flush at the end carries the deletes out at once, and a count taken
    // afterwards starts from zero.
    static void clearMotes()
    {
        for (OBJFairyDust* mote : motes())
            GameObjectManager::instance().deleteObject(mote);
        GameObjectManager::instance().flushDeletes();
    }

    // A prop placed by a definition node with the properties the function writes, at the place.
    GOBSmashable* make(const std::function<void(Writer&)>& properties, const Vec3& at = {0.0f, 0.0f, 0.0f},
                       const char* nodeName = "crate")
    {
        Writer writer;
        // Passing nullptr gives an empty std::function, and calling that would throw. Such a prop
        // gets an attribute block without properties.
        if (properties)
            properties(writer);
        // The definition keeps a raw pointer into these bytes, so the fixture owns them. Each
        // block and each definition sits in its own heap allocation and keeps its address while
        // the lists grow with further props.
        blocks.push_back(std::make_unique<std::vector<u8>>(writer.build()));
        definitions.push_back(std::make_unique<ObjectDefinitionNode>());
        definitions.back()->attributeBlock = blocks.back()->data();
        definitions.back()->attributeBlockSize = u32(blocks.back()->size());
        fw::GameObjectInitData record;
        record.typeId = GOBSmashable::kTypeId;
        record.position = at;
        record.cell = cell(0);
        record.definition = definitions.back().get();
        record.setName(nodeName);
        GOBSmashable* prop = GOBSmashable::of(GOBSmashable::create(&record));
        // The manager takes the prop over here. Tests hold a plain pointer, which becomes invalid
        // once the prop is deleted; a test that lets this happen needs a weak reference.
        GameObjectManager::instance().adopt(prop);
        return prop;
    }
    // One frame of the objects and effects, then the physics for the same time; the ended effects
    // are deleted afterwards, as the game's world does.
    void frame()
    {
        step();
        physics.tick(2);
        // Ended effects are collected first, because erasing from scene.instances inside the loop
        // over it would invalidate the loop's iterators.
        std::vector<NodeGraphInstance*> dead;
        for (NodeGraphInstance* instance : scene.instances)
            if (instance->isDead())
                dead.push_back(instance);
        for (NodeGraphInstance* instance : dead) {
            // Taken off the scene's list before the delete, so the list holds no dangling pointer.
            scene.instances.erase(std::find(scene.instances.begin(), scene.instances.end(), instance));
            delete instance;
        }
    }
    // A hit with a fresh id, travelling along +x, without attacker or attack data. Without attack
    // data the prop loses 1 point whatever the record's damage says; a test that wants another
    // amount must set both attack and damage.
    static HitRecord bareHit()
    {
        HitRecord hit;
        hit.hitId = nextHitId();
        hit.hitDirection[0] = 1.0f;
        return hit;
    }
    static bool inSmashables(fw::GameObjectBase* object)
    {
        GameObjectManager::ObjectList members;
        GameObjectManager::instance().copyGroup(GOBSmashable::kGroupSmashables, members);
        return std::find(members.begin(), members.end(), object) != members.end();
    }
    static f32 speedSq(const phys::Vec3& v) { return v.x * v.x + v.y * v.y + v.z * v.z; }

    combatHost::HitHooks savedHits;
    // Backing storage for the attribute data and definitions that the props' records point to,
    // kept for the whole test.
    std::vector<std::unique_ptr<std::vector<u8>>> blocks;
    std::vector<std::unique_ptr<ObjectDefinitionNode>> definitions;
};

// ---- properties and life ----

TEST_F(SmashableTest, ARecordWithoutPlacementLeavesThePropUninitialised)
{
    // Only the type id is set: there is no definition node. Creation still returns an object, but
    // it has no main effect and is not in the smashables group.
    fw::GameObjectInitData record;
    record.typeId = GOBSmashable::kTypeId;
    GOBSmashable* prop = GOBSmashable::of(GOBSmashable::create(&record));
    GameObjectManager::instance().adopt(prop);
    EXPECT_FALSE(prop->initialised);
    EXPECT_TRUE(prop->mainEffect.isNull());
    EXPECT_FALSE(inSmashables(prop));
    ObjectMessage death(GOBSmashable::kMessageDeathRequest);
    EXPECT_TRUE(prop->handleMessage(death)) << "an uninitialised prop still dies";
    EXPECT_TRUE(prop->isDead());

    // The counterpart with a definition. The keyword is written in capitals here and still selects
    // the never-frozen mode.
    GOBSmashable* placed = make([](Writer& w) { w.addText("frozenInPlace", "NEVER"); });
    EXPECT_TRUE(placed->initialised);
    EXPECT_EQ(placed->frozenMode, GOBSmashable::FROZEN_NEVER);
    EXPECT_FALSE(placed->frozen);
    EXPECT_TRUE(placed->indestructible) << "no \"hitPoints\"";
    EXPECT_TRUE(inSmashables(placed));
    EXPECT_EQ(GOBSmashable::of(placed), placed);
    EXPECT_EQ(GOBSmashable::of(nullptr), nullptr);
}

TEST_F(SmashableTest, ALongNameIsCutToFortySevenCharacters)
{
    // The name goes through the init record before it reaches the prop, so this fixes the end
    // result, not which of the two does the cutting.
    const std::string longName(60, 'n');
    GOBSmashable* prop = make(nullptr, {}, longName.c_str());
    EXPECT_EQ(std::string(prop->name.c_str()), longName.substr(0, 47));
}

TEST_F(SmashableTest, FrozenModeKeywordsIgnoreCaseAndUnknownTextFreezes)
{
    // Three known keywords in varying case, then a text that is no keyword, which ends up as the
    // always-frozen mode.
    const struct {
        const char* text;
        s32 mode;
    } cases[] = {{"tillhit", GOBSmashable::FROZEN_TILL_HIT},
                 {"TillDeath", GOBSmashable::FROZEN_TILL_DEATH},
                 {"tillDeath_NoDie", GOBSmashable::FROZEN_TILL_DEATH_NO_DIE},
                 {"sometimes", GOBSmashable::FROZEN_ALWAYS}};
    for (const auto& c : cases) {
        GOBSmashable* prop = make([&](Writer& w) {
            w.addText("frozenInPlace", c.text);
            w.addFloat("hitPoints", 5.0f);
        });
        EXPECT_EQ(prop->frozenMode, c.mode) << c.text;
        EXPECT_TRUE(prop->frozen) << c.text;
        // Each prop has 5 hit points, so a missing value is not the reason here: the no-die mode
        // alone makes its prop indestructible.
        EXPECT_EQ(bool(prop->indestructible), c.mode == GOBSmashable::FROZEN_TILL_DEATH_NO_DIE) << c.text;
    }
}

TEST_F(SmashableTest, TimeTillDeathKillsInTheFrameTheTimeRunsOut)
{
    // Without hit points the prop is indestructible, yet the countdown still kills it. Steps of
    // 0.125 are exact in binary: three give 0.375, and the fourth gives 0.5 without rounding
    // error, so the frame of death is certain.
    GOBSmashable* prop = make([](Writer& w) { w.addFloat("timeTillDeath", 0.5f); });
    ASSERT_TRUE(prop->indestructible);
    for (int i = 0; i < 3; ++i)
        prop->update(0.125f);
    EXPECT_FALSE(prop->isDead());
    prop->update(0.125f);
    EXPECT_TRUE(prop->isDead()) << "the fourth frame reaches 0.5 s";
    EXPECT_EQ(levelLog().smashed, 1);
    prop->update(0.125f);
    EXPECT_EQ(levelLog().smashed, 1) << "a dead prop's countdown no longer runs";
}

TEST_F(SmashableTest, ADeathRequestTwiceCountsTwiceButRunsTheScriptOnce)
{
    GOBSmashable* prop = make([](Writer& w) {
        w.addFloat("hitPoints", 3.0f);
        w.addText("onDeath", "crateBroken");
        w.addText("fxDeath", "fx/fx_spark");
        w.addText("effectName", "fx/fx_plain");
    });
    // The weak reference lets the test watch for the deletion without touching the prop's memory
    // after it is gone.
    const WeakObjectRef<fw::GameObjectBase> alive(prop);
    ObjectMessage death(GOBSmashable::kMessageDeathRequest);
    EXPECT_TRUE(prop->handleMessage(death));
    // The second request is handled like the first and is counted and named again; the death
    // script alone is held to one run.
    EXPECT_TRUE(prop->handleMessage(death));
    EXPECT_EQ(levelLog().scripts, std::vector<std::string>{"crateBroken"});
    EXPECT_EQ(levelLog().smashed, 2);
    EXPECT_EQ(levelLog().smashedNames, (std::vector<std::string>{"crate", "crate"}));
    // The death effect (a spark with a control node) plays out its ending: the prop waits for it.
    frame();
    frame();
    EXPECT_NE(alive.target(), nullptr);
    // Ends the spark by hand, which removes the last thing the prop waits for.
    prop->deathEffect.getInstance()->requestUnload(true);
    // The bound of ten frames turns a prop that never goes away into a failed check instead of an
    // endless loop.
    for (int i = 0; i < 10 && alive.target(); ++i) {
        frame();
        GameObjectManager::instance().flushDeletes();
    }
    EXPECT_EQ(alive.target(), nullptr) << "deleted once every effect has ended";
}

TEST_F(SmashableTest, FairyDustIsTruncatedAndCappedAtTen)
{
    // A fraction is cut off (3.9 gives 3) and large values stop at 10. A negative value also gives
    // the full ten, while NaN and a missing property give none.
    const struct {
        bool present;
        f32 value;
        size_t pieces;
    } cases[] = {{true, 3.9f, 3},  {true, 25.0f, 10},        {true, -1.0f, 10},
                 {false, 0.0f, 0}, {true, std::nanf(""), 0}, {true, 1e30f, 10}};
    for (const auto& c : cases) {
        // Motes spilt by the previous case would otherwise be counted again.
        clearMotes();
        GOBSmashable* prop = make(
            [&](Writer& w) {
                if (c.present)
                    w.addFloat("fairyDust", c.value);
            },
            {2.0f, 1.0f, 0.0f});
        // kill() spills the dust itself: the motes are counted without a frame in between.
        prop->kill();
        const std::vector<OBJFairyDust*> spilt = motes();
        ASSERT_EQ(spilt.size(), c.pieces) << c.value;
        for (const OBJFairyDust* mote : spilt) {
            Vec3 at;
            mote->getPosition(at);
            EXPECT_FLOAT_EQ(at.z, 1.0f) << "raised by 1 on the up axis";
            EXPECT_FLOAT_EQ(mote->amount, 1.0f);
        }
    }
}

TEST_F(SmashableTest, DetachOnDeathMakesTheLevelRecordForgetTheProp)
{
    GOBSmashable* prop = make([](Writer& w) { w.addFloat("hitPoints", 1.0f); });
    GameObjTempl record;
    // The links between record and prop are set by hand in both directions, as kill() needs
    // levelRecord to find the record whose spawned reference it must clear. No frame or flush
    // follows, so the link goes with the death and not with a later deletion.
    record.spawned.set(prop);
    prop->levelRecord.set(&record);
    prop->kill();
    EXPECT_EQ(record.getSpawned_GameObject(), nullptr);
}

// ---- hits and damage ----

struct GateCase {
    // Null means that the property is not written at all, which leaves the prop open to an
    // ordinary hit.
    const char* allowDamageBy;
    // Copied into the hit's ranged field; thrownProp goes into rangedKind and separates a thrown
    // prop (1) from a thrown character (0).
    u8 thrown;
    u8 thrownProp;
    int hitType; // -1: none
    bool taken;
};

// The throw rules look at ranged and rangedKind: throwAll takes both kinds, throwChr refuses a
// thrown prop and throwSmashable refuses a thrown character. The attack rules look at the hit type
// bit: manaAttack takes 36 but not 11, while strongAttack takes both and refuses 12.
const GateCase kGateCases[] = {
    {nullptr, 0, 0, -1, true},          {"throwAll", 0, 0, -1, false},    {"throwAll", 1, 0, -1, true},
    {"throwChr", 1, 0, -1, true},       {"throwChr", 1, 1, -1, false},    {"throwSmashable", 1, 0, -1, false},
    {"throwSmashable", 1, 1, -1, true}, {"manaAttack", 0, 0, 11, false},  {"manaAttack", 0, 0, 36, true},
    {"strongAttack", 0, 0, 11, true},   {"strongAttack", 0, 0, 36, true}, {"STRONGATTACK", 0, 0, 12, false},
    {"trollPower", 0, 0, -1, false}, // no player
};

// Joins the prop fixture with a table row, so one test body has both make() and GetParam().
class SmashableGate : public SmashableTest, public testing::WithParamInterface<GateCase> {};

TEST_P(SmashableGate, AllowDamageByGatesTheHit)
{
    const GateCase& c = GetParam();
    GOBSmashable* prop = make([&](Writer& w) {
        w.addFloat("hitPoints", 5.0f);
        if (c.allowDamageBy)
            w.addText("allowDamageBy", c.allowDamageBy);
    });
    CombatAttackData attack;
    // The 1 is widened before the shift because type 36 lies beyond a 32-bit int, where the shift
    // would be undefined.
    if (c.hitType >= 0)
        attack.hittype = u64(1) << c.hitType;
    HitRecord hit = bareHit();
    hit.attack = c.hitType >= 0 ? &attack : nullptr;
    hit.damage = 2; // the record's own damage: the hit has no attacker
    hit.ranged = c.thrown;
    hit.rangedKind = c.thrownProp;
    EXPECT_EQ(prop->onHit(&hit), c.taken);
    // A taken hit with attack data costs the record's 2 points (5 - 2 = 3), one without costs 1 (5
    // - 1 = 4), and a refused hit leaves 5.
    EXPECT_FLOAT_EQ(prop->hitPoints, c.taken ? (c.hitType >= 0 ? 3.0f : 4.0f) : 5.0f);
}

INSTANTIATE_TEST_SUITE_P(Table, SmashableGate, testing::ValuesIn(kGateCases));

// The same record with the same id is delivered three times, so the refusal in the middle depends
// on elapsed time and not on the id. A refused hit costs no points and does not run the onHit
// script.
TEST_F(SmashableTest, OneHitPerFifteenHundredthsOfASecond)
{
    GOBSmashable* prop = make([](Writer& w) {
        w.addFloat("hitPoints", 10.0f);
        w.addText("onHit", "crateHit");
    });
    HitRecord hit = bareHit();
    ASSERT_TRUE(prop->onHit(&hit));
    prop->update(0.1f);
    EXPECT_FALSE(prop->onHit(&hit)) << "0.1 s later";
    EXPECT_FLOAT_EQ(prop->hitPoints, 9.0f);
    EXPECT_EQ(levelLog().scripts.size(), 1u);
    // 0.1 and 0.05 add up to the limit itself, and a hit exactly at the limit is already accepted.
    prop->update(0.05f);
    EXPECT_TRUE(prop->onHit(&hit)) << "0.15 s after the first";
    EXPECT_FLOAT_EQ(prop->hitPoints, 8.0f);
    EXPECT_EQ(levelLog().scripts.size(), 2u);
}

TEST_F(SmashableTest, ADamageZeroHitIsTakenAndChangesNothing)
{
    GOBSmashable* prop = make([](Writer& w) {
        w.addFloat("hitPoints", 4.0f);
        w.addText("onHit", "crateHit");
    });
    CombatAttackData attack;
    HitRecord hit = bareHit();
    // Attack data is needed for the zero to count: a hit without it would cost 1 point.
    hit.attack = &attack;
    hit.damage = 0;
    EXPECT_TRUE(prop->onHit(&hit));
    EXPECT_FLOAT_EQ(prop->hitPoints, 4.0f);
    // The timer stays untouched, so a hit without damage does not start the 0.15 s pause and
    // cannot shield the prop from a real hit right after it.
    EXPECT_EQ(prop->timeSinceHit, GOBSmashable::kNoHitYet);
    EXPECT_TRUE(levelLog().scripts.empty());
}

TEST_F(SmashableTest, AnIndestructiblePropTakesHitsButNeverDies)
{
    GOBSmashable* prop = make(nullptr);
    HitRecord hit = bareHit();
    EXPECT_TRUE(prop->onHit(&hit));
    prop->target.deliverHit(hit);
    // The points go down as on any other prop and pass zero; it is the indestructible flag that
    // prevents death, not a protected count.
    EXPECT_LT(prop->hitPoints, 0.0f);
    EXPECT_FALSE(prop->isDead());
    EXPECT_EQ(levelLog().smashed, 0);
}

struct ReleaseCase {
    const char* mode;
    f32 hitPoints;
    f32 damage;
    int hitsToRelease; // 0: never
    bool diesAtRelease;
};

// With 10 points and 4 damage the points run 6, 2, -2, so the third hit is the deadly one.
// "tillHit" frees on the first hit, which with 2 points is also the deadly one. The no-die mode
// frees at the same third hit but lives on. "always" stays fixed although the prop dies.
const ReleaseCase kReleaseCases[] = {
    {"tillHit", 10.0f, 4.0f, 1, false},  {"tillHit", 2.0f, 4.0f, 1, true},
    {"tillDeath", 10.0f, 4.0f, 3, true}, {"tillDeath_NoDie", 10.0f, 4.0f, 3, false},
    {"always", 10.0f, 4.0f, 0, true},
};

class SmashableRelease : public SmashableTest, public testing::WithParamInterface<ReleaseCase> {};

TEST_P(SmashableRelease, FrozenModesFreeTheBodiesOnTheirHit)
{
    const ReleaseCase& c = GetParam();
    GOBSmashable* prop = make([&](Writer& w) {
        w.addText("frozenInPlace", c.mode);
        w.addFloat("hitPoints", c.hitPoints);
        w.addText("effectName", "fx/fx_loose");
    });
    ASSERT_NE(prop->getFirstBody(), nullptr);
    ASSERT_EQ(prop->getFirstBody()->motionType(), phys::MOTION_FIXED);
    CombatAttackData attack;
    // A mode that never releases still gets three hits, enough to bring 10 points below zero;
    // diesAtRelease then tells whether the prop is dead after them.
    const int hits = c.hitsToRelease ? c.hitsToRelease : 3;
    for (int i = 1; i <= hits; ++i) {
        HitRecord hit = bareHit();
        hit.attack = &attack;
        hit.damage = s32(c.damage);
        prop->target.deliverHit(hit);
        // 0.2 s is longer than the 0.15 s pause between accepted hits, so the next delivery
        // counts.
        prop->update(0.2f);
        const bool released = c.hitsToRelease && i >= c.hitsToRelease;
        EXPECT_EQ(bool(prop->frozen), !released) << c.mode << " hit " << i;
        // The flag and the body must agree after each hit: a cleared flag with a body still fixed
        // would leave the prop hanging in place.
        EXPECT_EQ(prop->getFirstBody()->motionType() == phys::MOTION_FIXED, !released)
            << c.mode << " hit " << i;
    }
    EXPECT_EQ(prop->isDead(), c.diesAtRelease) << c.mode;
}

INSTANTIATE_TEST_SUITE_P(Table, SmashableRelease, testing::ValuesIn(kReleaseCases));

TEST_F(SmashableTest, TheKickPushesTheBodiesUnlessAlwaysFrozen)
{
    GOBSmashable* prop = make([](Writer& w) {
        w.addText("frozenInPlace", "never");
        w.addFloat("hitPoints", 10.0f);
        w.addText("effectName", "fx/fx_loose");
    });
    ASSERT_NE(prop->getFirstBody(), nullptr);
    HitRecord hit = bareHit();
    ASSERT_TRUE(prop->onHit(&hit));
    // Read straight after the hit without a physics step, so the kick has to act on the body's
    // velocity at once.
    const phys::Vec3 v = prop->getFirstBody()->linearVelocity();
    EXPECT_GT(v.x, 0.0f) << "along the hit direction";
    EXPECT_GT(v.z, 0.0f) << "and up";
}

// ---- bodies and placement ----

TEST_F(SmashableTest, APropWithoutAnEffectKeepsZeroOffsetsAndItsOwnPlacement)
{
    // No effect of this name can be loaded, so the prop has neither effect nor bodies. Calls that
    // need a body must then leave its state alone.
    GOBSmashable* prop = make([](Writer& w) { w.addText("effectName", "fx/none_such"); }, {3.0f, 1.0f, 0.0f});
    EXPECT_TRUE(prop->mainEffect.isNull());
    EXPECT_EQ(prop->effectOffset.x, 0.0f);
    EXPECT_EQ(prop->bodyOffset.x, 0.0f);
    EXPECT_TRUE(prop->isAtRest());
    EXPECT_EQ(prop->getFirstBody(), nullptr);
    EXPECT_FLOAT_EQ(prop->getMatrix().row(3).x, 3.0f);
    // With nothing to pin, the key 7 is not stored either; otherwise the prop would count as
    // pinned under a key.
    prop->setBodyActive(true, 7);
    EXPECT_FALSE(prop->pinned);
    EXPECT_EQ(prop->pinKey, 0);
    prop->applyImpulse({1.0f, 0.0f, 0.0f});
    EXPECT_TRUE(prop->frozen);
    // A scale of zero is raised to the minimum instead of being stored.
    prop->setScale(0.0f);
    EXPECT_FLOAT_EQ(prop->getScale(), GOBSmashable::kMinScale);
}

TEST_F(SmashableTest, OnlyTheFirstImpulseZeroesTheVelocities)
{
    GOBSmashable* prop = make([](Writer& w) {
        w.addBool("throwable", true);
        w.addText("effectName", "fx/fx_loose");
    });
    phys::RigidBody* body = prop->getFirstBody();
    ASSERT_NE(body, nullptr);
    ASSERT_TRUE(prop->frozen);
    // An impulse equal to the mass changes the velocity by exactly 1, which makes the expected
    // values independent of the box's real mass. This first one also unfreezes the prop and
    // registers its contact listener.
    prop->applyImpulse({body->dynamicMass(), 0.0f, 0.0f});
    EXPECT_FALSE(prop->frozen);
    EXPECT_TRUE(prop->listenerRegistered);
    EXPECT_NEAR(body->linearVelocity().x, 1.0f, 1e-4f);
    // The whole squared speed is 1, so nothing is left on the other axes.
    EXPECT_NEAR(speedSq(body->linearVelocity()), 1.0f, 1e-4f);
    EXPECT_EQ(speedSq(body->angularVelocity()), 0.0f);
    // Gives the body a sideways speed that a second reset would wipe out. The next impulse must
    // add 1 along x and leave y at 3.
    body->setLinearVelocity({0.0f, 3.0f, 0.0f});
    prop->applyImpulse({body->dynamicMass(), 0.0f, 0.0f});
    EXPECT_NEAR(body->linearVelocity().y, 3.0f, 1e-4f) << "the second impulse keeps the velocity";
    EXPECT_NEAR(body->linearVelocity().x, 1.0f, 1e-4f);
    prop->unregisterContactListener();
    EXPECT_FALSE(prop->listenerRegistered);
}

TEST_F(SmashableTest, AFreePropFollowsItsFirstBody)
{
    GOBSmashable* prop = make(
        [](Writer& w) {
            w.addText("frozenInPlace", "never");
            w.addText("effectName", "fx/fx_loose");
        },
        {0.0f, 0.0f, 2.0f});
    ASSERT_NE(prop->getFirstBody(), nullptr);
    // The first box sits at (-1, 0, 2.2): the prop's origin is (1, 0, -0.2) from it.
    EXPECT_NEAR(prop->bodyOffset.x, 1.0f, 1e-4f);
    EXPECT_NEAR(prop->bodyOffset.z, -0.2f, 1e-4f);
    // Enough frames for the box to drop 2 units and settle. It rests with its centre at 0.2, and
    // the offset of -0.2 brings the prop's origin to 0. The tolerance leaves room for contact
    // settling.
    for (int i = 0; i < 60; ++i)
        frame();
    Vec3 at;
    prop->getPosition(at);
    EXPECT_NEAR(at.z, 0.0f, 0.05f) << "fell to the floor with its box";
}

TEST_F(SmashableTest, OnlyTheFirstBodyMovesWithThePlacement)
{
    GOBSmashable* prop = make([](Writer& w) { w.addText("effectName", "fx/fx_loose"); });
    PhysicsSystemEntry* entry = prop->physicsSystem();
    ASSERT_NE(entry, nullptr);
    // The effect's other box, at x = 1. Its position is noted before the move, because
    // setPlacement() must carry the first body to y = 2 and leave this one behind.
    phys::RigidBody* second = entry->system->rigidBodies()[1];
    const f32 secondX = second->position().x;
    prop->setPlacement({0.0f, 2.0f, 0.0f}, kQuatIdentity, nullptr, false, true);
    EXPECT_NEAR(prop->getFirstBody()->position().y, 2.0f, 1e-4f);
    EXPECT_NEAR(second->position().y, 0.0f, 1e-4f);
    EXPECT_NEAR(second->position().x, secondX, 1e-4f);
}

TEST_F(SmashableTest, UnpinningReleasesThePropsOfTheKeyAndTellsTheMode)
{
    // Static because the hook lambda captures nothing; it is therefore cleared by hand in case the
    // test runs more than once in a process.
    static std::vector<s32> disturbed;
    disturbed.clear();
    GOBSmashable::pinKeyDisturbed = [](s32 key) { disturbed.push_back(key); };
    auto loose = [](Writer& w) {
        w.addText("frozenInPlace", "never");
        w.addText("effectName", "fx/fx_loose");
    };
    // The props stand 5 apart, which keeps their boxes from touching. Two share key 3, one has key
    // 4.
    GOBSmashable* a = make(loose, {0.0f, 0.0f, 0.0f});
    GOBSmashable* b = make(loose, {0.0f, 5.0f, 0.0f});
    GOBSmashable* other = make(loose, {0.0f, -5.0f, 0.0f});
    a->setBodyActive(true, 3);
    b->setBodyActive(true, 3);
    other->setBodyActive(true, 4);
    GOBSmashable* unpinned = make(loose, {5.0f, 0.0f, 0.0f});
    // The hook is told the key even when the given prop is not pinned, but the release itself
    // depends on that prop being pinned.
    GOBSmashable::unpinByKey(unpinned, 3);
    EXPECT_EQ(disturbed, std::vector<s32>{3});
    EXPECT_TRUE(a->pinned) << "the given prop is not pinned: nothing is released";
    // Now the given prop is pinned, so each prop with key 3 is released, including b, which was
    // not passed in. Key 4 is untouched.
    GOBSmashable::unpinByKey(a, 3);
    EXPECT_FALSE(a->pinned);
    EXPECT_FALSE(b->pinned);
    EXPECT_TRUE(other->pinned);
    EXPECT_EQ(b->getFirstBody()->motionType(), phys::MOTION_DYNAMIC);
    // The hook is a static of the class and would otherwise stay set for later tests.
    GOBSmashable::pinKeyDisturbed = nullptr;
}

TEST_F(SmashableTest, TheDeathEffectStandsUprightWithTheHeading)
{
    GOBSmashable* prop = make([](Writer& w) { w.addFloat("hitPoints", 1.0f); });
    // Lying on its side: the first axis points straight up, so the heading is (1, 0, 0).
    const Quat onSide = {0.0f, -0.7071068f, 0.0f, 0.7071068f};
    prop->setPlacement({1.0f, 2.0f, 0.0f}, onSide, nullptr, false, false);
    prop->playDeathEffect("fx/fx_plain");
    NodeGraphInstance* instance = prop->deathEffect.getInstance();
    ASSERT_NE(instance, nullptr);
    // Rows 0 to 2 are the axes and row 3 is the position. The effect takes over the place (1, 2)
    // but not the tilt: its third axis points up again.
    const Matrix44& m = instance->getMatrix();
    EXPECT_NEAR(m.row(0).x, 1.0f, 1e-4f);
    EXPECT_NEAR(m.row(2).z, 1.0f, 1e-4f);
    EXPECT_NEAR(m.row(3).x, 1.0f, 1e-4f);
    EXPECT_NEAR(m.row(3).y, 2.0f, 1e-4f);
}

TEST_F(SmashableTest, AThirdDebrisRequestWhileTwoPlayIsDropped)
{
    GOBSmashable* prop = make([](Writer& w) { w.addText("fxDebris", "fx/fx_spark"); });
    // No frame runs between the requests, so the first two effects are still playing when the
    // third arrives. A prop without a debris effect refuses from the start.
    EXPECT_TRUE(prop->playDebrisEffect());
    EXPECT_TRUE(prop->playDebrisEffect());
    EXPECT_FALSE(prop->playDebrisEffect());
    GOBSmashable* bare = make(nullptr);
    EXPECT_FALSE(bare->playDebrisEffect());
}

TEST_F(SmashableTest, TheCombatCodeCarriesAndDropsAProp)
{
    // These hooks are a different table from the one the fixture saves, so the test must restore
    // them itself.
    const combatWorld::Hooks saved = combatWorld::hooks();
    GOBSmashable::installCombatHooks();
    GOBSmashable* prop = make([](Writer& w) {
        w.addText("onDeath", "pickedUp");
        w.addBool("throwAutoTarget", true);
        w.addText("effectName", "fx/fx_loose");
    });
    EXPECT_TRUE(combatWorld::isCarriableProp(prop));
    EXPECT_TRUE(combatWorld::isThrowTarget(prop));
    combatWorld::runPropOnDeathScript(prop);
    // Picking up a prop can run its script only once, as with a repeated death request.
    combatWorld::runPropOnDeathScript(prop);
    EXPECT_EQ(levelLog().scripts, std::vector<std::string>{"pickedUp"});
    // Takes the bodies out of the physics world, as for a carried prop. Dropping must undo that
    // and also unfreeze the prop, or it would hang in the air where it was let go.
    combatWorld::setObjectPhysicsInWorld(prop, false, true);
    EXPECT_EQ(prop->physicsSystem()->world, nullptr);
    combatWorld::dropProp(prop);
    EXPECT_EQ(prop->physicsSystem()->world, physics.world->kitWorld());
    EXPECT_FALSE(prop->frozen);
    EXPECT_EQ(prop->getFirstBody()->motionType(), phys::MOTION_DYNAMIC);
    f32 mass = 0.0f;
    EXPECT_TRUE(combatWorld::propFirstBodyMass(prop, mass));
    combatWorld::hooks() = saved;
}

TEST_F(SmashableTest, TheEffectMoverMovesAFrozenPropsBodiesKeyframed)
{
    GOBSmashable* prop = make([](Writer& w) { w.addText("effectName", "fx/fx_loose"); });
    EffectAnimationMessage move;
    move.time = 1.0f;
    // The prop starts at the origin, so the vector given here is also the place where it must end.
    // Being moved does not count as a release: the prop stays frozen.
    move.vector = {0.0f, 3.0f, 0.0f};
    ASSERT_TRUE(prop->handleMessage(move));
    EXPECT_NE(prop->firstById(GOBSmashable::kBehaviorEffectMove), nullptr);
    for (int i = 0; i < 40; ++i)
        frame();
    Vec3 at;
    prop->getPosition(at);
    EXPECT_NEAR(at.y, 3.0f, 1e-3f);
    EXPECT_TRUE(prop->frozen);
}

TEST_F(SmashableTest, TheScriptedShakeEndsWhereItStarted)
{
    GOBSmashable* prop = make(nullptr, {1.0f, 2.0f, 0.0f});
    // 0.25 s of shaking, taken in two exact halves, so the second update brings the remaining time
    // to exactly zero.
    prop->startShake(0.25f, 5.0f);
    prop->update(0.125f);
    Vec3 at;
    prop->getPosition(at);
    EXPECT_GT(vec3LengthSq(at - Vec3{1.0f, 2.0f, 0.0f}), 0.0f) << "shaking";
    // The bound comes to 0.075 plus a small slack for rounding.
    EXPECT_LE(std::fabs(at.z), 0.5f * 5.0f * 0.1f * 0.3f + 1e-5f);
    prop->update(0.125f);
    prop->getPosition(at);
    EXPECT_EQ(prop->shakeRemaining, 0.0f);
    // The last update must restore the starting place; a leftover offset would let repeated shakes
    // carry the prop away.
    EXPECT_NEAR(at.x, 1.0f, 1e-6f);
    EXPECT_NEAR(at.y, 2.0f, 1e-6f);
    EXPECT_NEAR(at.z, 0.0f, 1e-6f);
}

TEST_F(SmashableTest, HardContactsBetweenPropsHitBoth)
{
    auto loose = [](Writer& w) {
        w.addText("frozenInPlace", "never");
        w.addFloat("hitPoints", 5.0f);
        w.addBool("throwable", true);
        w.addText("effectName", "fx/fx_loose");
    };
    GOBSmashable* a = make(loose, {0.0f, 0.0f, 0.0f});
    GOBSmashable* b = make(loose, {0.0f, 4.0f, 0.0f});
    // The event is built by hand and given straight to the listener, so the speeds are exactly
    // those set below and no collision has to be simulated.
    phys::ContactPointEvent event{a->getFirstBody(), b->getFirstBody(), {}};
    event.point.separatingNormal = {0.0f, 1.0f, 0.0f, 0.0f};
    a->getFirstBody()->setLinearVelocity({0.0f, 4.0f, 0.0f});
    b->getFirstBody()->setLinearVelocity({0.0f, -2.0f, 0.0f});
    a->contactListener.contactPointAdded(event); // 6 apart: below the 7.5 two props need
    EXPECT_FLOAT_EQ(a->hitPoints, 5.0f);
    // The event holds the bodies themselves, so the new speed is seen without rebuilding it. The
    // closing speed is now 6 + 2 = 8, above 7.5, and one call on a's listener costs both props 1
    // point.
    a->getFirstBody()->setLinearVelocity({0.0f, 6.0f, 0.0f});
    a->contactListener.contactPointAdded(event);
    EXPECT_FLOAT_EQ(a->hitPoints, 4.0f);
    EXPECT_FLOAT_EQ(b->hitPoints, 4.0f);
}

TEST_F(SmashableTest, AOneHitPointPropThrownAtSomethingElseDiesShortlyAfter)
{
    GOBSmashable* prop = make([](Writer& w) {
        w.addText("frozenInPlace", "never");
        w.addFloat("hitPoints", 1.0f);
        w.addText("effectName", "fx/fx_loose");
    });
    EffectHandle other;
    // Supplies a body that belongs to an effect and not to a smashable prop.
    NodeGraphInstance* instance = play("fx/fx_props", other, {0.0f, 6.0f, 0.0f});
    ASSERT_NE(instance, nullptr);
    phys::ContactPointEvent event{prop->getFirstBody(), &body(instance, 0), {}};
    event.point.separatingNormal = {1.0f, 0.0f, 0.0f, 0.0f};
    prop->contactListener.contactPointAdded(event); // at rest: only its one hit point lets it through
    // The contact starts a countdown of 1.5 s instead of taking the last point, so death comes
    // later through the timer.
    EXPECT_FLOAT_EQ(prop->timeTillDeath, 1.5f);
    EXPECT_FLOAT_EQ(prop->hitPoints, 1.0f);
}

// ---- the player, an enemy and the prop ----

using commandfighters::CommandFighters;

class SmashableFighterTest : public SmashableTest {
protected:
    // The script state comes first because the fighters are declared in it, and the characters are
    // created after that declaration.
    void SetUp() override
    {
        createScriptState();
        fighters.declare(g_luaState);
        player = CommandFighters::player("walker", {0.0f, 0.0f, 0.0f});
        enemy = CommandFighters::character("walker", {4.0f, 0.0f, 0.0f});
        ASSERT_NE(player, nullptr);
        ASSERT_NE(enemy, nullptr);
    }
    // Undoes SetUp in reverse: the objects go while the script state still exists, then the
    // declarations, then the state itself.
    void TearDown() override
    {
        GameObjectManager::instance().destroyAll();
        fighters.forget();
        closeScriptState();
    }
    // A bare hit with a striker; Combat is passed on as its AttackerObject base, the type a hit
    // record refers to.
    HitRecord swingOf(Combat* striker)
    {
        HitRecord hit = bareHit();
        hit.attacker = static_cast<AttackerObject*>(striker);
        return hit;
    }

    CommandFighters fighters;
    Combat* player = nullptr;
    Combat* enemy = nullptr;
};

TEST_F(SmashableFighterTest, AnEnemySwingNeverDamagesAProp)
{
    for (const char* rule : {"", "throwAll", "manaAttack", "trollPower"}) {
        GOBSmashable* prop = make([&](Writer& w) {
            w.addFloat("hitPoints", 5.0f);
            w.addText("allowDamageBy", rule);
        });
        HitRecord hit = swingOf(enemy);
        // Marked as ranged, so that "throwAll" would accept the hit on its own. The refusal must
        // therefore come from who the attacker is.
        hit.ranged = 1;
        EXPECT_FALSE(prop->onHit(&hit)) << rule;
        EXPECT_FLOAT_EQ(prop->hitPoints, 5.0f) << rule;
        EXPECT_EQ(combatTargetOf(enemy->AttackerObject::lastStruck.target()), &prop->target)
            << "the striker still records the prop";
    }
    // The counter-check: a prop without a rule does take a swing from the player.
    GOBSmashable* prop = make([](Writer& w) { w.addFloat("hitPoints", 5.0f); });
    HitRecord hit = swingOf(player);
    EXPECT_TRUE(prop->onHit(&hit));
}

TEST_F(SmashableFighterTest, TrollPowerPropsNeedThePlayersPowerLevel)
{
    GOBSmashable* prop = make([](Writer& w) {
        w.addFloat("hitPoints", 5.0f);
        w.addText("allowDamageBy", "trollPower");
    });
    HitRecord hit = swingOf(player);
    EXPECT_FALSE(prop->onHit(&hit));
    player->AttackerObject::attackLevel = 1;
    // The same record is accepted without time passing, so the refused hit before it did not start
    // the 0.15 s pause.
    EXPECT_TRUE(prop->onHit(&hit));
}

TEST_F(SmashableFighterTest, AMovingPropHitsTheCharacterItRunsInto)
{
    GOBSmashable* prop = make(
        [](Writer& w) {
            w.addText("frozenInPlace", "never");
            w.addBool("throwable", true);
            w.addFloat("hitPoints", 10.0f);
            w.addText("effectName", "fx/fx_loose");
        },
        {3.0f, 0.0f, 0.0f});
    ASSERT_NE(prop->getFirstBody(), nullptr);
    CharacterContact contact;
    contact.position = {3.5f, 0.0f, 0.5f};
    contact.normal = {4.0f, 0.0f, 0.0f}; // direction times speed
    // At rest, the prop deals nothing, however fast the character ran into it.
    prop->onCharacterContact(enemy->gameObject(), &contact, nullptr);
    EXPECT_EQ(prop->timeSinceContactHit, GOBSmashable::kNoHitYet);
    // Moving at 4 (above 0.7 x 5 for a character that is not the player), it strikes.
    prop->getFirstBody()->setLinearVelocity({4.0f, 0.0f, 0.0f});
    prop->onCharacterContact(enemy->gameObject(), &contact, nullptr);
    EXPECT_EQ(prop->timeSinceContactHit, 0.0f);
    // The prop strikes under its own attacker object, and the hit is marked as ranged like one
    // from a thrown thing.
    EXPECT_EQ(enemy->CombatTarget::current.attacker, &prop->attacker);
    EXPECT_TRUE(enemy->CombatTarget::current.ranged);
    EXPECT_FLOAT_EQ(prop->target.current.hitDirection[0], -1.0f) << "the prop takes its share";
    // A throwable prop never strikes the player.
    const u32 before = player->CombatTarget::current.hitId;
    // Clears the pause left by the strike on the enemy; otherwise that pause could be what keeps
    // the player unhurt.
    prop->timeSinceContactHit = GOBSmashable::kNoHitYet;
    prop->onCharacterContact(player->gameObject(), &contact, nullptr);
    // Each delivered hit carries a new id, so an unchanged id shows that no hit arrived.
    EXPECT_EQ(player->CombatTarget::current.hitId, before);
}

TEST_F(SmashableFighterTest, ThePlayerTouchingAPushablePropFromBelowOrAboveSetsThePushFlag)
{
    // The prop's first box sits right above the player, along the player's third axis.
    GOBSmashable* prop = make(
        [](Writer& w) {
            // The first box is at (-1, 0, 0.2) from the prop, which puts it at (0, 0, 1.2),
            // straight over the player at the origin.
            w.addBool("pushable", true);
            w.addText("effectName", "fx/fx_loose");
        },
        {1.0f, 0.0f, 1.0f});
    ASSERT_NE(prop->getFirstBody(), nullptr);
    EffectHitListener listener(player->gameObject(), nullptr);
    // Cleared before each touch, so the flag can only come from the call that follows.
    player->pushing = false;
    listener.onBodyTouched(*prop->getFirstBody());
    EXPECT_TRUE(player->pushing);
    // Same place and same effect without the pushable property, so that property alone decides the
    // outcome.
    GOBSmashable* plain = make([](Writer& w) { w.addText("effectName", "fx/fx_loose"); }, {1.0f, 0.0f, 1.0f});
    player->pushing = false;
    listener.onBodyTouched(*plain->getFirstBody());
    EXPECT_FALSE(player->pushing);
}

} // namespace
