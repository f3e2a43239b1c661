// The fighting character's hits, blocks and death on real characters of the fighting world: what
// a downed character refuses, chip damage and shield breaks, the fairy-dust spill, shrink and
// freeze starts, dizziness and its icons, the death call and the hits of touching attackers.
#include "combat/CharacterContact.h"
#include "combat/Combat.h"
#include "combat/CombatAttackProperties.h"
#include "combat/CombatCharacterFreeze.h"
#include "combat/CombatCharacterShrink.h"
#include "combat/CombatHost.h"
#include "combat/CombatWorld.h"
#include "combat/HitEffects.h"
#include "combat/StyleMeter.h"
#include "core/DebugOption.h"
#include "gameobject/ComplexObject.h"
#include "gameobject/behavior/BehaviorFactory.h"
#include "gameobject/behavior/BehaviorSet.h"
#include "tests/combat/CombatLifeFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using controltest::kBodyName;
using controltest::kStep;

// Rows tests reach through attacks from attackOf, which carry the same "hits" key and a matching
// name. The type is the number of the hit flag that asks for the row: an attack "freeze" with
// bit(52) finds type 52 and its time 6. Renaming a row or changing its type here cuts the tests'
// attacks off from their values.
constexpr const char* kPropertyTables = R"(
    combatattackproperties_list = {
        { char = "hits", name = "shrink", type = 43, time = 4, scaler = 0.5 },
        { char = "hits", name = "freeze", type = 52, time = 6 },
        { char = "hits", name = "stun", type = 45, time = 2.5 },
    }
)";

// Widens to 64 bits before shifting, because the flags used here go up to 59 and shifting a 32-bit
// value that far is undefined.
u64 bit(int n)
{
    return u64(1) << n;
}

// A status icon showStatusIcon makes, kept by the test.
class MadeIcon final : public StatusIcon {
public:
    MadeIcon(fw::GameObjectBase* over, s32 iconIdentity) : owner(over), id(iconIdentity) {}
    s32 iconId() const override { return id; }
    fw::GameObjectBase* iconOwner() const override { return owner; }
    fw::GameObjectBase* iconObject() override { return nullptr; }
    // The mover is a member of the icon, so the reference stays good for as long as madeIcons
    // keeps the icon.
    KnockbackMover& iconMover() override { return mover; }
    void startFadeOut() override {}
    void addEntry(const char* effectName) override { entries.push_back(effectName); }
    void clearEntries() override { entries.clear(); }
    void place(const Vec3&, f32, zym::Cell*, void*, u32) override {}
    void* valueSlot() override { return nullptr; }

    fw::GameObjectBase* owner;
    s32 id;
    std::vector<std::string> entries;
    KnockbackMover mover;
};

// Owns the icons, while makeIcon hands out bare pointers to them. Clearing this vector destroys
// the icons, so the global status icon list has to be emptied along with it.
std::vector<std::unique_ptr<MadeIcon>> madeIcons;

// Installed as the createCombatIcon hook. Each icon sits in its own allocation, so the pointers
// returned earlier survive the vector growing.
CombatIcon* makeIcon(fw::GameObjectBase* owner, s32 id)
{
    madeIcons.push_back(std::make_unique<MadeIcon>(owner, id));
    return madeIcons.back().get();
}

// The recorders below are free functions without a fixture to write to, so their records live at
// namespace scope and outlast a test. SetUp empties them, which lets a test compare whole vectors
// or exact counts.
std::vector<std::string> levelScripts;
std::vector<std::pair<std::string, s32>> scriptCalls;
u32 flaggedHits = 0;

bool recordLevelScript(const char* name)
{
    levelScripts.emplace_back(name);
    return true;
}

void recordScriptCall(const char* name, s32 value)
{
    scriptCalls.emplace_back(name, value);
}

// The fairy dust the fights throw, one entry a mote, and the spill sounds.
struct DustThrown {
    f32 spread;
    bool critical;
};
// The size is the number of motes thrown, however many spawn calls they came from.
std::vector<DustThrown> dustThrown;
std::vector<Vec3> dustSounds;
// Repeats the entry count times: a call with count 3 and spread 0.5 leaves three entries of 0.5,
// and a count of 0 leaves none.
void recordDust(const Vec3&, const Quat&, zym::Cell*, s32 count, f32 spread, bool critical)
{
    for (s32 i = 0; i < count; ++i)
        dustThrown.push_back({spread, critical});
}
void recordDustSound(const Vec3& position)
{
    dustSounds.push_back(position);
}

void recordFlaggedHit()
{
    ++flaggedHits;
}

// The value each draw returns until a test changes it. Several draws within one hit therefore see
// the same number.
s32 pinnedRandom = 0;
s32 pinned()
{
    return pinnedRandom;
}

// A character whose armour always holds, whatever its data says.
class ArmouredCombat final : public Combat {
public:
    using Combat::Combat;
    // Overriding the query lets the armour tests vary the character data freely without losing the
    // armour itself.
    bool hasSuperArmour() const override { return true; }
};

// A fighting character of the world, set up by Combat::setupCharacter on the manager's object;
// its character data is a copy of its row that the test may change.
struct Character {
    // Not owned here: the object goes with destroyAll in TearDown, and this pointer must not be
    // used afterwards.
    Combat* combat = nullptr; // the game-object manager's
    // The character's characterData_ points at this member, so it must keep its address and
    // outlive the Combat object.
    CharacterData data;

    Combat& operator*() const { return *combat; }
    Combat* operator->() const { return combat; }
    // Dereferences the control without a check, so it is for characters that have one. tick tests
    // for null itself.
    CombatControl& ctl() const { return *combat->control(); }
};

