/*
 * Drives a combat translator with recorded pad input and checks which requests and moves come out.
 * The translator under test is a subclass whose request and move steps are replaced by logs, so a
 * test decides what is granted and then reads the logs. A frame feeds the pad, updates the shared
 * button state, then runs the translator, which ticks the fighter's control, before the world
 * advances. The camera, prompts and player control reach the translator through global hooks that
 * read variables in this file, so the fixture sets them up and takes them down around every test.
 */
#include "combat/CombatTranslator.h"

#include "camera/CameraData.h"
#include "camera/ZUvoCam_3Platformer.h"
#include "camera/adapter/CameramanCamera.h"
#include "combat/CombatButtonState.h"
#include "combat/CombatHost.h"
#include "combat/CombatWorld.h"
#include "core/DebugOption.h"
#include "gameobject/behavior/BehaviorCommand.h"
#include "tests/combat/ControlFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using controltest::Fighter;
using controltest::kStep;
using Request = CombatTranslator::Request;

// The sine and cosine of 45 degrees. A quaternion holds half its angle, so z = -kHalf with w =
// kHalf turns by -90 degrees about Z.
constexpr f32 kHalf = 0.70710678f;
// The camera's Y axis along +X: a quarter turn clockwise about Z.
constexpr Quat kCameraAlongX = {0.0f, 0.0f, -kHalf, kHalf};

// Pad slots as the translator reads them.
constexpr int kSquare = 0;
constexpr int kTriangle = 1;
constexpr int kCross = 3;
constexpr int kGuardTrigger = 7;

using controltest::TestCamera;

// The hook functions and lambdas carry no state of their own, so they answer from these variables.
// A test changes one and the next frame sees it. SetUp puts them back because they outlive a
// single test.
fw::GameObjectBase* g_camera = nullptr;
Quat g_stateOrientation = kQuatIdentity;
bool g_playerControl = true;
bool g_prompt = false;
bool g_hudPrompt = false;

// Answers only request 8, the one for the camera; any other request gets null. With g_camera null
// the camera is missing too, which is how a test reaches the fallback to the state's orientation.
fw::GameObjectBase* topObject(s32 request)
{
    return request == 8 ? g_camera : nullptr;
}
bool topOrientation(Quat& out)
{
    out = g_stateOrientation;
    return true;
}

// A translator that writes down each request and move in place of making it; the gates answer as
// the test says. tick and the control's own calls (aim, leave guard) stay real.
class WatchingTranslator : public CombatTranslator {
public:
    using CombatTranslator::CombatTranslator;

    struct Move {
        f32 speed;
        Vec3 direction;
    };
    std::vector<Request> requests;
    std::vector<f32> specialHeld; // the special button's hold time at each charged special
    std::vector<Move> moves;
    // Indexed by the Request value. All start false, so a request is refused unless the test
    // grants it.
    bool grants[16] = {};

    int count(Request what) const
    {
        int n = 0;
        for (Request r : requests)
            n += r == what;
        return n;
    }

protected:
    // The request is logged before it is answered, so refused ones show up as well. The hold time
    // has to be copied here, because the shared button state has moved on by the time the test
    // looks.
    bool request(CombatControl&, Request what) override
    {
        requests.push_back(what);
        if (what == Request::ChargedSpecial)
            specialHeld.push_back(combatButtonState().special.heldTime);
        return grants[int(what)];
    }
    // Accepts every move and leaves the fighter where it is; tests judge the logged speed and
    // direction.
    bool tryMove(CombatControl&, f32 speed, const Vec3& direction) override
    {
        moves.push_back({speed, direction});
        return true;
    }
};

