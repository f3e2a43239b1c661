// The character custom states on fighters of the control's test world: the guard machines, the
// sidekick's yawn, float and ragdoll lead-in, and the jump and leap moves, all at a fixed 1/60 s.
#include "combat/CharacterCustomStates.h"

#include "combat/CharacterComboSet.h"
#include "combat/CombatAttackProperties.h"
#include "combat/CombatButtonState.h"
#include "combat/CombatHost.h"
#include "combat/CombatKnockback.h"
#include "combat/CombatWorld.h"
#include "combat/HitEffects.h"
#include "combat/IceDragonControl.h"
#include "core/DebugOption.h"
#include "render/DebugText.h"
#include "tests/combat/ControlFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>

namespace {

using controltest::Fighter;
using controltest::kStep;

// The attacks and properties the states look up, under the keys they use.
constexpr const char* kSpeciesTables = R"(
    combatattackdata_list = {
        { char = "ctl_fighter", name = "attack_1", atklvl = 1, damage = 1.0 },
        { char = "ctl_fighter", name = "attack_2", atklvl = 1, damage = 1.0 },
        { char = "ctl_fighter", name = "attack_3", atklvl = 2, damage = 2.0 },
        { char = "ctl_fighter", name = "mboss_attack", atklvl = 1, damage = 1.0 },
        { char = "ctl_fighter", name = "attack_combo_a_01", atklvl = 1, damage = 1.0 },
        { char = "ctl_fighter", name = "attack_leap_antic", atklvl = 1, hittype = { 15, 18 } },
        { char = "ctl_fighter", name = "leap_flight", atklvl = 1 },
        { char = "ctl_fighter", name = "leap_land", atklvl = 1 },
        { char = "ctl_fighter", name = "superjump_antic", atklvl = 1, hittype = { 15 } },
        { char = "ctl_fighter", name = "superjump_flight", atklvl = 1 },
        { char = "ctl_fighter", name = "superjump_land", atklvl = 1 },
        { char = "corwy", name = "attack_combo_a_01", type = "counter", atklvl = 1 },
        { char = "gnome", name = "attack_1", atklvl = 1, damage = 1.0 },
        { char = "maiden", name = "yawn_intro", atklvl = 1 },
        { char = "maiden", name = "sleep_wave", type = "no_anim", atklvl = 1 },
    }
    combatattackproperties_list = {
        { char = "corwy", name = "attack_combo_a_01counter", type = 34, time = 0.25 },
        { char = "ctl_fighter", name = "attack_leap_antic", type = 18, minrange = 1, maxrange = 3 },
        { char = "maiden", name = "yawn_intro", type = 19, chargelevel = 2 },
    }
)";

// The clips of the custom states beyond the control's own.
const controltest::ClipEntry kExtraClips[] = {
    {"mboss_bp_idle", 1.0f, false}, {"mboss_recoil", 0.3f, false}, {"mboss_attack", 0.5f, true},
    {"bp_idle_cower", 0.4f, false}, {"intro_float", 0.3f, false},  {"float_idle", 2.0f, false},
    {"pre_ragdoll", 0.3f, false},   {"bp_flail", 1.0f, false},
};

// Slots the tests expect the states to play. They index species->anims, which is how one test
// below empties the guard's stance.
constexpr s32 kSlotCower = 21;
constexpr s32 kSlotGuardIdle = 78;
constexpr s32 kSlotGuardRecoil = 79;
constexpr s32 kSlotPreRagdoll = 92;
constexpr s32 kSlotIntroFloat = 93;
constexpr s32 kSlotFloatIdle = 94;
constexpr s32 kSlotFlail = 97;

// The owner face with the answers the guards and specials read beyond the test owner's.
class SpeciesOwner : public combattest::TestOwner {
public:
    // Each answer comes straight from a public field, so a test can change it between two frames.
    bool hasShield() const override { return shield; }
    bool shieldIntact() const override { return intact; }
    bool witchShield() const override { return witch; }
    // The timer and the meter are handed out by pointer, so a state can write them as well as read
    // them; the ragdoll test sees its -0.5 turned into 0.5 this way.
    f32* ragdollTimer() override { return &ragdoll; }
    f32* specialMeter() override { return &meter; }

    // By default a guard has its shield whole; the tests that need it broken or absent clear these
    // flags after speciesFighter.
    bool shield = true;
    bool intact = true;
    bool witch = false;
    f32 ragdoll = 0.0f;
    f32 meter = 0.0f;
};

// A status icon over a fighter: those showStatusIcon makes, kept by the test, and those the
// expiry tests ask about.
class MadeIcon final : public StatusIcon {
public:
    // The owner is only pointed to, so an icon must not be asked about its fighter once that
    // fighter is gone.
    MadeIcon(fw::GameObjectBase* over, s32 iconIdentity) : owner(over), id(iconIdentity) {}
    s32 iconId() const override { return id; }
    fw::GameObjectBase* iconOwner() const override { return owner; }
    fw::GameObjectBase* iconObject() override { return nullptr; }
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

// Owns the icons made through the hook. Each sits behind its own pointer, so the raw pointers
// given out by makeIcon stay good while the vector grows, until it is cleared.
std::vector<std::unique_ptr<MadeIcon>> madeIcons;

// Stands in for the createCombatIcon hook. The caller gets a pointer it does not own.
CombatIcon* makeIcon(fw::GameObjectBase* owner, s32 id)
{
    madeIcons.push_back(std::make_unique<MadeIcon>(owner, id));
    return madeIcons.back().get();
}

// Adds to the control's test world the tables, clips and owners the custom states need. Most tests
// make a fighter with speciesFighter, put a state in with install, then run frames and write the
// move's sub-state by hand to stand in for the event that would change it.
class CustomStates : public controltest::ControlWorld {
protected:
    void SetUp() override
    {
        ControlWorld::SetUp();
        loadTables(kSpeciesTables);
        writeExtraClips();
        // The species is loaded a second time here: the load inside loadTables came before
        // writeExtraClips had written its clips, so the slots for them could not be filled then.
        species->load();
    }
    void TearDown() override
    {
        // The hooks, the pad and the button state outlive a test, so anything left in them would
        // reach the next one.
        combatWorld::hooks().createCombatIcon = nullptr;
        combatHost::setDifficulty(nullptr);
        InputManager::instance()->pad(0).clear();
        combatButtonState().reset();
        ControlWorld::TearDown();
        // The extra clips are unloaded only after the base has torn down its world. The check
        // covers a setup that stopped before the group was created.
        if (extra) {
            extra->unloadAll();
            destroyResourceGroup(extra);
        }
        madeIcons.clear();
    }