// Fixture that installs recording hooks around the fighting world and builds characters with known
// numbers. What SetUp installs is process-wide, so a hook added there needs its counterpart in
// TearDown, or it stays in force for the tests that follow.
class CombatHits : public lifetest::LifeWorld {
protected:
    void SetUp() override
    {
        // The base fixture is set up first and torn down last, so the steps in between run while
        // its world stands.
        LifeWorld::SetUp();
        ASSERT_EQ(runScript(g_luaState, kPropertyTables), "");
        // Has to follow the script above, which defines the table these rows come from.
        CombatAttackProperties::loadList("hits");
        // Makes the shrink and freeze behaviours creatable by id; TearDown takes both creators out
        // again.
        combat::registerCombatBehaviors();
        combatWorld::hooks().createCombatIcon = makeIcon;
        combatHost::HitHooks& rows = combatHost::hitHooks();
        rows.runLevelScript = recordLevelScript;
        rows.callLuaFunction = recordScriptCall;
        rows.countFlaggedHit = recordFlaggedHit;
        rows.spawnFairyDust = recordDust;
        rows.playFairyDustOut = recordDustSound;
        combatHost::clearLastRumble();
        dustThrown.clear();
        dustSounds.clear();
        levelScripts.clear();
        scriptCalls.clear();
        flaggedHits = 0;
        pinnedRandom = 0;
        // From here the hit code draws from pinned, which turns each random choice into a number
        // the test picks.
        Combat::setHitRandomSource(pinned);
        StyleMeter::instance().reset();
    }
    void TearDown() override
    {
        // The characters go with the manager's objects, their data copies after them; the
        // records they keep point at the tests' own attacks, which are gone by now.
        for (auto& made : characters) {
            made->combat->CombatTarget::current = HitRecord{};
            made->combat->stored = HitRecord{};
            made->combat->AttackerObject::attack = nullptr;
        }
        GameObjectManager::instance().destroyAll();
        // Emptied before the icons themselves are destroyed on the next line, so the list is not
        // left with pointers to freed icons.
        combatGlobals().statusIcons.clear();
        madeIcons.clear();
        Combat::setHitRandomSource(nullptr);
        // Assigning a fresh HitHooks drops the installed rows at once, including one a later SetUp
        // might add to the same struct.
        combatHost::hitHooks() = combatHost::HitHooks{};
        combatHost::clearLastRumble();
        combatWorld::hooks().createCombatIcon = nullptr;
        // Null creators for the two ids undo the registration made in SetUp.
        BehaviorCreateRegistry& registry = BehaviorFactory::registry();
        registry.registerCreate(CombatCharacterShrink::kBehaviorId, nullptr);
        registry.registerCreate(kCombatFreezeBehavior, nullptr);
        StyleMeter::instance().reset();
        LifeWorld::TearDown();
    }

    // A "ctl_fighter" at (x, y) on that side with those hit points, under AI control ("chip" 0.1).
    Character& character(f32 x = 0.0f, f32 y = 0.0f, u32 team = 1, s32 hitPoints = 100, bool armoured = false)
    {
        // Stays null for an ordinary character, and setupCharacter is then called without a ready
        // object. The armoured variant is built beforehand because its subclass has to be chosen
        // at construction.
        Combat* object = nullptr;
        if (armoured) {
            fw::GameObjectInitData record;
            record.typeId = Combat::kTypeId;
            object = new ArmouredCombat(ZUvoGameObjectInit(record, nullptr));
            // Hands the object to the manager, so it is destroyed with the others and not by this
            // fixture.
            GameObjectManager::instance().adopt(object->gameObject());
        }
        Combat* c = Combat::setupCharacter(kBodyName, {x, y, 0.0f}, kQuatIdentity, object, nullptr);
        EXPECT_NE(c, nullptr);
        // Allocated one by one, so that the reference returned and the address of data stay valid
        // when later calls grow the vector.
        characters.push_back(std::make_unique<Character>());
        Character& made = *characters.back();
        made.combat = c;
        // Copies the row instead of pointing at it: a test may then change chip or attributes
        // without touching the data other characters share. With no row, the defaults of
        // CharacterData remain.
        if (const CharacterData* row = c->characterData_)
            made.data = *row;
        // A tenth keeps the chip arithmetic easy to follow: a blocked hit of 50 costs 5.
        made.data.chip = 0.1f;
        made.data.damagethreshhold = 0.0f;
        // From now on a change to made.data takes effect on the character directly, even after
        // this function has returned.
        c->characterData_ = &made.data;
        c->dustDamageCounter = 0.0f;
        // A Combat is both a target and an attacker, and each base has its own team field, so both
        // must be set to agree.
        c->CombatTarget::team = team;
        c->AttackerObject::team = team;
        // The maximum is set as well because the dizzy meter is measured against it, not against
        // the current hit points.
        c->hitPoints = c->maxHitPoints = hitPoints;
        return made;
    }

    // One frame: every character's control, then the world.
    void tick(int frames = 1)
    {
        // Controls tick before the world's frame. A control's countdown therefore moves by one per
        // pass, which the test of the 5 frame death delay relies on.
        for (int i = 0; i < frames; ++i) {
            const f32 dt = kStep;
            for (auto& made : characters)
                if (CombatControl* control = made->combat->control())
                    control->tick(&dt);
            frame();
        }
    }

    // A record of that damage (no attacker: the record's damage counts) with the attack given.
    static HitRecord hitOf(const CombatAttackData* attack, s32 damage, u32 id = 0)
    {
        HitRecord hit;
        // An id of 0 asks for a fresh one, so two records made in a row count as different hits.
        // Passing an id lets a test look for that number later, as with 700 and 701 in the freeze
        // test.
        hit.hitId = id ? id : nextHitId();
        // Keeps a pointer, so the attack must outlive the record and the copies a character makes
        // of it. TearDown wipes those copies for that reason.
        hit.attack = attack;
        hit.damage = damage;
        // Level 2 is what makes the guard time in the shield test 0.4.
        hit.attackLevel = 2;
        return hit;
    }

    static CombatAttackData attackOf(const char* name, u64 flags, f32 damage = 10.0f)
    {
        CombatAttackData attack;
        // Key and name together select the row in kPropertyTables; an attack with no row of that
        // name can still be delivered as a plain hit.
        attack.charKey = "hits";
        attack.name = name;
        // Counts when the record names an attacker. Without one, the damage given to hitOf is what
        // the target loses.
        attack.damage = damage;
        attack.hittype = flags;
        return attack;
    }

    std::vector<std::unique_ptr<Character>> characters;
};