class Translator : public controltest::ControlWorld {
protected:
    void SetUp() override
    {
        ControlWorld::SetUp();
        combatButtonState().reset();
        combatButtonState().stick[0] = combatButtonState().stick[1] = 0.0f;
        cameraData() = CameraData::defaults();
        g_camera = nullptr;
        g_stateOrientation = kQuatIdentity;
        g_playerControl = true;
        g_prompt = false;
        combatHost::setTopStateHooks(topObject, topOrientation);
        combatHost::setCombatInput([] { return g_playerControl; });
        combatWorld::hooks().triggerPromptActive = [] { return g_prompt; };
        g_hudPrompt = false;
        combatHost::setPromptActive([] { return g_hudPrompt; });
        combatGlobals().tuning.attackRecCancelFrames = 10;
        combatGlobals().tuning.attackStartCancelFrames = 10;
        hero = &fighter();
        hero->owner.player = true;
        translator = std::make_unique<WatchingTranslator>(command, hero);
    }
    void TearDown() override
    {
        // The translator was built with a pointer to the hero, so it goes before the base fixture
        // is torn down. The hooks are cleared so that later tests don't get answers from this
        // file.
        translator.reset();
        combatHost::setTopStateHooks(nullptr, nullptr);
        combatHost::setCombatInput(nullptr);
        combatWorld::hooks().triggerPromptActive = nullptr;
        combatHost::setPromptActive(nullptr);
        cameraData() = CameraData::defaults();
        combatButtonState().reset();
        setSpeedy(false);
        ControlWorld::TearDown();
    }

    // One game frame with the translator as the hero's driver: the pad, the combat input, the
    // translator (which ticks the control), then the world and the attackers.
    void step(int frames = 1)
    {
        // The order matters: the button state must be updated from this frame's pad sample before
        // the translator reads it, or presses would arrive a frame late. Only the hero's attacker
        // is updated; an enemy added by a test gets no attacker update here.
        for (int i = 0; i < frames; ++i) {
            feedPad();
            combatButtonState().update(kStep);
            translator->update(kStep);
            physics.runSyncStep(kStep);
            clock.run(clock.currentTick + 1, 1.0f);
            physics.runSimulationStep(kStep);
            hero->attacker.update(kStep);
        }
    }
    void hold(f32 x, f32 y, int frames = 1)
    {
        play(stickRecording(frames, x, y));
        step(frames);
    }
    static void setSpeedy(bool on)
    {
        if (DebugOption* option = findDebugOption("1combat/speedy player"))
            option->value = on ? 1 : 0;
    }
    WatchingTranslator::Move lastMove() const
    {
        // A speed of -1 stands for no move at all. No case expects a negative speed, so a missing
        // move fails the comparison instead of reading the back of an empty vector.
        return translator->moves.empty() ? WatchingTranslator::Move{-1.0f, {}} : translator->moves.back();
    }

    BehaviorCommand command{23, nullptr, 1};
    Fighter* hero = nullptr;
    std::unique_ptr<WatchingTranslator> translator;
};

TEST(CombatTranslatorRecord, NamesItsParentAndTheBipedTypeName)
{
    const fw::RTTI* record = fw::RTTI::findByName("CombatTranslator");
    ASSERT_EQ(record, &CombatTranslator::classRecord());
    EXPECT_STREQ(record->baseName, "ZUvoBipedTranslator");
    EXPECT_EQ(record->createFn, nullptr);
}

TEST_F(Translator, StickMovesRelativeToTheCamera)
{
    struct Case {
        const char* name;
        bool camera;
        Quat view; // the camera's, or the top state's without one
        Vec2 stick;
        bool speedy;
        f32 speed;
        Vec3 direction;
    };
    // With the camera's Y along +X its X axis points along -Y, so stick left, (-1, 0), comes out
    // as +Y. The speedy row takes a stick length of 0.1 to a speed of 0.2.
    const Case cases[] = {
        {"camera Y along +X, stick up", true, kCameraAlongX, {0.0f, 1.0f}, false, 1.0f, {1.0f, 0.0f, 0.0f}},
        {"stick right turns clockwise", true, kQuatIdentity, {1.0f, 0.0f}, false, 1.0f, {1.0f, 0.0f, 0.0f}},
        {"no camera: the state's frame",
         false,
         kCameraAlongX,
         {-1.0f, 0.0f},
         false,
         1.0f,
         {0.0f, 1.0f, 0.0f}},
        {"length 0.1 moves slowly", true, kQuatIdentity, {0.0f, 0.1f}, false, 0.1f, {0.0f, 1.0f, 0.0f}},
        {"speedy doubles it", true, kQuatIdentity, {0.0f, 0.1f}, true, 0.2f, {0.0f, 1.0f, 0.0f}},
        {"length 0.05 is at rest", true, kCameraAlongX, {0.05f, 0.0f}, false, 0.0f, {0.0f, 0.0f, 0.0f}},
    };
    TestCamera camera;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        camera.view = c.view;
        // Camera and state get the same view, and g_camera alone decides which of the two is there
        // to be asked.
        g_stateOrientation = c.view;
        g_camera = c.camera ? &camera : nullptr;
        setSpeedy(c.speedy);
        hold(c.stick.x, c.stick.y);
        // The log is not cleared between cases, so the at-rest row needs a fresh move of speed 0.
        // If the translator logged nothing there, this would still be the speedy row's 0.2.
        const WatchingTranslator::Move move = lastMove();
        EXPECT_NEAR(move.speed, c.speed, 1e-5f);
        EXPECT_NEAR(move.direction.x, c.direction.x, 1e-5f);
        EXPECT_NEAR(move.direction.y, c.direction.y, 1e-5f);
        EXPECT_EQ(move.direction.z, 0.0f);
        const f32* published = combatButtonState().cameraMoveDirection;
        EXPECT_NEAR(published[0], c.speed > 0.0f ? c.direction.x : 0.0f, 1e-5f) << "the record's copy";
        EXPECT_NEAR(published[1], c.speed > 0.0f ? c.direction.y : 0.0f, 1e-5f);
    }
}