    // The attack tables of the script, loaded for every key the states use. Before any fighter:
    // the loaded attacks name the run-time animation slots the species then fills.
    void loadTables(const char* script)
    {
        // Old names, attacks and properties go first because YawnStart calls this a second time
        // with other tables, and its cases depend on rows of the first script being gone.
        AnimNameTable::clearRunTimeNames();
        freeAttackData();
        freeAttackProperties();
        ASSERT_EQ(runScript(g_luaState, script), "");
        for (const char* key : {"ctl_fighter", "corwy", "gnome", "maiden"}) {
            CombatAttackData::loadList(key, 0);
            CombatAttackProperties::loadList(key);
        }
        species->load();
    }

    // Writes the clips into a resource file under the test body's folder and loads it into a group
    // of its own, which TearDown releases.
    void writeExtraClips()
    {
        resbuild::ResourceFileWriter writer;
        const std::string folder = std::string("characters/") + controltest::kBodyName;
        for (const controltest::ClipEntry& clip : kExtraClips) {
            resbuild::AnimationDescription description;
            description.length = clip.length;
            // Of the clips above only "mboss_attack" is marked as a swing and gets the marker
            // track.
            if (clip.swing)
                description.markerTracks.push_back(controltest::swingMarkerTrack());
            writer.add((folder + "/" + clip.name).c_str(), makeResourceTag("banm"),
                       resbuild::writeAnimation(description));
        }
        writeResourceFile("ctl_species_clips.res", writer);
        extra = createResourceGroup(1 << 20, 64);
        extra->load("ctl_species_clips.res", false, true);
    }

    // A fighter whose owner is a SpeciesOwner keyed key.
    Fighter& speciesFighter(const char* key, f32 x = 0.0f, f32 y = 0.0f, u32 team = 0)
    {
        // Builds on the fighter the base world makes, then swaps its owner for a SpeciesOwner. The
        // key decides which rows of the attack tables the states find, so it has to be one that
        // loadTables loads if the state needs an attack.
        Fighter& f = fighter(x, y, team);
        owners.emplace_back();
        SpeciesOwner& owner = owners.back();
        // Copies just the TestOwner part, so what the base world set up on the fighter's first
        // owner carries over, while the shield, ragdoll and meter fields keep their defaults.
        static_cast<combattest::TestOwner&>(owner) = f.owner;
        owner.key = key;
        f.ctl().owner = &owner;
        return f;
    }
    // Valid only for fighters from speciesFighter. One made by plain fighter() has a TestOwner,
    // and the cast does not check that.
    SpeciesOwner& ownerOf(Fighter& f) { return static_cast<SpeciesOwner&>(*f.ctl().owner); }

    // Puts a state in directly, without the input or move that would lead to it. It leaves the
    // same marks as tryCharacterSpecial does for the yawn: the function, the kind, and firstFrame
    // at 1 so that the next tick runs as the state's first frame.
    static void install(Fighter& f, CustomStateFn fn, u32 kind)
    {
        f.ctl().startCustomState(fn);
        f.ctl().customMove.kind = kind;
        f.ctl().customMove.firstFrame = 1;
    }

    // A basic combo of the named steps, each playing the slot beside it; it becomes current.
    void giveCombo(Fighter& f, std::vector<AttackRef> steps)
    {
        combos.emplace_back();
        combos.back().name = "test_combo";
        combos.back().strings = std::move(steps);
        CharacterComboSet& set = f.attacker.moveSet;
        set.combos.push_back({&combos.back(), 0});
        // The combo just added is the last, so its index is the size less one: with two combos
        // already there, it becomes number 2.
        set.currentCombo = s32(set.combos.size()) - 1;
    }