// A downed character takes only the hits whose attack may strike it lying: flag 4 or flag 33.
TEST_F(CombatHits, DownedCharacterRefusesOrdinaryHits)
{
    // Flag 11 is there to show that having some flag is not enough: the hit is refused just like
    // one with no flags.
    struct Case {
        u64 flags;
        bool taken;
    } cases[] = {{0, false}, {bit(4), true}, {bit(33), true}, {bit(11), false}};
    for (const Case& k : cases) {
        Character& enemy = character();
        enemy.ctl().setState(CS_DOWN, false, 0);
        const CombatAttackData attack = attackOf("kick", k.flags);
        enemy->deliverHit(hitOf(&attack, 20));
        EXPECT_EQ(enemy->hitPoints, k.taken ? 80 : 100) << k.flags;
        if (!k.taken) {
            EXPECT_EQ(enemy.ctl().getEffectiveState(), CS_DOWN) << "no reaction";
            EXPECT_EQ(StyleMeter::instance().getRecentHits().size(), 1u) << "the style entry stays";
        }
        // Each pass expects exactly one recent hit, so the entry of this pass must not carry over
        // into the next.
        StyleMeter::instance().reset();
    }
}

// The player's shield: a shield-breaking hit breaks it; an ordinary one chips and pushes, and one
// that chips the hit points to 0 breaks the shield, breaks the guard and kills 5 frames later.
TEST_F(CombatHits, ShieldBlocksChipsAndBreaks)
{
    // Ten hit points are fewer than the chip of the coming hit: 200 x 0.1 = 20, which leaves -10.
    // The result is not clamped at 0, and a negative value is what the test expects.
    Character& knight = character(0, 0, 1, 10);
    knight->hasShield_ = true;
    const CombatAttackData heavy = attackOf("smash", 0, 200.0f);
    knight->deliverHit(hitOf(&heavy, 200));
    EXPECT_EQ(knight->hitPoints, -10) << "10 - 200 x 0.1";
    EXPECT_FALSE(knight->hasShield_);
    EXPECT_EQ(knight.ctl().getEffectiveState(), CS_GUARDBREAK);
    EXPECT_EQ(knight.ctl().deathDelay, 5);
    EXPECT_FALSE(knight->deathHandled) << "blocked: no death call yet";
    // Read right after the hit, because the next pulse on pad 0 would replace it.
    const combatHost::RumblePulse pulse = combatHost::lastRumble(0);
    EXPECT_EQ(pulse.low, 0.75f);
    EXPECT_EQ(pulse.hold, 0.03f);
    // Four of the five frames: the delay still has one to go, so the character must not be dead
    // yet. The single tick after this one uses it up.
    tick(4);
    EXPECT_NE(knight.ctl().getEffectiveState(), CS_DEAD);
    tick(1);
    EXPECT_EQ(knight.ctl().getEffectiveState(), CS_DEAD);
    EXPECT_TRUE(knight->deathHandled);

    // 50 x 0.1 = 5 leaves 95, well above 0, so the shield survives and the character stays in its
    // ground state.
    Character& guard = character(3, 0, 1, 100);
    guard->hasShield_ = true;
    const CombatAttackData poke = attackOf("poke", 0);
    guard->deliverHit(hitOf(&poke, 50));
    EXPECT_EQ(guard->hitPoints, 95);
    EXPECT_TRUE(guard->hasShield_);
    EXPECT_FLOAT_EQ(guard->guardTime, 0.4f) << "level 2 x 0.2";
    EXPECT_EQ(guard.ctl().getEffectiveState(), CS_GROUND) << "blocked: no reaction";

    // Flag 27 breaks the shield outright, and the hit points stay at 95 from the hit before.
    const CombatAttackData breaker = attackOf("breaker", bit(27));
    guard->deliverHit(hitOf(&breaker, 50));
    EXPECT_FALSE(guard->hasShield_);
    EXPECT_EQ(guard->hitPoints, 95) << "the breaking hit takes no chip";
    EXPECT_EQ(guard.ctl().getEffectiveState(), CS_GUARDBREAK);

    // The shield neither reduces this hit nor is lost to it: the full 30 come off and hasShield_
    // stays true.
    const CombatAttackData unblockable = attackOf("through", bit(59));
    Character& other = character(6, 0, 1, 100);
    other->hasShield_ = true;
    other->deliverHit(hitOf(&unblockable, 30));
    EXPECT_EQ(other->hitPoints, 70) << "flag 59 is never blocked";
    EXPECT_TRUE(other->hasShield_);
}

// Guarding chips like the shield; a guarded hit that leaves no hit points goes through.
TEST_F(CombatHits, GuardChipsAndLetsTheLastHitThrough)
{
    // A guarded 40 costs 40 x 0.1 = 4, hence 96, and the guard state holds.
    Character& enemy = character(0, 0, 1, 100);
    enemy.ctl().setState(CS_GUARD, false, 0);
    const CombatAttackData punch = attackOf("punch", 0);
    enemy->deliverHit(hitOf(&punch, 40));
    EXPECT_EQ(enemy->hitPoints, 96);
    EXPECT_EQ(enemy.ctl().getEffectiveState(), CS_GUARD);

    // The chip of 4 takes 3 to -1, so the guard no longer stops the hit and the whole 40 follow,
    // giving -41. The bound of -30 tells this apart from a chip alone, which would end at -1.
    enemy->hitPoints = 3;
    enemy->deliverHit(hitOf(&punch, 40));
    EXPECT_LT(enemy->hitPoints, -30) << "chip, then the whole damage";
    EXPECT_TRUE(enemy->deathHandled);

    Character& noChip = character(3, 0, 1, 100);
    // The attribute numbers in these tests are bit positions, so attribute 4 is 1 << 4.
    noChip.data.attributes = 1u << 4;
    noChip.ctl().setState(CS_GUARD, false, 0);
    noChip->deliverHit(hitOf(&punch, 40));
    EXPECT_EQ(noChip->hitPoints, 100) << "attribute 4: no chip damage";
}