// A camera cut hands the translator the platformer camera's old frame; it keeps it while the stick
// stays within about 18 degrees of where it was, either way along it.
TEST_F(Translator, CameraCutKeepsTheStickFrameUntilTheStickTurns)
{
    ZUvoCam_3Platformer camera;
    // The live camera and the locked frame disagree on purpose: stick up is +X in the camera's
    // frame and +Y in the identity frame locked below, so the move's direction tells which one was
    // used.
    camera.getCamera()->setOrientation(kCameraAlongX);
    g_camera = &camera;
    struct Case {
        const char* name;
        Vec2 stick;
        bool keeps;
    };
    const f32 r = 3.14159265f / 180.0f;
    // Measured against stick up, 10 degrees gives a dot product of about 0.985 and 25 degrees
    // about 0.906, on either side of cos 18 = 0.951. Pulling back gives -1, which still lies along
    // the same line. A released stick has no direction to compare, and the lock ends.
    const Case cases[] = {
        {"turned 10 degrees", {std::sin(10 * r), std::cos(10 * r)}, true},
        {"pulled back along it", {0.0f, -1.0f}, true},
        {"turned 25 degrees", {std::sin(25 * r), std::cos(25 * r)}, false},
        {"let go", {0.0f, 0.0f}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CameraData& lock = cameraData();
        // Sets up a new cut for each case, since a case that turns the stick away ends the lock.
        // The first hold, stick up, is the direction the second one is compared with.
        lock.lockCtrlStickCamFrame = 1;
        lock.lockAmount = 1.0f;
        lock.lockedFrame = kQuatIdentity;
        translator->stickLocked = false;
        hold(0.0f, 1.0f);
        EXPECT_TRUE(translator->stickLocked);
        EXPECT_NEAR(lastMove().direction.y, 1.0f, 1e-5f) << "read in the locked frame, not along +X";
        hold(c.stick.x, c.stick.y);
        EXPECT_EQ(translator->stickLocked, c.keeps);
        EXPECT_EQ(lock.lockCtrlStickCamFrame != 0, c.keeps);
    }
    // The camera is a local of this test, so the global must not keep pointing at it.
    g_camera = nullptr;
}

// Only the platformer camera keeps a control frame: any other camera turns the stick by its own
// orientation, whatever the lock holds.
TEST_F(Translator, ACameraThatIsNoPlatformerCameraReadsTheStickInItsOwnFrame)
{
    TestCamera camera;
    camera.view = kCameraAlongX;
    g_camera = &camera;
    CameraData& lock = cameraData();
    // A full lock amount with an identity frame would turn stick up into +Y. The expected +X shows
    // that the lock was ignored.
    lock.lockAmount = 1.0f;
    lock.lockedFrame = kQuatIdentity;
    hold(0.0f, 1.0f);
    EXPECT_NEAR(lastMove().direction.x, 1.0f, 1e-5f) << "along the camera's +X, not the locked frame";
    lock.lockAmount = 0.0f;
    g_camera = nullptr;
}

TEST_F(Translator, LeavingAMoveTransitionUsesUpItsPress)
{
    struct Case {
        const char* name;
        int button; // -1: the stick
    };
    const Case cases[] = {{"jump", kCross}, {"square", kSquare}, {"triangle", kTriangle}, {"stick", -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CombatControl& control = hero->ctl();
        control.savedPosition = hero->body->getPosition();
        // At 20 units away the point can't be reached within the ten frames, so arrival can't be
        // what ends the transition; the press or the stick has to.
        control.movePoint = control.savedPosition + Vec3{0.0f, 20.0f, 0.0f}; // far: still on its way
        control.setState(CS_MOVETRANS, false);
        translator->requests.clear();
        // The button stays down for all ten frames, so the check covers the frames after the
        // transition ends and not just the one that ended it.
        if (c.button >= 0)
            play(buttonRecording(10, {{0, c.button, 10}}));
        else
            play(stickRecording(10, 0.0f, 1.0f));
        step(10);
        EXPECT_EQ(hero->ctl().getEffectiveState(), CS_GROUND);
        EXPECT_TRUE(translator->requests.empty()) << "no jump or attack from the press that ended it";
    }
}

TEST_F(Translator, ABurstConsumesSquareAndCrossUntilReleased)
{
    translator->grants[int(Request::Burst)] = true;
    play(buttonRecording(20, {{0, kSquare, 20}, {0, kCross, 20}}));
    step(1);
    EXPECT_EQ(translator->requests, std::vector<Request>{Request::Burst});
    // With the grant withdrawn, a press that was still available would fall through to a jump or a
    // basic attack and appear in the log. Further burst requests are allowed.
    translator->grants[int(Request::Burst)] = false;
    step(19);
    for (Request r : translator->requests)
        EXPECT_TRUE(r == Request::Burst) << "the held buttons stay used up: " << int(r);
}

TEST_F(Translator, ARefusedBurstLeavesThePressesToTheirOwnRequests)
{
    play(buttonRecording(3, {{0, kSquare, 3}, {0, kCross, 3}}));
    step(2);
    // Both presses are down from the first frame. Frame one asks for the burst, is refused and
    // asks for the jump; frame two asks for the burst again and then the basic attack, so square's
    // press has to survive the first frame.
    const std::vector<Request> expected = {Request::Burst, Request::Jump, Request::Burst,
                                           Request::BasicAttack};
    EXPECT_EQ(translator->requests, expected) << "jump first, square in the next frame";
}

TEST_F(Translator, GuardingBackdashesOncePerPress)
{
    translator->grants[int(Request::Guard)] = true;
    // Each entry is start frame, button and length. Cross is down in frames 2 to 13 and 20 to 31,
    // so asking on every held frame would give 24 backdashes instead of 2.
    play(buttonRecording(40, {{0, kGuardTrigger, 40}, {2, kCross, 12}, {20, kCross, 12}}));
    step(40);
    EXPECT_EQ(translator->count(Request::Backdash), 2);
    EXPECT_EQ(translator->count(Request::Jump), 0) << "X is the backdash while guarding";
}

TEST_F(Translator, EachPressAsksOnceAndEachReleaseOnce)
{
    // The last press is held for 15 frames and let go at frame 35, inside the 40 played, so its
    // release is logged too. Holding longer must not repeat the attack.
    play(buttonRecording(40, {{0, kSquare, 6}, {10, kSquare, 6}, {20, kSquare, 15}}));
    step(40);
    const std::vector<Request> expected = {Request::BasicAttack, Request::ReleaseAttack,
                                           Request::BasicAttack, Request::ReleaseAttack,
                                           Request::BasicAttack, Request::ReleaseAttack};
    EXPECT_EQ(translator->requests, expected);
}

TEST_F(Translator, HoldingTriangleChargesFromAQuarterSecond)
{
    play(buttonRecording(40, {{0, kTriangle, 30}}));
    step(40);
    ASSERT_EQ(translator->requests.front(), Request::Special) << "the press";
    EXPECT_EQ(translator->count(Request::Special), 2) << "the press and the release";
    // Without this check the loop below would pass on an empty list.
    ASSERT_FALSE(translator->specialHeld.empty());
    for (f32 held : translator->specialHeld)
        EXPECT_GE(held, CombatTranslator::kChargeHold);
    // Held 30 frames: from the 15th or 16th on, and in the frame it is let go, which keeps the time.
    EXPECT_GE(translator->count(Request::ChargedSpecial), 16);
    // Charging from the 15th frame through the 30th is 16 requests, plus one on release: 17.
    // Starting at the 16th gives 15 plus one: 16.
    EXPECT_LE(translator->count(Request::ChargedSpecial), 17);
}

// With a trigger's prompt up (or the HUD's) the square button is the trigger's, unless an enemy
// is within 2.
TEST_F(Translator, APromptTakesSquareUnlessAnEnemyIsClose)
{
    struct Case {
        const char* name;
        bool prompt; // the trigger's prompt record
        bool hud;    // the HUD's prompt
        f32 enemyAt; // distance ahead; 0: none
        bool attacks;
    };
    // The enemies at 1.5 and 2.5 sit on either side of the distance of 2.
    const Case cases[] = {
        {"no prompt", false, false, 0.0f, true},
        {"prompt, nobody near", true, false, 0.0f, false},
        {"the HUD's prompt, nobody near", false, true, 0.0f, false},
        {"prompt, enemy at 1.5", true, false, 1.5f, true},
        {"prompt, enemy at 2.5", true, false, 2.5f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_prompt = c.prompt;
        g_hudPrompt = c.hud;
        Fighter* enemy = nullptr;
        if (c.enemyAt > 0.0f) {
            enemy = &fighter(0.0f, c.enemyAt, 1);
            // Joining the group is a separate step from creating the fighter, so it has to be
            // undone by hand below.
            GameObjectManager::instance().addToGroup(12, enemy);
        }
        translator->requests.clear();
        play(buttonRecording(3, {{0, kSquare, 1}}));
        step(3);
        // Counts basic attacks alone, because letting go of square within the three frames can log
        // other requests.
        EXPECT_EQ(translator->count(Request::BasicAttack), c.attacks ? 1 : 0);
        if (enemy) {
            // The enemy leaves the group before it is destroyed, so the group never holds a dead
            // pointer. It was the last fighter added, so pop_back takes it and leaves the hero in
            // place.
            GameObjectManager::instance().removeFromGroup(12, enemy);
            fighters.pop_back();
        }
    }
}

TEST_F(Translator, PlayerControlOffHaltsAndReadsNothingYetTicks)
{
    CombatControl& control = hero->ctl();
    // Starts with a moving, still turning fighter, so that the halt shows: speed must drop from
    // 0.8 to 0 and the facing must count as reached.
    control.speed = 0.8f;
    control.facingReached = false;
    control.setState(CS_GUARD, true, 1); // acts on the next tick
    g_playerControl = false;
    play(buttonRecording(2, {{0, kSquare, 2}}, 0.0f, 1.0f));
    step(1);
    EXPECT_EQ(control.state, CS_GUARD) << "the tick ran";
    EXPECT_EQ(control.speed, 0.0f);
    EXPECT_TRUE(control.facingReached);
    EXPECT_TRUE(translator->requests.empty());
    EXPECT_TRUE(translator->moves.empty());

    g_playerControl = true;
    // Square is still held in this second frame of the recording, so the attack is asked for now,
    // one frame after the press began.
    step(1);
    EXPECT_EQ(translator->count(Request::BasicAttack), 1) << "the press was not used up while off";
}

TEST_F(Translator, WithoutAnOwnerOrAControlNothingHappens)
{
    hero->ctl().owner = nullptr;
    // The state change waits for a tick, so the control still being in CS_GROUND after two frames
    // shows that none ran.
    hero->ctl().setState(CS_DOWN, true, 1);
    play(buttonRecording(2, {{0, kSquare, 2}}));
    step(2);
    EXPECT_EQ(hero->ctl().state, CS_GROUND) << "not even a tick";
    EXPECT_TRUE(translator->requests.empty());
    // Put back so that the fixture's teardown finds the control with its owner again.
    hero->ctl().owner = &hero->owner;
}

} // namespace
