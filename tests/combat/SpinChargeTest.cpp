/*
 * Steps the spin charge one frame at a time and checks how tapping or turning the stick raises it,
 * how idle frames drain it, and that it stays between 0 and 1. The charge lives in the shared
 * button state and the taps come from pad 0, so the setup clears both after the settings and
 * properties are read from the script.
 */
#include "combat/CombatButtonState.h"

#include "input/InputManager.h"
#include "input/PadState.h"
#include "tests/combat/CombatDataFixture.h"

namespace {

constexpr f32 kFrame = 1.0f / 60.0f;

class SpinCharge : public CombatData {
protected:
    void SetUp() override
    {
        CombatData::SetUp();
        run(R"(
combat_data_stuff = { spin_atrophy_rate = 0.5, input_spin_threshhold = 3 }
combatattackproperties_list = {
    { char = "hero", name = "tap", type = 12, tap = { 1 }, tap_rate = 4 },
    { char = "hero", name = "spin", type = 12, stick = true, spin_rate = 90 },
}
)");
        CombatAttackProperties::loadList("hero");
        readSpinInputSettings();
        state().charge = 0.0f;
        state().timeSinceTap = 0.0f;
        state().stickTurn = 0.0f;
        pad().clear();
        tapAttack = attack("tap");
        spinAttack = attack("spin");
    }
    void TearDown() override
    {
        pad().clear();
        CombatData::TearDown();
    }
    static CombatButtonState& state() { return combatButtonState(); }
    static PadState& pad() { return InputManager::instance()->pad(0); }
    static CombatAttackData attack(const char* name)
    {
        CombatAttackData record;
        record.charKey = "hero";
        record.name = name;
        // The hit type is a bit mask. Bit 12 matches type = 12 in the property records, which are
        // found by character and name.
        record.hittype = u64(1) << 12;
        return record;
    }
    // One frame: the Attack button tapped or not, its latch released as the input manager does.
    f32 frame(const CombatAttackData& record, bool tap)
    {
        pad().value[CB_ATTACK] = tap ? 1.0f : 0.0f;
        const f32 charge = spinChargeOf(&record, kFrame);
        pad().value[CB_ATTACK] = 0.0f;
        pad().latch[CB_ATTACK] = 0;
        return charge;
    }

    CombatAttackData tapAttack;
    CombatAttackData spinAttack;
};

TEST_F(SpinCharge, SettingsAreReadAtStart)
{
    EXPECT_EQ(state().spinAtrophyRate, 0.5f);
    EXPECT_EQ(state().spinThreshold, 3.0f);
    EXPECT_EQ(state().loaded, 1);
}

TEST_F(SpinCharge, FastTapsChargeAndIdleFramesDrain)
{
    // A tap after a second: 1 tap a second against 4 wanted gives a quarter of the full step.
    for (int i = 0; i < 60; ++i)
        frame(tapAttack, false);
    // The charge began at 0, so a second of draining must leave it there.
    EXPECT_EQ(state().charge, 0.0f) << "drained to 0, not below";
    EXPECT_NEAR(frame(tapAttack, true), 0.25f * 0.5f, 1e-4f);
    EXPECT_EQ(state().chargeSources, 1.0f);
    // Tapping eight times a second adds the full step each time.
    const f32 before = state().charge;
    for (int i = 0; i < 7; ++i)
        frame(tapAttack, false);
    // Seven idle frames cost 7 / 60 * 0.5, about 0.058, which takes the charge from 0.125 to
    // 0.067.
    EXPECT_NEAR(state().charge, before - 7 * kFrame * 0.5f, 1e-4f);
    // The tap comes 8 frames after the last one, 7.5 taps a second against 4 wanted. The ratio is
    // held at 1, so the step is 0.5 and not more.
    EXPECT_NEAR(frame(tapAttack, true), before - 7 * kFrame * 0.5f + 0.5f, 1e-4f);
    for (int i = 0; i < 4; ++i)
        frame(tapAttack, true);
    EXPECT_EQ(state().charge, 1.0f) << "capped at 1";
}

TEST_F(SpinCharge, AStickPatternNeverDrainsWhileItRuns)
{
    state().charge = 0.5f;
    state().stickTurn = 0.0f;
    for (int i = 0; i < 30; ++i)
        frame(spinAttack, false);
    // With a tap pattern, thirty idle frames would have cost 0.25.
    EXPECT_EQ(state().charge, 0.5f) << "the stick counts as active even at rest";
    state().stickTurn = 0.7853982f; // a quarter of the 90 degrees a second
    // 0.7853982 radians is 45 degrees, half of spin_rate, so half of the full 0.5 step is added
    // and the charge ends at 0.75.
    EXPECT_NEAR(frame(spinAttack, false), 0.5f + 0.5f * 0.5f, 1e-4f);
}

TEST_F(SpinCharge, NoChargeWithoutThePattern)
{
    state().charge = 0.5f;
    CombatAttackData plain = attack("jab");
    // Bit 12 is set but no property record is named jab, so the lookup fails after the hit type
    // has passed.
    EXPECT_EQ(spinChargeOf(&plain, kFrame), 0.0f) << "no property record";
    plain.hittype = 0;
    EXPECT_EQ(spinChargeOf(&plain, kFrame), 0.0f);
    EXPECT_EQ(spinChargeOf(nullptr, kFrame), 0.0f);
    // The zeros above are only return values; the stored charge is left alone for the attack that
    // does use it.
    EXPECT_EQ(state().charge, 0.5f);
}

} // namespace