// The dust spill: due once the damage passes the threshold; up to min(dust, spew) dusts fly.
TEST_F(CombatHits, FairyDustSpill)
{
    // The dust lost is min(dust, spew), whatever the draw, while the motes thrown follow random %
    // (that amount + 1). With 3.5 dust and a spew of 2, a draw of 4 gives 4 % 3 = 1 mote, and 1.5
    // dust is left. A draw of 0 throws no mote, yet the 2 dust are gone and the sound still plays.
    struct Case {
        f32 dust;
        f32 spew;
        s32 random;
        size_t dusts;
        f32 dustLeft;
    } cases[] = {
        {3.5f, 2.0f, 0, 0, 1.5f},  {3.5f, 2.0f, 2, 2, 1.5f}, {3.5f, 2.0f, 4, 1, 1.5f},
        {0.0f, 2.0f, 2, 0, 0.0f},  {1.0f, 2.0f, 1, 1, 0.0f}, // never below 0
        {3.5f, -2.0f, 5, 0, 3.5f}, // a negative spew spills nothing and draws no modulo by zero
    };
    for (const Case& k : cases) {
        Character& enemy = character();
        enemy.data.fairydustspew = k.spew;
        enemy.data.damagethreshhold = 15.0f;
        // The counter runs down with damage: 10 - 12 = -2 makes the spill due, and the counter
        // then starts again from the threshold of 15.
        enemy->dustDamageCounter = 10.0f;
        enemy->dustPouch.fairyDust = k.dust;
        enemy->dustPouch.spillsDust = true;
        pinnedRandom = k.random;
        dustThrown.clear();
        dustSounds.clear();
        enemy->deliverHit(hitOf(nullptr, 12));
        EXPECT_EQ(dustThrown.size(), k.dusts) << k.dust << " " << k.random;
        // The sound depends on having dust, not on motes flying, so it also plays for the draw of
        // 0 and for the negative spew.
        EXPECT_EQ(dustSounds.size(), k.dust > 0.0f ? 1u : 0u) << k.dust;
        EXPECT_FLOAT_EQ(enemy->dustPouch.fairyDust, k.dustLeft) << k.dust << " " << k.spew;
        EXPECT_EQ(enemy->dustDamageCounter, 15.0f) << "reset to the threshold";
    }

    // The sounds of the last case must go, since the check below wants none from this character.
    dustSounds.clear();
    Character& enemy = character();
    enemy.data.fairydustspew = 2.0f;
    // 30 - 12 = 18 is still above 0, so nothing spills and the counter keeps its new value instead
    // of being reset.
    enemy->dustDamageCounter = 30.0f;
    enemy->dustPouch.fairyDust = 5.0f;
    enemy->deliverHit(hitOf(nullptr, 12));
    EXPECT_EQ(enemy->dustDamageCounter, 18.0f) << "not due yet";
    EXPECT_TRUE(dustSounds.empty());
}

// A shrinking hit starts behaviour 64 with the properties' two values once; a freezing hit starts
// 65 once, and a second one restarts it on the new hit.
TEST_F(CombatHits, ShrinkAndFreezeStartTheirBehaviours)
{
    Character& enemy = character();
    // Deals no damage, so what the character shows afterwards comes from flag 43 and its row: time
    // 4 becomes holdTime, scaler 0.5 becomes targetScale.
    const CombatAttackData shrink = attackOf("shrink", bit(43));
    enemy->deliverHit(hitOf(&shrink, 0));
    auto* shrunk = static_cast<CombatCharacterShrink*>(enemy->shrinkBehavior.target());
    ASSERT_NE(shrunk, nullptr);
    EXPECT_EQ(shrunk->holdTime, 4.0f);
    EXPECT_EQ(shrunk->targetScale, 0.5f);
    EXPECT_FALSE(enemy->isCatchable()) << "a shrunk character is not caught";

    const CombatAttackData freeze = attackOf("freeze", bit(52));
    // A fixed id, so that hitSerial can be compared with the very hit that started the freeze.
    enemy->deliverHit(hitOf(&freeze, 0, 700));
    auto* frozen = static_cast<CombatCharacterFreeze*>(enemy->freezeBehavior.target());
    ASSERT_NE(frozen, nullptr);
    EXPECT_EQ(frozen->duration, 6.0f);
    EXPECT_EQ(frozen->hitSerial, 700u);
    EXPECT_EQ(enemy.ctl().getEffectiveState(), CS_HIT) << "the first freeze reacts";
    // Puts the running freeze partway through. A restart then shows as a return to 0, which an
    // untouched timer would not.
    frozen->freezeTime = 2.0f;
    // Leaves the hit state of the first freeze, so that a second reaction would be visible as a
    // change away from CS_GROUND.
    enemy.ctl().setState(CS_GROUND, false, 0);

    enemy->deliverHit(hitOf(&freeze, 0, 701));
    // Comparing the pointer and counting the behaviours rules out both a replacement and an extra
    // one beside the first.
    EXPECT_EQ(enemy->freezeBehavior.target(), frozen) << "no second freeze";
    EXPECT_EQ(static_cast<BehaviorSet&>(*enemy).countById(kCombatFreezeBehavior), 1);
    EXPECT_EQ(frozen->freezeTime, 0.0f);
    EXPECT_EQ(frozen->hitSerial, 701u);
    EXPECT_EQ(enemy.ctl().getEffectiveState(), CS_GROUND) << "no hit reaction";

    // Without properties of their type the hits are refused after their damage.
    Character& other = character(3, 0);
    CombatAttackData bare = attackOf("bare", bit(43));
    // No row is listed for this key, so flag 43 finds no properties. The 7 damage are taken before
    // that is noticed, hence 93 hit points without any shrink or reaction.
    bare.charKey = "nobody";
    other->deliverHit(hitOf(&bare, 7));
    EXPECT_EQ(other->shrinkBehavior.target(), nullptr);
    EXPECT_EQ(other->hitPoints, 93);
    EXPECT_EQ(other.ctl().getEffectiveState(), CS_GROUND);
}