    // Controls and combo sets keep pointers to these elements. Adding at the end of a deque moves
    // none of the earlier ones, which a vector would do when it grows.
    std::deque<SpeciesOwner> owners;
    std::deque<ComboDef> combos;
    ResourceGroup* extra = nullptr;
};

// ---- guard machines ----

TEST_F(CustomStates, MiniBossGuardStandsReactsToABlockAndStrikes)
{
    Fighter& boss = speciesFighter("ctl_fighter");
    install(boss, guardStateMiniBoss, 3);
    CustomMove& move = boss.ctl().customMove;
    run(2);
    EXPECT_EQ(move.subState, GS_NEUTRAL);
    EXPECT_EQ(boss.playing(), kSlotGuardIdle);

    // Writing the sub-state takes the place of a blocked hit.
    move.subState = GS_GUARDED;
    run(1);
    EXPECT_EQ(boss.playing(), kSlotGuardRecoil);
    const int recoil = runUntil(60, [&] { return move.subState == GS_NEUTRAL; });
    // 0.3 s is 18 frames of 1/60 s; the bounds leave a little room for the frames on which the
    // clip starts and its end is noticed.
    EXPECT_GE(recoil, 17); // the 0.3 s recoil plays out first
    EXPECT_LE(recoil, 20);
    run(1);
    EXPECT_EQ(boss.playing(), kSlotGuardIdle);

    // With the timer at zero nothing holds the strike back; GuardStrike below covers a timer that
    // is still running.
    ownerOf(boss).guard = 0.0f;
    move.subState = GS_ATTACK;
    run(1);
    ASSERT_NE(boss.attacker.attack, nullptr);
    EXPECT_EQ(boss.attacker.attack->name, "mboss_attack");
    // Found by clip name, since the slot of this attack is one of those handed out at run time and
    // has no fixed number.
    EXPECT_EQ(boss.playing(), boss.body->findAnimIndex("mboss_attack"));
    const int strike = runUntil(60, [&] { return move.subState == GS_NEUTRAL; });
    EXPECT_GE(strike, 28); // the 0.5 s swing
    EXPECT_LE(strike, 32);
    // The strike is over and its attack let go, yet the guard itself goes on: the boss is still in
    // its custom state.
    EXPECT_EQ(boss.attacker.attack, nullptr);
    EXPECT_EQ(boss.ctl().state, CS_CUSTOMSTATE);
}

// One guard asked to strike: guardTimer is in seconds, difficulty 1 is normal and 2 is above it,
// and strikes is the expected outcome.
struct StrikeCase {
    const char* name;
    CustomStateFn machine;
    u32 difficulty;
    f32 guardTimer;
    bool strikes;
};

class GuardStrike : public CustomStates, public testing::WithParamInterface<StrikeCase> {};

// The mini-boss strikes at once above normal difficulty, else only once its guard timer ran out;
// the prince always waits for the timer. Held back, the guard shows the block reaction.
TEST_P(GuardStrike, WaitsForTheGuardTimer)
{
    const StrikeCase& c = GetParam();
    // Being static, the variable can be read by a lambda without a capture. It is assigned apart
    // from its declaration because a static initialiser would run for the first case only and
    // leave the later ones with its value.
    static u32 difficulty;
    difficulty = c.difficulty;
    combatHost::setDifficulty([] { return difficulty; });
    Fighter& guard = speciesFighter("ctl_fighter");
    ownerOf(guard).guard = c.guardTimer;
    install(guard, c.machine, 3);
    // Lets the guard get through its first frame before the strike is asked for.
    run(1);
    guard.ctl().customMove.subState = GS_ATTACK;
    run(1);
    EXPECT_EQ(guard.attacker.attack != nullptr, c.strikes);
    // A strike held back does not stay pending: the sub-state moves from GS_ATTACK to GS_GUARDED.
    EXPECT_EQ(guard.ctl().customMove.subState, c.strikes ? u32(GS_ATTACK) : u32(GS_GUARDED));
    // The timer loses 1/60 s in each of the two frames, so 0.5 becomes about 0.467, and a timer
    // already at zero stays there instead of going negative.
    EXPECT_NEAR(ownerOf(guard).guard, std::fmax(0.0f, c.guardTimer - 2 * kStep), 1e-5f);
}

// "MiniBossHardStrikes" and "PrinceHardWaits" share difficulty 2 and a timer of 0.5, so the
// machine alone makes the difference between them.
const StrikeCase kStrikeCases[] = {
    {"MiniBossNormalWaits", guardStateMiniBoss, 1, 0.5f, false},
    {"MiniBossHardStrikes", guardStateMiniBoss, 2, 0.5f, true},
    {"MiniBossTimerOut", guardStateMiniBoss, 1, 0.0f, true},
    {"PrinceHardWaits", guardStateAttacker, 2, 0.5f, false},
    {"PrinceTimerOut", guardStateAttacker, 1, 0.0f, true},
};

// The names become part of the test names, where gtest takes only letters, digits and underscores,
// so a new case needs a name without spaces.
INSTANTIATE_TEST_SUITE_P(Machines, GuardStrike, testing::ValuesIn(kStrikeCases),
                         [](const testing::TestParamInfo<StrikeCase>& info) { return info.param.name; });

// A mini-boss whose data lets it walk in guard leaves its stance alone while it moves.
TEST_F(CustomStates, MiniBossWalkingInGuardKeepsOffItsStance)
{
    for (const bool walks : {true, false}) {
        SCOPED_TRACE(walks);
        Fighter& boss = speciesFighter("ctl_fighter");
        // Bit 8 of the attributes is what lets the boss walk in guard; both turns use the same
        // speed, so the bit alone decides whether the stance plays.
        boss.data.attributes = walks ? 1u << 8 : 0u;
        install(boss, guardStateMiniBoss, 3);
        boss.ctl().speed = 0.5f;
        run(3);
        EXPECT_EQ(boss.playing() == kSlotGuardIdle, !walks);
        // Walking changes only the animation; the guard stays in place either way.
        EXPECT_EQ(boss.ctl().customStateFn, guardStateMiniBoss);
        // The boss is removed so that the next turn's one does not stand inside it. Its owner
        // stays in owners, so it outlives the fighter that points to it.
        fighters.pop_back();
    }
}

// With the combat data display on, a guard walking in its stance is labelled over its head.
TEST_F(CustomStates, TheCombatDataDisplayLabelsAGuardWalking)
{
    DebugOption* display = findDebugOption("1combat/combat data");
    ASSERT_NE(display, nullptr);
    // The text list is shared, so labels from elsewhere are dropped before the first check that it
    // is empty.
    clearDebugText();
    Fighter& boss = speciesFighter("ctl_fighter");
    boss.data.attributes = 1u << 8;
    install(boss, guardStateMiniBoss, 3);
    boss.ctl().speed = 0.5f;
    run(1);
    EXPECT_TRUE(getDebugTextList().empty()) << "nothing while the display is off";
    display->value = 1;
    run(1);
    // Switched off before the checks, because a failing ASSERT leaves the test at once and would
    // otherwise leave the display on for the tests after it.
    display->value = 0;
    ASSERT_FALSE(getDebugTextList().empty());
    EXPECT_STREQ(getDebugTextList().back().text, "Guard Move");
    clearDebugText();
}

TEST_F(CustomStates, GuardWithoutItsStanceEndsOnItsFirstNeutralFrame)
{
    // With the slot emptied the guard has no stance to stand in, and it must end and hand the
    // fighter back instead of holding it in a state that plays nothing.
    species->anims[kSlotGuardIdle].animation = nullptr;
    Fighter& boss = speciesFighter("ctl_fighter");
    install(boss, guardStateMiniBoss, 3);
    run(2);
    EXPECT_EQ(boss.ctl().customStateFn, nullptr);
    EXPECT_NE(boss.ctl().state, CS_CUSTOMSTATE);
}

TEST_F(CustomStates, ShieldlessPrinceCowersThenLeavesItsGuard)
{
    Fighter& prince = speciesFighter("ctl_fighter");
    // Only the intact flag is cleared. The strike asked for below then turns into a cower, and no
    // attack is set.
    ownerOf(prince).intact = false;
    install(prince, guardStateAttacker, 3);
    run(1);
    prince.ctl().customMove.subState = GS_ATTACK;
    run(1);
    EXPECT_EQ(prince.ctl().getEffectiveState(), CS_CUSTOMANIM);
    EXPECT_EQ(prince.playing(), kSlotCower);
    EXPECT_EQ(prince.attacker.attack, nullptr);
    // The cower runs inside the guard: the effective state is already a custom animation, but the
    // guard's function stays until the clip has ended.
    EXPECT_EQ(prince.ctl().customStateFn, guardStateAttacker);

    const int cowered = runUntil(60, [&] { return prince.ctl().customStateFn == nullptr; });
    // 0.4 s is 24 frames.
    EXPECT_GE(cowered, 23); // the 0.4 s cower plays out
    EXPECT_LE(cowered, 26);
    // At this point just the function has gone: the control's state still reads CS_CUSTOMSTATE,
    // and the sub-state is back at neutral.
    EXPECT_EQ(prince.ctl().state, CS_CUSTOMSTATE);
    EXPECT_EQ(prince.ctl().customMove.subState, GS_NEUTRAL);
}

TEST_F(CustomStates, PrinceWithItsShieldStrikesOneOfItsThreeAttacks)
{
    Fighter& prince = speciesFighter("ctl_fighter");
    install(prince, guardStateAttacker, 3);
    run(1);
    prince.ctl().customMove.subState = GS_ATTACK;
    run(1);
    // Stops the test before the next line would read through a null attack.
    ASSERT_NE(prince.attacker.attack, nullptr);
    const std::string& name = prince.attacker.attack->name;
    // Which of the three is chosen is left open, so the test must accept each of them.
    EXPECT_TRUE(name == "attack_1" || name == "attack_2" || name == "attack_3") << name;
}

TEST_F(CustomStates, CounterGuardBlocksOpensItsWindowAndCounters)
{
    Fighter& corwy = speciesFighter("corwy");
    // The step carries the slot the counter should play, so seeing ANIM_IDLE_2 at the end shows
    // that the animation came from this combo.
    giveCombo(corwy, {{"attack_combo_a_01", ANIM_IDLE_2}});
    install(corwy, guardStateCounter, 3);
    CombatControl& ctl = corwy.ctl();
    CustomMove& move = ctl.customMove;
    run(2);
    // While it guards, the control holds the counter in thrownAttack. The window's length comes
    // from the property row "attack_combo_a_01counter", the attack's name followed by its type.
    ASSERT_NE(ctl.thrownAttack, nullptr);
    EXPECT_EQ(ctl.thrownAttack->type, "counter");
    EXPECT_EQ(corwy.playing(), ANIM_BLOCK);

    // Its blocked phase asks for no animation at all.
    move.subState = GS_GUARDED;
    run(1);
    EXPECT_EQ(move.subState, GS_NEUTRAL);
    EXPECT_EQ(corwy.playing(), ANIM_BLOCK);

    // The window lasts the counter's property-34 time, 0.25 s.
    move.subState = GS_COUNTER;
    const int window = runUntil(60, [&] { return move.subState != GS_COUNTER; });
    // 0.25 s is 15 frames. A window that nobody uses closes by itself and returns to the stance.
    EXPECT_GE(window, 15);
    EXPECT_LE(window, 16);
    EXPECT_EQ(move.subState, GS_NEUTRAL);

    // Without hit type 4 the counter plays as a special after the custom move ended.
    move.subState = GS_SPECIAL;
    run(1);
    EXPECT_EQ(ctl.customStateFn, nullptr);
    EXPECT_EQ(ctl.state, CS_SPECIAL);
    EXPECT_EQ(corwy.playing(), ANIM_IDLE_2);
    ASSERT_NE(corwy.attacker.attack, nullptr);
    EXPECT_EQ(corwy.attacker.attack->name, "attack_combo_a_01");
}

TEST_F(CustomStates, CounterWithoutItsMoveInTheCombosReturnsToTheStance)
{
    Fighter& corwy = speciesFighter("corwy");
    // Unlike the test above, no combo is given, so the attack data exists but there is no step to
    // take an animation from. The request must then fall back to the stance and keep the guard.
    install(corwy, guardStateCounter, 3);
    run(2);
    corwy.ctl().customMove.subState = GS_SPECIAL;
    run(1);
    EXPECT_EQ(corwy.ctl().customStateFn, guardStateCounter);
    EXPECT_EQ(corwy.ctl().customMove.subState, GS_NEUTRAL);
}

// One situation of the witch, with down as the expected answer of the icon's expiry test. The
// names go only into SCOPED_TRACE, so they may hold spaces.
struct ShieldCase {
    const char* name;
    bool shield;
    bool dead;
    bool guarding;
    bool down;
};

// The witch's shield icon goes when the shield is gone, the witch dies or leaves its guard.
TEST_F(CustomStates, ShieldIconGoesWithTheShieldTheGuardOrTheWitch)
{
    const ShieldCase cases[] = {
        {"guarding", true, false, true, false},
        {"no shield", false, false, true, true},
        {"dead", true, true, true, true},
        {"out of guard", true, false, false, true},
    };
    for (const ShieldCase& c : cases) {
        SCOPED_TRACE(c.name);
        Fighter& witch = speciesFighter("witch_05");
        ownerOf(witch).shield = c.shield;
        witch.target.hitPoints = c.dead ? 0 : 100;
        // Without a state installed the witch is alive and shielded but not guarding, so in the
        // last row the missing guard is the only cause.
        if (c.guarding)
            install(witch, guardStateWitch, 3);
        MadeIcon icon(&witch, ICON_SHIELD);
        EXPECT_EQ(iconTests::shieldDown(&icon), c.down);
        fighters.pop_back();
    }
}

// The witch shows its shield icon on its first frame only, and only with its shield flag.
TEST_F(CustomStates, WitchShowsItsShieldIconOnceWhenShielded)
{
    // Sends icon creation to the test, which can then count what was made.
    combatWorld::hooks().createCombatIcon = makeIcon;
    for (const bool shielded : {true, false}) {
        SCOPED_TRACE(shielded);
        madeIcons.clear();
        combatGlobals().statusIcons.clear();
        Fighter& witch = speciesFighter("witch_05");
        ownerOf(witch).witch = shielded;
        install(witch, guardStateWitch, 3);
        // Five frames, because an icon made on each frame instead of just the first would show up
        // here as five.
        run(5);
        EXPECT_EQ(witch.ctl().customMove.subState, GS_NEUTRAL);
        ASSERT_EQ(madeIcons.size(), shielded ? 1u : 0u);
        if (shielded) {
            EXPECT_EQ(madeIcons[0]->id, ICON_SHIELD);
            EXPECT_EQ(madeIcons[0]->entries, std::vector<std::string>{"fx/fx_witch_shield"});
        }
        // The shared icon list lets go first, while the witch and her icon both still exist. The
        // witch goes next, and the icon with the next madeIcons.clear().
        combatGlobals().statusIcons.clear();
        fighters.pop_back();
    }
}

// ---- the sidekick's specials ----

TEST_F(CustomStates, BrolkSpecialNeedsAFullMeterOnTheGround)
{
    Fighter& brolk = speciesFighter("brolk");
    SpeciesOwner& owner = ownerOf(brolk);
    // Each refusal has a single cause: first the meter is just short of 1, then it is full but the
    // fighter is in the air.
    owner.meter = 0.99f;
    EXPECT_FALSE(tryCharacterSpecial(&brolk.attacker));
    owner.meter = 1.0f;
    brolk.ctl().setState(CS_AIR, false);
    EXPECT_FALSE(tryCharacterSpecial(&brolk.attacker));
    // A refused special must not spend the meter.
    EXPECT_EQ(owner.meter, 1.0f);
}

// The tables to load, how long Strong has been held in seconds, and whether the yawn should start.
struct YawnCase {
    const char* name;
    const char* tables;
    f32 heldTime;
    bool starts;
};

// Holds the three rows the yawn needs: the intro, the wave and the intro's charge factor. Each of
// the last three cases leaves out exactly one of them and holds long enough, so the missing row
// alone must stop the yawn.
constexpr const char* kYawnComplete = R"(
    combatattackdata_list = {
        { char = "maiden", name = "yawn_intro", atklvl = 1 },
        { char = "maiden", name = "sleep_wave", type = "no_anim", atklvl = 1 },
    }
    combatattackproperties_list = { { char = "maiden", name = "yawn_intro", type = 19, chargelevel = 2 } }
)";

