// The combat translator driving a real fighter through every part of its control: the stick walks
// the body through the world relative to the camera, and presses of the attack button step through
// a combo string.
#include "combat/CombatButtonState.h"
#include "combat/CombatHost.h"
#include "combat/CombatTranslator.h"
#include "gameobject/behavior/BehaviorCommand.h"
#include "tests/combat/ControlFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using controltest::Fighter;
using controltest::kStep;

constexpr f32 kHalf = 0.70710678f;
// The camera's Y axis along +X: a quarter turn clockwise about Z.
constexpr Quat kCameraAlongX = {0.0f, 0.0f, -kHalf, kHalf};
constexpr int kSquare = 0; // the basic attack's pad slot

using controltest::TestCamera;

TestCamera* g_camera = nullptr;

fw::GameObjectBase* topObject(s32 request)
{
    return request == 8 ? g_camera : nullptr;
}

class TranslatorWorld : public controltest::ControlWorld {
protected:
    void SetUp() override
    {
        ControlWorld::SetUp();
        combatButtonState().reset();
        g_camera = &camera;
        combatHost::setTopStateHooks(topObject, nullptr);
    }
    void TearDown() override
    {
        translator.reset();
        combatHost::setTopStateHooks(nullptr, nullptr);
        g_camera = nullptr;
        combatButtonState().reset();
        ControlWorld::TearDown();
    }

    // The player's only fighter, at the origin, driven by a translator of its own.
    Fighter& player()
    {
        translator.reset();
        fighters.clear();
        Fighter& f = fighter();
        f.owner.player = true;
        translator = std::make_unique<CombatTranslator>(command, &f);
        return f;
    }

    // One game frame with the translator as the driver: the pad, the combat input, the translator
    // (which ticks the control), the world, then the attackers.
    void step(int frames)
    {
        for (int i = 0; i < frames; ++i) {
            feedPad();
            combatButtonState().update(kStep);
            translator->update(kStep);
            physics.runSyncStep(kStep);
            clock.run(clock.currentTick + 1, 1.0f);
            physics.runSimulationStep(kStep);
            for (auto& f : fighters)
                f->attacker.update(kStep);
        }
    }

    TestCamera camera;
    BehaviorCommand command{23, nullptr, 1};
    std::unique_ptr<CombatTranslator> translator;
};

TEST_F(TranslatorWorld, TheStickWalksTheFighterAlongTheCamerasFrameAndReleasingItStops)
{
    struct Case {
        const char* name;
        Quat view;
        Vec2 stick;
        Vec3 direction; // the unit direction the fighter walks
    };
    const Case cases[] = {
        {"camera Y along +X, stick up", kCameraAlongX, {0.0f, 1.0f}, {1.0f, 0.0f, 0.0f}},
        {"camera Y along +X, stick left", kCameraAlongX, {-1.0f, 0.0f}, {0.0f, 1.0f, 0.0f}},
        {"camera unturned, stick right", kQuatIdentity, {1.0f, 0.0f}, {1.0f, 0.0f, 0.0f}},
        {"camera unturned, stick down", kQuatIdentity, {0.0f, -1.0f}, {0.0f, -1.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        camera.view = c.view;
        Fighter& f = player();
        step(10);
        const Vec3 start = f.body->getPosition();
        play(stickRecording(60, c.stick.x, c.stick.y));
        // The first half second turns the fighter toward the stick as it sets off; by the second
        // it walks straight.
        step(30);
        const Vec3 turned = f.body->getPosition();
        step(30);
        const Vec3 end = f.body->getPosition();
        const Vec3 moved = end - start;
        EXPECT_GT(moved.x * c.direction.x + moved.y * c.direction.y, 1.0f);
        EXPECT_NEAR(moved.z, 0.0f, 0.05f) << "on the floor";
        const Vec3 straight = end - turned;
        EXPECT_GT(straight.x * c.direction.x + straight.y * c.direction.y, 0.5f);
        EXPECT_NEAR(straight.x * c.direction.y - straight.y * c.direction.x, 0.0f, 0.05f) << "not across it";
        Vec3 forward;
        quatAxisY(forward, f.body->getOrientation());
        EXPECT_NEAR(forward.x, c.direction.x, 1e-2f) << "facing the way it walks";
        EXPECT_NEAR(forward.y, c.direction.y, 1e-2f);

        // The stick at rest: the fighter comes to a stop and stays there.
        step(30);
        const Vec3 stopped = f.body->getPosition();
        step(30);
        const Vec3 drift = f.body->getPosition() - stopped;
        EXPECT_NEAR(drift.x, 0.0f, 1e-3f);
        EXPECT_NEAR(drift.y, 0.0f, 1e-3f);
        EXPECT_EQ(f.ctl().speed, 0.0f);
    }
}

TEST_F(TranslatorWorld, PressesInsideEachSwingStepThroughTheComboString)
{
    ASSERT_EQ(runScript(g_luaState, R"(combodefs = { { name = "three", characters = { "ctl_fighter" },
        range = 3, strings = { "attack_1", "attack_2", "attack_3" } } })"),
              "");
    freeLevelCombatTables();
    using Swings = std::vector<std::string>;
    struct Case {
        const char* name;
        std::vector<ButtonPress> presses;
        Swings swings; // the attacks in the order they start
    };
    // The second press lands early in the first swing, the third late in the second: each is kept
    // for the swing that follows. Without a further press the string stops.
    const Case cases[] = {
        {"one press", {{0, kSquare, 3}}, {"attack_1"}},
        {"two presses", {{0, kSquare, 3}, {5, kSquare, 3}}, {"attack_1", "attack_2"}},
        {"three presses",
         {{0, kSquare, 3}, {5, kSquare, 3}, {37, kSquare, 3}},
         {"attack_1", "attack_2", "attack_3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fighter& f = player();
        play(buttonRecording(120, c.presses));
        Swings swings;
        for (int i = 0; i < 120; ++i) {
            step(1);
            const CombatAttackData* attack = f.attacker.attack;
            if (attack && (swings.empty() || swings.back() != attack->name))
                swings.push_back(attack->name);
        }
        EXPECT_EQ(swings, c.swings);
    }
}

} // namespace