// Dizziness builds with damage over 1.35 x the maximum; the icons show unless flag 45 picks its
// own time; a maximum of 0 builds nothing.
TEST_F(CombatHits, DizzinessAndItsIcons)
{
    Character& enemy = character(0, 0, 1, 100);
    const CombatAttackData punch = attackOf("punch", 0);
    enemy->deliverHit(hitOf(&punch, 27));
    EXPECT_NEAR(enemy->dizzyMeter, 0.2f, 1e-5f) << "27 / 135";
    EXPECT_TRUE(madeIcons.empty());

    // The same 27 damage counts three times over: 0.2 + 3 x 0.2 = 0.8. The next plain hit adds the
    // last 0.2 and fills the meter.
    HitRecord boosted = hitOf(&punch, 27);
    boosted.flags = kHitDizzyBoost;
    enemy->deliverHit(boosted);
    EXPECT_NEAR(enemy->dizzyMeter, 0.8f, 1e-5f) << "tripled";

    enemy->deliverHit(hitOf(&punch, 27));
    EXPECT_TRUE(enemy->isDizzy());
    EXPECT_EQ(enemy->dizzyTime, 4.0f) << "base_dizzy_time";
    // The hit that filled the meter is kept in stored as well as in current.
    EXPECT_EQ(enemy->stored.hitId, enemy->CombatTarget::current.hitId);
    ASSERT_EQ(madeIcons.size(), 2u);
    EXPECT_EQ(madeIcons[0]->id, ICON_STUN);
    EXPECT_EQ(madeIcons[1]->id, ICON_TRIANGLE);

    Character& stunned = character(3, 0, 1, 100);
    // With these two flags a hit of 1 damage fills the meter at once, where build-up alone would
    // add 1 / 135. The time then comes from the "stun" row, 2.5 instead of the usual 4.
    const CombatAttackData stun = attackOf("stun", bit(45) | bit(13));
    // Frees the icons of the first character, so the counts below concern this one alone. The
    // global list is cleared with it, before another hit can reach the freed icons.
    madeIcons.clear();
    combatGlobals().statusIcons.clear();
    stunned->deliverHit(hitOf(&stun, 1));
    EXPECT_EQ(stunned->dizzyMeter, 1.0f);
    EXPECT_EQ(stunned->dizzyTime, 2.5f) << "the type-45 time";
    const auto shown = [](s32 id) {
        return std::count_if(madeIcons.begin(), madeIcons.end(),
                             [id](const auto& icon) { return icon->id == id; });
    };
    EXPECT_EQ(shown(ICON_STUN), 0) << "flag 45 shows no stun icon";
    EXPECT_EQ(shown(ICON_TRIANGLE), 1);

    Character& empty = character(6, 0, 1, 100);
    // Set after creation, because character gives both fields the same value. The build-up is a
    // share of the maximum, so 0 would otherwise be the divisor.
    empty->maxHitPoints = 0;
    empty->deliverHit(hitOf(&punch, 27));
    EXPECT_EQ(empty->dizzyMeter, 0.0f) << "no maximum, no build-up";

    Character& steady = character(9, 0, 1, 100);
    steady.data.attributes = 1u << 1;
    // Starting at 0.5 shows that the attribute empties a meter already begun and does not merely
    // stop it from growing.
    steady->dizzyMeter = 0.5f;
    steady->deliverHit(hitOf(&stun, 1));
    EXPECT_EQ(steady->dizzyMeter, 0.0f) << "attribute 1: never dizzy";
}

// The prince: with his super shield he never takes a hit; without it he reels but loses nothing.
TEST_F(CombatHits, PrinceTakesNoDamage)
{
    Character& prince = character(0, 0, 1, 100);
    // The test sets the key, attribute 7, the special flag and both shields together, as the rules
    // checked here belong to that combination. Clearing the shields below is what separates the
    // second half from the first.
    prince->AttackerObject::characterKey = "prince_aldric";
    prince.data.attributes = 1u << 7;
    prince->isSpecialCharacter = true;
    prince->hasSuperShield = true;
    prince->hasShield_ = true;
    const CombatAttackData punch = attackOf("punch", 0);
    pinnedRandom = 0; // r = 0: he guards
    prince->deliverHit(hitOf(&punch, 30));
    // The chip is 30 x 0.1 = 3. It comes off in both halves, so 97 here and 94 at the end.
    EXPECT_EQ(prince->hitPoints, 97) << "only the special character's chip";
    EXPECT_EQ(prince.ctl().getEffectiveState(), CS_GUARD);
    // The guard time is checked as a range from 0.1 up to but not including 1, not as one exact
    // value.
    EXPECT_GE(prince->guardTime, 0.1f);
    EXPECT_LT(prince->guardTime, 1.0f);

    prince->hasSuperShield = false;
    prince->hasShield_ = false;
    // Ends the guard of the first half, so the hit state seen below can be put down to the second
    // hit.
    prince.ctl().setState(CS_GROUND, false, 0);
    prince->deliverHit(hitOf(&punch, 30));
    EXPECT_EQ(prince->hitPoints, 94) << "the chip, but no damage";
    EXPECT_EQ(prince.ctl().getEffectiveState(), CS_HIT) << "the reaction";
}