// "charge_time" is 0 in the fixture: the threshold is set per case through the tuning below.
const YawnCase kYawnCases[] = {
    {"HeldLongEnough", kYawnComplete, 1.0f, true},
    {"HeldTooBriefly", kYawnComplete, 0.9f, false},
    {"NoYawnIntro", R"(
        combatattackdata_list = { { char = "maiden", name = "sleep_wave", type = "no_anim" } }
        combatattackproperties_list = { { char = "maiden", name = "yawn_intro", type = 19, chargelevel = 2 } }
    )",
     1.0f, false},
    {"NoChargeFactor", R"(
        combatattackdata_list = { { char = "maiden", name = "yawn_intro" },
                                  { char = "maiden", name = "sleep_wave", type = "no_anim" } }
        combatattackproperties_list = {}
    )",
     1.0f, false},
    {"NoSleepWave", R"(
        combatattackdata_list = { { char = "maiden", name = "yawn_intro" } }
        combatattackproperties_list = { { char = "maiden", name = "yawn_intro", type = 19, chargelevel = 2 } }
    )",
     1.0f, false},
};

class YawnStart : public CustomStates, public testing::WithParamInterface<YawnCase> {};

// Strong held "charge_time" x the intro's charge factor (0.5 x 2) starts the yawn; without the
// intro, its factor or the wave nothing starts.
TEST_P(YawnStart, NeedsItsDataAndALongEnoughHold)
{
    const YawnCase& c = GetParam();
    // Replaces the fixture's tables, and has to come before the fighter, since loading also fills
    // the species' slots again.
    loadTables(c.tables);
    // 0.5 times the charge level of 2 gives a threshold of 1.0 s: a hold of exactly 1.0 starts the
    // yawn, 0.9 does not.
    combatGlobals().tuning.chargeTime = 0.5f;
    Fighter& maiden = speciesFighter("maiden");
    // Both are needed to stand for a held button: the pad says that Strong is down now, heldTime
    // says for how long.
    InputManager::instance()->pad(0).value[CB_STRONG] = 1.0f;
    combatButtonState().strong.heldTime = c.heldTime;
    // The result is false even when the yawn starts, so callers cannot tell a start from it; the
    // control's state below shows what happened.
    EXPECT_FALSE(tryCharacterSpecial(&maiden.attacker));
    EXPECT_EQ(maiden.ctl().customStateFn == customStateSleepySidekick, c.starts);
    EXPECT_EQ(maiden.ctl().state == CS_CUSTOMSTATE, c.starts);
    if (c.starts) {
        EXPECT_EQ(maiden.ctl().customMove.kind, 1u);
        EXPECT_EQ(maiden.ctl().customMove.firstFrame, 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Data, YawnStart, testing::ValuesIn(kYawnCases),
                         [](const testing::TestParamInfo<YawnCase>& info) { return info.param.name; });

// Letting Strong go within 0.75 s cuts the yawn short; later it plays the yawn's end.
TEST_F(CustomStates, YawnReleasedEarlyEndsReleasedLateWindsDown)
{
    for (const bool late : {false, true}) {
        SCOPED_TRACE(late ? "late" : "early");
        Fighter& maiden = speciesFighter("maiden");
        // Each step has a slot of its own, so the slot that is playing tells which part of the
        // yawn has been reached.
        giveCombo(maiden, {{"yawn_intro", ANIM_IDLE_2}, {"yawn_loop", ANIM_FIDGET_1}, {"yawn_end", 32}});
        InputManager::instance()->pad(0).value[CB_STRONG] = 1.0f;
        install(maiden, customStateSleepySidekick, 1);
        // 50 frames are 0.83 s and 30 are 0.5 s, one on each side of the 0.75 s limit.
        run(late ? 50 : 30);
        EXPECT_EQ(maiden.playing(), ANIM_IDLE_2);
        InputManager::instance()->pad(0).value[CB_STRONG] = 0.0f;
        run(1);
        if (late) {
            EXPECT_EQ(maiden.ctl().customStateFn, customStateSleepySidekick);
            // Sub-state 2 plays the third step, "yawn_end", straight from the intro; the loop is
            // left out when Strong is let go this early in the yawn.
            EXPECT_EQ(maiden.ctl().customMove.subState, 2u);
            EXPECT_EQ(maiden.playing(), 32);
        } else {
            EXPECT_EQ(maiden.ctl().customStateFn, nullptr);
        }
        fighters.pop_back();
    }
}

TEST_F(CustomStates, YawnRunsItsIntroIntoItsLoop)
{
    Fighter& maiden = speciesFighter("maiden");
    // The intro gets ANIM_BLOCK here because its end is awaited, and that clip's known length of 1
    // s makes 60 frames.
    giveCombo(maiden, {{"yawn_intro", ANIM_BLOCK}, {"yawn_loop", ANIM_FIDGET_1}, {"yawn_end", 32}});
    InputManager::instance()->pad(0).value[CB_STRONG] = 1.0f;
    install(maiden, customStateSleepySidekick, 1);
    run(1);
    EXPECT_EQ(maiden.playing(), ANIM_BLOCK);
    const int intro = runUntil(120, [&] { return maiden.ctl().customMove.subState == 1; });
    EXPECT_GE(intro, 58); // "bp_block" lasts 1 s
    EXPECT_LE(intro, 62);
    EXPECT_EQ(maiden.playing(), ANIM_FIDGET_1);
    // The combo's step moves along with the sub-state: 1 is "yawn_loop".
    EXPECT_EQ(maiden.attacker.moveSet.combos.back().step, 1);
}

// Each wave may put a target to sleep; one entry into the yawn strikes it once at most, whatever
// the number of its waves, and the next entry may strike it again.
TEST_F(CustomStates, YawnWaveStrikesATargetOncePerEntry)
{
    // The waves strike by chance. A fixed seed makes the rolls repeat from run to run.
    std::srand(7);
    Fighter& maiden = speciesFighter("maiden", 0.0f, 0.0f, 0);
    Fighter& sleeper = fighter(0.0f, 3.0f, 1);
    InputManager::instance()->pad(0).value[CB_STRONG] = 1.0f;
    std::vector<u32> ids;
    for (int entry = 0; entry < 2; ++entry) {
        SCOPED_TRACE(entry);
        // A new combo entry starts at step 0 again, where the old one would still stand at the
        // step the last yawn reached.
        maiden.attacker.moveSet.combos.clear();
        giveCombo(maiden, {{"yawn_intro", ANIM_IDLE_2}, {"yawn_loop", ANIM_FIDGET_1}, {"yawn_end", 32}});
        install(maiden, customStateSleepySidekick, 1);
        run(300); // 5 s: six waves, the later ones at a 0.85 chance
        // One hit after the first entry, two after the second; a further wave striking the same
        // target would raise the count.
        ASSERT_EQ(sleeper.target.taken.size(), std::size_t(entry + 1));
        const HitRecord& hit = sleeper.target.taken.back();
        EXPECT_EQ(hit.attack->name, "sleep_wave");
        EXPECT_EQ(hit.hitId, maiden.attacker.hitId);
        ids.push_back(hit.hitId);
        // Ends the yawn, so that the next install counts as a new entry.
        maiden.ctl().endMove(0);
    }
    // The hit id is what separates the entries: the waves of one yawn share it, and a new yawn
    // brings a new one.
    EXPECT_NE(ids[0], ids[1]);
}

// The sleeping float keeps its stick value in the bits of the integer sub-state. Copying the bytes
// leaves them as they are, whereas a cast would convert the number: 1.0f is stored as 0x3F800000,
// not as 1.
f32 stickOf(const CustomMove& move)
{
    f32 s;
    std::memcpy(&s, &move.subState, sizeof s);
    return s;
}
// The counterpart of stickOf, used to steer the float in place of the pad.
void setStick(CustomMove& move, f32 s)
{
    std::memcpy(&move.subState, &s, sizeof s);
}

TEST_F(CustomStates, SleepingFloatSinksSteersAndLands)
{
    Fighter& maiden = speciesFighter("maiden", 0.0f, 0.0f);
    maiden.data.gravityscaler = 2.0f;
    // Starts the body 2 above its standing height. Sinking at 0.35 per second takes more than 5 s
    // over that, which leaves time to steer and brake before it lands.
    maiden.body->setOrigin({0.0f, 0.0f, controltest::kStanding + 2.0f}, maiden.body->getOrientation());
    install(maiden, customStateFloatAsleep, 4);
    CombatControl& ctl = maiden.ctl();
    run(1);
    EXPECT_EQ(maiden.playing(), kSlotIntroFloat);
    EXPECT_TRUE(ctl.mover.active);
    // The mover keeps a tenth of the body's gravity (times "gravityscaler") for its end.
    EXPECT_NEAR(ctl.mover.savedGravity, 1.0f * 2.0f * 0.1f, 1e-6f);
    // With no gravity and a kinematic body, the mover's velocity alone carries the fighter, hence
    // the steady sinking speed checked below.
    EXPECT_EQ(maiden.frame()->settings.gravityCoefficient, 0.0f);
    EXPECT_TRUE(maiden.frame()->kinematic);
    EXPECT_NEAR(ctl.mover.velocity.z, -0.35f, 1e-6f);

    // Full stick towards +y: 5 per second squared, capped at 3.
    setStick(ctl.customMove, 1.0f);
    // 45 frames are 0.75 s. At 5 per second squared that would give 3.75, so reading 3 shows the
    // cap; the 0.3 s intro has also given way to the idle by then.
    run(45);
    EXPECT_EQ(maiden.playing(), kSlotFloatIdle);
    EXPECT_NEAR(ctl.mover.velocity.y, 3.0f, 1e-4f);
    EXPECT_NEAR(ctl.mover.velocity.x, 0.0f, 1e-4f);
    EXPECT_NEAR(stickOf(ctl.customMove), 1.0f, 0.0f);

    // Let go: about 2 per second squared (the brake follows the whole velocity, sinking
    // included, so it fades out near the stop), never backwards.
    setStick(ctl.customMove, 0.0f);
    run(30);
    // Half a second of braking at about 2 per second squared takes the speed from 3 to 2.
    EXPECT_NEAR(ctl.mover.velocity.y, 2.0f, 0.05f);
    f32 slowest = ctl.mover.velocity.y;
    const int stopped = runUntil(120, [&] {
        // The lowest speed of all frames is kept, since a brief swing backwards could be over
        // before the loop ends.
        slowest = std::fmin(slowest, ctl.mover.velocity.y);
        return ctl.mover.velocity.y < 0.01f || ctl.customStateFn == nullptr;
    });
    EXPECT_LE(stopped, 100); // 1.5 s at the full brake, then its fading tail
    EXPECT_GE(slowest, 0.0f);
    // Losing its drift does not end the float; it is still in the air and goes on sinking until it
    // lands.
    EXPECT_EQ(ctl.customStateFn, customStateFloatAsleep);

    const int landed = runUntil(600, [&] { return ctl.customStateFn == nullptr; });
    EXPECT_LE(landed, 600);
    // The body ends up with its own coefficient of 1, not with the reduced 0.2 the mover had
    // saved.
    EXPECT_EQ(maiden.frame()->settings.gravityCoefficient, 1.0f);
    EXPECT_FALSE(maiden.frame()->kinematic);
    EXPECT_FALSE(ctl.mover.active);
    EXPECT_NE(ctl.state, CS_CUSTOMSTATE);
}

// A wall ahead stops the float's drift once it is within the mover's radius + 0.2 of it.
TEST_F(CustomStates, SleepingFloatStopsShortOfAWall)
{
    resbuild::NodeGraphDescription graph;
    graph.nodes.push_back(graphNode("transform", "level"));
    resbuild::PhysicsPackfile& physics = graph.physics;
    // The floor's top lies at -0.5 + 0.5 = 0, and the wall's near face at 2.1 - 0.1 = 2.0.
    physics.addBody("floor", physics.addBox(30, 30, 0.5f), phys::MOTION_FIXED, 0, 0, -0.5f, 0);
    physics.addBody("wall", physics.addBox(15.0f, 0.1f, 5.0f), phys::MOTION_FIXED, 0.0f, 2.1f, 0.0f, 0);
    physics.addSystemOfAll("level");
    // Takes the place of the fixture's floor, so it has to bring a floor of its own along with the
    // wall.
    floor = std::make_unique<BuiltGraph>(graph);
    Fighter& maiden = speciesFighter("maiden");
    maiden.body->setOrigin({0.0f, 0.0f, controltest::kStanding + 2.0f}, maiden.body->getOrientation());
    install(maiden, customStateFloatAsleep, 4);
    run(1);
    setStick(maiden.ctl().customMove, 1.0f);
    // Two seconds at full stick would carry a free float about 5 forward, far past the wall, while
    // it sinks only 0.7 of its 2. Both the stop and the float still running therefore mean
    // something.
    run(120);
    ASSERT_EQ(maiden.ctl().customStateFn, customStateFloatAsleep);
    EXPECT_EQ(maiden.ctl().mover.velocity.y, 0.0f);
    // The face is at 2.0; the ray reaches 0.6 + 0.2 ahead of the body.
    EXPECT_GT(maiden.body->getPosition().y, 1.0f);
    // 2.0 less 0.8 puts the stop near 1.2.
    EXPECT_LT(maiden.body->getPosition().y, 1.3f);
}

TEST_F(CustomStates, FloatInterruptedGivesTheBodyItsGravityBack)
{
    Fighter& maiden = speciesFighter("maiden");
    install(maiden, customStateFloatAsleep, 4);
    run(2);
    ASSERT_TRUE(maiden.frame()->kinematic);
    // No frame runs after this call, so leaving the state must itself undo the mover: gravity and
    // the kinematic flag have to be back by the time it returns.
    maiden.ctl().setState(CS_HIT, false);
    EXPECT_EQ(maiden.ctl().customStateFn, nullptr);
    EXPECT_EQ(maiden.frame()->settings.gravityCoefficient, 1.0f);
    EXPECT_FALSE(maiden.frame()->kinematic);
}

TEST_F(CustomStates, RagdollLeadInPlaysThenWaitsOutTheRagdollTime)
{
    Fighter& maiden = speciesFighter("maiden");
    SpeciesOwner& owner = ownerOf(maiden);
    owner.ragdoll = -0.5f; // the script's ragdoll time, held negative through the lead-in
    install(maiden, customStateRagdoll, 0);
    // The move is given the address of the owner's timer, so the state and the countdown below
    // work on the same value.
    maiden.ctl().customMove.param.pointer = &owner.ragdoll;
    MadeIcon icon(&maiden, ICON_ASLEEP);

    run(1);
    EXPECT_EQ(maiden.playing(), kSlotPreRagdoll);
    EXPECT_FALSE(iconTests::ragdollOver(&icon));
    const int leadIn = runUntil(60, [&] { return maiden.ctl().customMove.subState == 1; });
    EXPECT_GE(leadIn, 17); // "pre_ragdoll" lasts 0.3 s
    EXPECT_LE(leadIn, 20);
    // The lead-in's end flips the sign: -0.5 held the length of the ragdoll without counting as
    // running time, and 0.5 now starts the countdown.
    EXPECT_EQ(owner.ragdoll, 0.5f);
    EXPECT_FALSE(iconTests::ragdollOver(&icon));

    // The character's update counts the ragdoll time down; the state ends once it runs out.
    const int ragdoll = runUntil(60, [&] {
        // The test counts down in place of the character's update. 0.5 s is 30 frames.
        owner.ragdoll -= kStep;
        return maiden.ctl().customStateFn == nullptr;
    });
    EXPECT_GE(ragdoll, 30);
    EXPECT_LE(ragdoll, 32);
    // The icon lasted through both the lead-in and the ragdoll and may go only now.
    EXPECT_TRUE(iconTests::ragdollOver(&icon));
}

// ---- jumps and leaps ----

TEST_F(CustomStates, GnomeJumpArcsForwardAndEndsOnLanding)
{
    Fighter& gnome = speciesFighter("gnome");
    install(gnome, customStateGnomeJump, 1);
    const Vec3 start = gnome.body->getPosition();
    run(1);
    CombatControl& ctl = gnome.ctl();
    EXPECT_NEAR(ctl.mover.velocity.x, 0.0f, 1e-5f);
    EXPECT_NEAR(ctl.mover.velocity.y, 4.0f, 1e-5f);
    EXPECT_NEAR(ctl.mover.velocity.z, 4.0f, 1e-5f);
    EXPECT_EQ(ctl.mover.acceleration.z, -12.0f);

    // Up at 4 and back under 12: 2/3 s of flight, 8/3 forward.
    const int landed = runUntil(90, [&] { return ctl.customStateFn == nullptr; });
    // 2/3 s is 40 frames.
    EXPECT_GE(landed, 38);
    EXPECT_LE(landed, 44);
    EXPECT_EQ(ctl.state, CS_GROUND);
    EXPECT_FALSE(ctl.mover.active);
    EXPECT_NEAR(gnome.body->getPosition().y - start.y, 8.0f / 3.0f, 0.3f);
}

// A fighter where the gnome comes down takes the jump's hit once, and only when of another side.
TEST_F(CustomStates, GnomeJumpStrikesEachFoeOnceAndNoFriend)
{
    for (const u32 team : {1u, 0u}) {
        SCOPED_TRACE(team);
        Fighter& gnome = speciesFighter("gnome", 0.0f, 0.0f, 0);
        // At 2.2 the other fighter stands near the end of the 2.67 long jump, where the gnome is
        // coming down.
        Fighter& other = fighter(0.0f, 2.2f, team);
        install(gnome, customStateGnomeJump, 1);
        runUntil(90, [&] { return gnome.ctl().customStateFn == nullptr; });
        if (team == 0) {
            EXPECT_TRUE(other.target.taken.empty());
        } else {
            // Their contact can last several frames; the count of one shows that the later ones do
            // not strike again.
            ASSERT_EQ(other.target.taken.size(), 1u);
            EXPECT_EQ(other.target.taken[0].attack->charKey, "gnome");
            EXPECT_EQ(other.target.taken[0].hitId, gnome.attacker.hitId);
        }
        // Both fighters of this turn go, the other one first and then the gnome.
        fighters.pop_back();
        fighters.pop_back();
    }
}

struct LeapCase {
    const char* name;
    f32 distance;
    f32 flightTime; // 1.115 log10 of the distance clamped to [1.05, 10]
};

class LeapAim : public CustomStates, public testing::WithParamInterface<LeapCase> {};

// The leap's start velocity reaches the target in 1.115 log10(r) seconds, r clamped: a target at
// 0.5 counts as 1.05 away (unclamped its flight time would be negative), one at 20 as 10.
TEST_P(LeapAim, FlightTimeGrowsWithTheClampedDistance)
{
    const LeapCase& c = GetParam();
    Fighter& leaper = speciesFighter("ctl_fighter");
    // (0.6, 0.8) has length 1, so the target stands exactly c.distance away, in a direction the
    // leaper does not face yet.
    Fighter& target = fighter(c.distance * 0.6f, c.distance * 0.8f, 1);
    leaper.attacker.attack = findAttackData("ctl_fighter", "attack_leap_antic", nullptr, 0);
    leaper.ctl().thrownLink.set(&target);
    install(leaper, customStateLeapAttack, 2);
    // Both positions are read before the frame, because the launch is worked out from where the
    // two stand at its start.
    const Vec3 from = leaper.body->getPosition();
    const Vec3 to = target.body->getPosition();
    // Up leans along the facing, which is already the target's by the end of the frame.
    const Vec3 up = vec3Normalized({0.6f, 0.8f, 1.0f});
    // One frame is enough for the velocity to be set, even for the target at 20, although property
    // 18 names a range of 1 to 3. The range check has its own test below.
    run(1);
    const Vec3 expected = launchVelocity(from, to, up, c.flightTime, 9.8f);
    const Vec3 v = leaper.ctl().mover.velocity;
    // The closest case flies for only about 0.024 s and so needs a far greater speed than the
    // others; the tolerance therefore grows with the expected value, with a small fixed part for
    // components near zero.
    EXPECT_NEAR(v.x, expected.x, 1e-3f * std::fabs(expected.x) + 1e-4f);
    EXPECT_NEAR(v.y, expected.y, 1e-3f * std::fabs(expected.y) + 1e-4f);
    EXPECT_NEAR(v.z, expected.z, 1e-3f * std::fabs(expected.z) + 1e-4f);
    // It now faces the target.
    Vec3 forward;
    // A body's forward direction is its local y axis.
    quatAxisY(forward, leaper.body->getOrientation());
    EXPECT_NEAR(forward.x, 0.6f, 1e-4f);
    EXPECT_NEAR(forward.y, 0.8f, 1e-4f);
}

const LeapCase kLeapCases[] = {
    {"Closer", 0.5f, 1.115f * 0.0211893f}, // log10 1.05
    {"Within", 4.0f, 1.115f * 0.6020600f}, // log10 4
    {"Farther", 20.0f, 1.115f},            // log10 10
};

INSTANTIATE_TEST_SUITE_P(Distances, LeapAim, testing::ValuesIn(kLeapCases),
                         [](const testing::TestParamInfo<LeapCase>& info) { return info.param.name; });

// The wind-up ends: a target within the property-18 range (1 to 3) is leapt at, one that left it
// cancels the leap.
TEST_F(CustomStates, LeapLaunchesOnlyAtATargetInRange)
{
    for (const f32 distance : {2.0f, 5.0f}) {
        SCOPED_TRACE(distance);
        Fighter& leaper = speciesFighter("ctl_fighter");
        Fighter& target = fighter(0.0f, distance, 1);
        giveCombo(
            leaper,
            {{"attack_leap_antic", ANIM_SKID}, {"leap_flight", ANIM_JUMP_UP}, {"leap_land", ANIM_JUMP_LAND}});
        leaper.attacker.attack = findAttackData("ctl_fighter", "attack_leap_antic", nullptr, 0);
        // The wind-up lasts as long as the animation that is playing, so the skid has to start
        // before the state goes in. Its 0.3 s make 18 frames.
        leaper.ctl().playAnim(ANIM_SKID, 5, 0.2f, 0.0f);
        leaper.ctl().thrownLink.set(&target);
        install(leaper, customStateLeapAttack, 2);
        // Stops on either outcome, the state ending or moving on from the wind-up, so the same
        // wait serves both distances.
        const int windUp = runUntil(60, [&] {
            return leaper.ctl().customStateFn == nullptr || leaper.ctl().customMove.subState != 0;
        });
        EXPECT_LE(windUp, 22); // "bp_skid" lasts 0.3 s
        if (distance < 3.0f) {
            EXPECT_EQ(leaper.ctl().customMove.subState, 1u);
            EXPECT_TRUE(leaper.ctl().mover.active);
            EXPECT_EQ(leaper.playing(), ANIM_JUMP_UP);
            ASSERT_NE(leaper.attacker.attack, nullptr);
            // The launch also moves the attack on to the combo's second step, along with its
            // animation.
            EXPECT_EQ(leaper.attacker.attack->name, "leap_flight");
        } else {
            // A cancelled leap ends the whole state at once, without flight or landing.
            EXPECT_EQ(leaper.ctl().customStateFn, nullptr);
            EXPECT_FALSE(leaper.ctl().mover.active);
        }
        fighters.pop_back();
        fighters.pop_back();
    }
}

// Wind-up, a rise at 9 under 25 (0.72 s in the air, 1.62 up), then the landing move to its end.
TEST_F(CustomStates, SuperJumpWindsUpFliesAndLands)
{
    Fighter& jumper = speciesFighter("ctl_fighter");
    giveCombo(jumper, {{"superjump_antic", ANIM_SKID},
                       {"superjump_flight", ANIM_JUMP_UP},
                       {"superjump_land", ANIM_JUMP_LAND}});
    jumper.attacker.attack = findAttackData("ctl_fighter", "superjump_antic", nullptr, 0);
    jumper.ctl().playAnim(ANIM_SKID, 5, 0.2f, 0.0f);
    install(jumper, customStateSuperJump, 2);
    CombatControl& ctl = jumper.ctl();
    // The height before the jump, from which the peak is measured.
    const f32 ground = jumper.body->getPosition().z;

    const int windUp = runUntil(60, [&] { return ctl.customMove.subState == 1; });
    EXPECT_GE(windUp, 17); // "bp_skid" lasts 0.3 s
    EXPECT_LE(windUp, 20);
    EXPECT_EQ(jumper.playing(), ANIM_JUMP_UP);
    EXPECT_EQ(ctl.mover.velocity.z, 9.0f);

    f32 highest = ground;
    const int flight = runUntil(90, [&] {
        // The condition is also used to watch the height, so the peak is caught without stopping
        // the flight.
        highest = std::fmax(highest, jumper.body->getPosition().z);
        return ctl.customMove.subState == 2;
    });
    // 2 x 9 / 25 is 0.72 s, about 43 frames.
    EXPECT_GE(flight, 40);
    EXPECT_LE(flight, 47);
    // 9 x 9 / (2 x 25) is 1.62.
    EXPECT_NEAR(highest - ground, 1.62f, 0.1f);
    EXPECT_EQ(jumper.playing(), ANIM_JUMP_LAND);
    EXPECT_FALSE(ctl.mover.active);

    const int landing = runUntil(60, [&] { return ctl.customStateFn == nullptr; });
    EXPECT_LE(landing, 20); // "bp_jump_land" lasts 0.3 s
    EXPECT_EQ(ctl.state, CS_GROUND);
}

TEST_F(CustomStates, FlailWaitsForContactThenForTheBlowToEnd)
{
    Fighter& hero = speciesFighter("ctl_fighter");
    // Nothing hands the dragon to the hero: the state finds it by itself, so it is enough that one
    // exists.
    std::unique_ptr<IceDragonControl> dragon(new IceDragonControl);
    dragon->state = IceDragonControl::kStateWingBlast;
    dragon->attackStage = 1;
    install(hero, customStateFlail, 0);
    CombatControl& ctl = hero.ctl();
    hero.frame()->contactCount = 0;
    // The control is ticked directly, not through run, so that the contact count stays what the
    // test has set.
    ctl.tick(&kStep);
    EXPECT_EQ(ctl.customMove.subState, 0u);

    hero.frame()->contactCount = 1;
    ctl.tick(&kStep);
    EXPECT_EQ(ctl.customMove.subState, 1u);
    EXPECT_EQ(hero.playing(), kSlotFlail);
    ctl.tick(&kStep);
    EXPECT_EQ(ctl.customStateFn, customStateFlail);

    // Stage 2 means the blow is over, and that ends the flail although the dragon is still in its
    // wing blast state.
    dragon->attackStage = 2;
    ctl.tick(&kStep);
    EXPECT_EQ(ctl.customStateFn, nullptr);
}

TEST_F(CustomStates, FlailEndsWhenTheDragonLeavesItsBlowOrIsGone)
{
    Fighter& hero = speciesFighter("ctl_fighter");
    std::unique_ptr<IceDragonControl> dragon(new IceDragonControl);
    dragon->state = IceDragonControl::kStateWingBlast;
    // The attack stage is left untouched here, so the end below comes from the dragon's state
    // alone.
    install(hero, customStateFlail, 0);
    CombatControl& ctl = hero.ctl();
    hero.frame()->contactCount = 1;
    ctl.tick(&kStep);
    ASSERT_EQ(ctl.customStateFn, customStateFlail);
    dragon->state = IceDragonControl::kStateNeutral;
    ctl.tick(&kStep);
    EXPECT_EQ(ctl.customStateFn, nullptr);

    install(hero, customStateFlail, 0);
    dragon->state = IceDragonControl::kStateWingBlast;
    ctl.tick(&kStep);
    ASSERT_EQ(ctl.customStateFn, customStateFlail);
    // The state must cope with the dragon being destroyed between two ticks, so it cannot rely on
    // a pointer kept from an earlier one.
    dragon.reset();
    ctl.tick(&kStep);
    EXPECT_EQ(ctl.customStateFn, nullptr);
}

} // namespace