// The death call: nothing while thrown or dead; once past, the scripts run once and the brain stops.
TEST_F(CombatHits, DeathRunsItsScriptsOnce)
{
    // No hit points, yet held in a throw: the call is refused and deathHandled stays false, so the
    // death can still be handled later.
    Character& thrown = character(0, 0, 1, 0);
    thrown.ctl().setState(CS_THROW, false, 0);
    EXPECT_FALSE(thrown->handleDeath(nullptr));
    EXPECT_EQ(thrown.ctl().getEffectiveState(), CS_THROW);
    EXPECT_FALSE(thrown->deathHandled);

    Character& gnome = character(3, 0, 1, 0);
    gnome->isGnome = true;
    // The pinned draw of 5 gives 1 + 5 % 3 = 3 motes. The offset of 1 means that a death with this
    // count drops at least one.
    gnome.data.fairycount = 3;
    gnome.data.critfairymult = 0.5f;
    pinnedRandom = 5; // 1 + 5 % 3
    // Flag 23 makes the death critical, which marks the motes as critical and gives them
    // critfairymult, 0.5, as their spread.
    const CombatAttackData crit = attackOf("crit", bit(23));
    HitRecord hit = hitOf(&crit, 0);
    EXPECT_TRUE(gnome->handleDeath(&hit));
    EXPECT_EQ(gnome.ctl().getEffectiveState(), CS_DEAD);
    ASSERT_EQ(scriptCalls.size(), 1u);
    EXPECT_EQ(scriptCalls[0].first, "gnomeDeathSFX");
    EXPECT_EQ(scriptCalls[0].second, gnome->gameObject()->objectId);
    ASSERT_EQ(dustThrown.size(), 3u);
    EXPECT_TRUE(dustThrown[0].critical);
    EXPECT_FLOAT_EQ(dustThrown[0].spread, 0.5f);
    // Refused because the state is already CS_DEAD, so neither the script nor the dust comes a
    // second time.
    EXPECT_FALSE(gnome->handleDeath(&hit)) << "a dead one dies once";
    EXPECT_EQ(scriptCalls.size(), 1u);

    Character& player = character(6, 0, 0, 0);
    player->controlMode_ = kControlModePlayer;
    player->dustPouch.fairyDust = 4.0f;
    player->dustPouch.specialCharge = 1.0f;
    // The same count that gave the gnome three motes, with the draw still pinned at 5. The empty
    // list below is therefore due to the player's control mode and not to a count of 0.
    player.data.fairycount = 3;
    dustThrown.clear();
    EXPECT_TRUE(player->handleDeath(&hit));
    EXPECT_EQ(player->dustPouch.fairyDust, 0.0f);
    EXPECT_EQ(player->dustPouch.specialCharge, 0.0f);
    EXPECT_TRUE(dustThrown.empty()) << "the player drops no death dust";
}

// The hit rows of the fight: the pulses of pad 0 and the level goals' count of flag-23 hits.
TEST_F(CombatHits, RumbleAndFlaggedHits)
{
    Character& player = character(0, 0, 0, 100);
    player->controlMode_ = kControlModePlayer;
    Character& enemy = character(3, 0, 1, 100);
    // One attack for two checks: flag 3 gives the launch pulse, and flag 23 is the one the level
    // goals count.
    const CombatAttackData launch = attackOf("launch", bit(3) | bit(23));
    HitRecord hit = hitOf(&launch, 5);
    // Character's operator* yields the Combat, and its address is the attacker. Naming one also
    // fills the player's lastStruck.
    hit.attacker = &*player;
    enemy->deliverHit(hit);
    combatHost::RumblePulse pulse = combatHost::lastRumble(0);
    EXPECT_EQ(pulse.high, 1.0f);
    EXPECT_EQ(pulse.hold, 0.2f) << "the player landed a launch";
    EXPECT_EQ(flaggedHits, 1u);
    EXPECT_EQ(player->lastStruck.target(), enemy->gameObject());

    // Now the player is the target. The pulse on pad 0 replaces the one from the landed launch,
    // which is why that one was read first.
    player->deliverHit(hitOf(nullptr, 5));
    pulse = combatHost::lastRumble(0);
    EXPECT_EQ(pulse.hold, 0.1f) << "the player was hit";
    EXPECT_EQ(pulse.fade, 0.05f);
    EXPECT_EQ(player->hitPoints, 95);
}

// The style meter counts a hit without attack data as worth nothing.
TEST_F(CombatHits, StyleCountsABareHitAsNothing)
{
    // The bare hit still enters the list of recent hits; it is the score that stays at 0.
    Character& enemy = character();
    enemy->deliverHit(hitOf(nullptr, 5));
    EXPECT_EQ(StyleMeter::instance().getRecentHits().size(), 1u);
    EXPECT_EQ(StyleMeter::instance().getScore(), 0.0f);
}

// The targeting filters by state, the dash flag and invincibility.
TEST_F(CombatHits, TargetAndCatchFilters)
{
    // The two filters differ in CS_GUARD and CS_AIRHIT, where a character can be targeted but not
    // caught. No state listed is catchable without being targetable.
    struct Case {
        s32 state;
        bool targetable;
        bool catchable;
    } cases[] = {
        {CS_GROUND, true, true},  {CS_GUARD, true, false},     {CS_DOWN, true, true},
        {CS_JUMP, false, false},  {CS_BACKDASH, false, false}, {CS_DEAD, false, false},
        {CS_SPAWN, false, false}, {CS_DIZZY, true, true},      {CS_AIRHIT, true, false},
    };
    Character& enemy = character();
    for (const Case& k : cases) {
        enemy.ctl().setState(k.state, false, 0);
        EXPECT_EQ(enemy->isTargetable(), k.targetable) << stateName(k.state);
        EXPECT_EQ(enemy->isCatchable(), k.catchable) << stateName(k.state);
    }
    // Back to a state that passes both filters, so the dash flag alone can be what fails the next
    // check.
    enemy.ctl().setState(CS_GROUND, false, 0);
    enemy->setDashFlag(true);
    EXPECT_FALSE(enemy->isTargetable());
    enemy->setDashFlag(false);

    Character& player = character(3, 0, 0);
    player->controlMode_ = kControlModePlayer;
    // The option is global and would reach later tests. What follows uses EXPECT, which does not
    // leave the test early, so the line that turns it off is reached.
    ASSERT_TRUE(setDebugOptionValue("1combat/invincibility", 1));
    EXPECT_FALSE(player->isTargetable());
    EXPECT_FALSE(player->isCatchable());
    EXPECT_TRUE(enemy->isTargetable()) << "only the player is invincible";
    setDebugOptionValue("1combat/invincibility", 0);
    EXPECT_TRUE(player->isTargetable());
}

// A guard move that absorbs: the phase 5 guard claims the next hit and moves to phase 4.
TEST_F(CombatHits, AbsorbingGuardClaimsTheHit)
{
    Character& enemy = character();
    // Does nothing and returns false, so the change of subState from 5 to 4 has to come from
    // deliverHit. The test never ticks the control either.
    enemy.ctl().customMove.function = [](const f32*, CombatControl*, CustomMove*) { return false; };
    enemy.ctl().customMove.kind = 3;
    enemy.ctl().customMove.subState = 5;
    enemy->deliverHit(hitOf(nullptr, 30));
    EXPECT_EQ(enemy->hitPoints, 100);
    EXPECT_EQ(enemy.ctl().customMove.subState, 4u);
    // Still in the guard move but in phase 4, so one phase 5 claims one hit: 100 - 30 = 70.
    enemy->deliverHit(hitOf(nullptr, 30));
    EXPECT_EQ(enemy->hitPoints, 70) << "phase 4 absorbs nothing";
}

} // namespace

namespace {

// The damage a hit takes: the record's own without an attacker, the attack's for its attacker,
// times "critdmg" (rounded) for a critical hit.
TEST_F(CombatHits, DamageOfAHit)
{
    Character& striker = character(0, 0, 0, 100);
    CombatAttackData punch = attackOf("punch", 0, 12.0f);
    // 57 x 1.25 = 71.25 gives 71 and 12 x 1.25 = 15, so the factor applies to whichever damage was
    // chosen first. The record says 57 and the attack 12 to make that choice visible.
    punch.critdmg = 1.25f;
    struct Case {
        bool attacker;
        bool critical;
        s32 lost;
    } cases[] = {{false, false, 57}, {false, true, 71}, {true, false, 12}, {true, true, 15}};
    for (const Case& k : cases) {
        // A new target for each case, so the loss can be read as 100 minus what is left.
        Character& enemy = character(3, 0, 1, 100);
        HitRecord hit = hitOf(&punch, 57);
        hit.attacker = k.attacker ? &*striker : nullptr;
        hit.flags = k.critical ? kHitCritical : 0;
        enemy->deliverHit(hit);
        EXPECT_EQ(100 - enemy->hitPoints, k.lost) << k.attacker << k.critical;
    }
}

// The witch outside her shield guard loses her protection at the first hit and takes it whole.
TEST_F(CombatHits, UnguardedWitchLosesHerProtection)
{
    // No custom move is set on her, unlike in the guarding test further down, so she holds a
    // shield without guarding. The hit strips the special flag and both shields, and the full 30
    // are lost.
    Character& witch = character(0, 0, 1, 100);
    witch->AttackerObject::characterKey = "witch_05";
    witch.data.attributes = (1u << 7) | (1u << 4);
    witch->isSpecialCharacter = true;
    witch->hasSuperShield = true;
    witch->hasShield_ = true;
    witch->deliverHit(hitOf(nullptr, 30));
    EXPECT_FALSE(witch->isSpecialCharacter);
    EXPECT_FALSE(witch->hasShield_);
    EXPECT_FALSE(witch->hasSuperShield);
    EXPECT_EQ(witch->hitPoints, 70);
    // "WitchHit" belongs to the guarded hit and must not run here.
    EXPECT_TRUE(levelScripts.empty());
}

} // namespace

namespace {

// Super armour lets only "chip" of the damage through (truncated), unless attribute 4.
TEST_F(CombatHits, SuperArmourTakesOnlyTheChip)
{
    // 57 x 0.1 = 5.7 is cut to 5. Attribute 4 rules out chip damage, and under super armour that
    // means the whole 57 are taken, whereas under guard it means none.
    struct Case {
        u32 attributes;
        s32 lost;
    } cases[] = {{0, 5}, {1u << 4, 57}};
    const CombatAttackData punch = attackOf("punch", 0);
    for (const Case& k : cases) {
        Character& ogre = character(0, 0, 1, 100, true);
        ogre.data.attributes = k.attributes;
        ogre->deliverHit(hitOf(&punch, 57));
        EXPECT_EQ(100 - ogre->hitPoints, k.lost) << k.attributes;
    }
    Character& bare = character(0, 0, 1, 100, true);
    // There is no chip value to read, so the armour reduces nothing: 100 - 57 = 43.
    bare->characterData_ = nullptr;
    bare->deliverHit(hitOf(&punch, 57));
    EXPECT_EQ(bare->hitPoints, 43) << "without character data the damage stays";
}

} // namespace

namespace {

struct SpawnedEffect {
    std::string name;
    f32 time;
    f32 fade;
};
// SetUp does not clear this list; the one test using it empties it before each check.
std::vector<SpawnedEffect> effects;

void recordEffect(const char* name, zym::Cell*, const Vec3&, const Quat&, f32 time, f32 fade, f32, u32, bool)
{
    effects.push_back({name, time, fade});
}

// A broken shield splits or breaks visibly for the two shielded kinds, and for no one else.
TEST_F(CombatHits, BrokenShieldsShowTheirEffect)
{
    struct Case {
        const char* base;
        const char* effect;
        f32 fade;
    } cases[] = {{"evil_knight", "characters/evil_knight_3/fx_shield_split", 1.0f},
                 {"pirate", "characters/pirate_03/fx_shield_break", 0.001f},
                 {"goblin", nullptr, 0.0f}};
    // Set by this test and not by SetUp, and TearDown does not reset it, so the test puts null
    // back itself at its end.
    combatWorld::hooks().spawnBasicEffect = recordEffect;
    for (const Case& k : cases) {
        effects.clear();
        Character& guard = character();
        guard->AttackerObject::characterKey = k.base;
        guard->hasShield_ = true;
        // Both shields are up, to show that one call takes down the two together, also for the
        // kind without an effect.
        guard->hasSuperShield = true;
        guard->breakShield();
        EXPECT_FALSE(guard->hasShield_);
        EXPECT_FALSE(guard->hasSuperShield);
        if (k.effect) {
            ASSERT_EQ(effects.size(), 1u) << k.base;
            EXPECT_EQ(effects[0].name, k.effect);
            EXPECT_EQ(effects[0].time, 3.0f);
            EXPECT_EQ(effects[0].fade, k.fade);
        } else {
            EXPECT_TRUE(effects.empty()) << k.base;
        }
        // Emptied so that the second call is judged alone: with hasShield_ already false it must
        // spawn nothing.
        effects.clear();
        guard->breakShield();
        EXPECT_TRUE(effects.empty()) << "no shield, nothing breaks";
    }
    combatWorld::hooks().spawnBasicEffect = nullptr;
}

} // namespace

namespace {

// Touching attackers: each strikes once until the slots clear; six at most; never itself.
TEST_F(CombatHits, TouchingAttackersStrikeOnceEach)
{
    // Enough hit points that the bumps of 5 never come near a death, which would change how later
    // contacts are taken.
    Character& enemy = character(0, 0, 1, 1000);
    const CombatAttackData bump = attackOf("bump", 0, 5.0f);
    std::vector<std::unique_ptr<AttackerObject>> attackers;
    // Two more than the six slots, so the limit is really reached.
    for (int i = 0; i < 8; ++i) {
        attackers.push_back(std::make_unique<AttackerObject>());
        attackers.back()->attack = &bump;
    }
    // The entry and the contact live on the stack for the length of one onContact call, with the
    // contact pointing at the entry.
    const auto touch = [&enemy](AttackerObject* attacker) {
        const CharacterContactEntry entry{kContactEntryAttacker, -1, attacker};
        CharacterContact contact;
        contact.position = {0.0f, 0.5f, 0.5f};
        // Length 2 on purpose: the hit direction must come out as 1 along z.
        contact.normal = {0.0f, 0.0f, 2.0f};
        contact.entries = &entry;
        contact.entryCount = 1;
        enemy->onContact(nullptr, &contact, nullptr);
    };
    touch(attackers[0].get());
    EXPECT_EQ(enemy->hitPoints, 995);
    EXPECT_EQ(enemy->CombatTarget::current.hitDirection[2], 1.0f) << "the normal, normalised";
    EXPECT_EQ(enemy->CombatTarget::current.hitPoint[1], 0.5f);
    touch(attackers[0].get());
    EXPECT_EQ(enemy->hitPoints, 995) << "once per attacker";
    // Attackers 1 to 5 fill the remaining five slots, 995 - 25 = 970, and attackers 6 and 7 find
    // none free.
    for (int i = 1; i < 8; ++i)
        touch(attackers[std::size_t(i)].get());
    EXPECT_EQ(enemy->hitPoints, 970) << "six attackers at most";
    enemy->clearContactAttackers();
    touch(attackers[0].get());
    EXPECT_EQ(enemy->hitPoints, 965) << "cleared, the first strikes again";

    // Given a valid attack, so that being its own body is the one reason left for the contact to
    // be refused.
    enemy->AttackerObject::attack = &bump;
    touch(&*enemy);
    EXPECT_EQ(enemy->hitPoints, 965) << "its own body strikes nothing";
    enemy->AttackerObject::attack = nullptr;
    attackers[7]->attack = nullptr;
    // Frees the slots again, so the refusal below is due to the missing attack and not to an
    // attacker already noted.
    enemy->clearContactAttackers();
    touch(attackers[7].get());
    EXPECT_EQ(enemy->hitPoints, 965) << "an attacker without an attack strikes nothing";
}

// The witch guarding with her shield blocks, and "WitchHit" runs at most once every 3 s.
TEST_F(CombatHits, GuardingWitchRunsHerScriptOnceInThreeSeconds)
{
    Character& witch = character(0, 0, 1, 100);
    witch->AttackerObject::characterKey = "witch_05";
    witch.data.attributes = (1u << 7) | (1u << 4);
    witch->isSpecialCharacter = true;
    witch->hasShield_ = true;
    // The move's function, kind 3 and the shield together make isShieldGuarding true, which the
    // next assertion confirms before any hit relies on it.
    witch.ctl().customMove.function = [](const f32*, CombatControl*, CustomMove*) { return false; };
    witch.ctl().customMove.kind = 3;
    ASSERT_TRUE(witch->isShieldGuarding());
    // Advances her own update in fixed steps until the seconds are covered, without running a
    // world frame.
    const auto update = [&witch](f32 seconds) {
        for (f32 t = 0.0f; t < seconds; t += kStep)
            static_cast<fw::GameObjectBase&>(*witch).update(kStep);
    };
    update(kStep);
    // No time passes between these five hits, so one script call covers them. With attribute 4
    // there is no chip, and she keeps her 100 hit points.
    for (int i = 0; i < 5; ++i)
        witch->deliverHit(hitOf(nullptr, 30));
    EXPECT_EQ(levelScripts, std::vector<std::string>{"WitchHit"});
    EXPECT_EQ(witch->hitPoints, 100);
    EXPECT_TRUE(witch->isSpecialCharacter);
    // Just short of the 3 s, so this hit stays silent. It does not restart the wait either: 0.2 s
    // later, 3.1 s after the first call, the script runs again.
    update(2.9f);
    witch->deliverHit(hitOf(nullptr, 30));
    EXPECT_EQ(levelScripts.size(), 1u);
    update(0.2f);
    witch->deliverHit(hitOf(nullptr, 30));
    EXPECT_EQ(levelScripts.size(), 2u);
}

} // namespace

namespace {

// A placed character's "onDeath" script runs at its death, once, and its brain stops there.
TEST_F(CombatHits, PlacedCharacterRunsItsDeathScriptOnce)
{
    // Built from a placement block and not by character, as the death script's name is given
    // there. It is therefore not in the characters list.
    Combat* goblin = placedCharacter([](resbuild::AttributeBlockWriter& w) {
        w.addText("character", "ctl_fighter");
        w.addText("onDeath", "goblinDefeated");
    });
    ASSERT_NE(goblin, nullptr);
    // Makes sure the brain runs beforehand, so finding it inactive later proves that the death
    // stopped it.
    ASSERT_TRUE(lifetest::brainLogs()[goblin].active);
    // Already at 0, so the delivered hit leads straight into the death call.
    goblin->hitPoints = 0;
    goblin->deliverHit(hitOf(nullptr, 10));
    EXPECT_EQ(levelScripts, std::vector<std::string>{"goblinDefeated"});
    EXPECT_EQ(goblin->control()->getEffectiveState(), CS_DEAD);
    EXPECT_FALSE(lifetest::brainLogs()[goblin].active);
    // Leaves CS_DEAD, in which handleDeath would refuse. The second call then gets through and
    // returns true, and it is the death already being marked as handled that keeps the script from
    // running again.
    goblin->control()->setState(CS_GROUND, false, 0);
    EXPECT_TRUE(goblin->handleDeath(nullptr)) << "the death call itself may come again";
    EXPECT_EQ(levelScripts.size(), 1u) << "a handled death runs no script again";
}

} // namespace
