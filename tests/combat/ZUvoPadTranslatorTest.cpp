/*
 * Drives a ZUvoBipedTranslator with a stick value set by hand and checks which speed and direction
 * requests arrive at a biped control that only records them. The fixture wires the path: a hook
 * hands slot 0 the held stick, the published scene context offers a camera stack, and the walker
 * gives out its control through interface 6. A test calls steer, which runs one update, then reads
 * the recorded requests. The hook and the scene context are global, so SetUp installs them and
 * TearDown takes them back.
 */
#include "combat/ZUvoPadTranslator.h"

#include "combat/CombatTranslator.h"
#include "control/ZUvoBipedControl.h"
#include "gameobject/GameObjectManager.h"
#include "gameobject/ZUvoGameObject.h"
#include "gameobject/behavior/BehaviorCommand.h"
#include "input/InputMapping.h"
#include "scene/CameraStack.h"
#include "scene/SceneContext.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

class HeldStick : public InputMapping {
public:
    void getMoveStick(Vec2& out) const override { out = stick; }
    Vec2 stick{0.0f, 0.0f};
};

// A biped control that records the requests instead of acting on them.
struct Requests : ZUvoBipedControl {
    // The counter tells a request for speed 0 apart from no request at all; the starting -1 is a
    // speed no test here expects.
    void setMoveSpeed(f32 value, bool smooth) override
    {
        askedSpeed = value;
        smoothStop = smooth;
        ++speedCalls;
    }
    void setMoveDirection(const Vec3& value) override
    {
        direction = value;
        ++directionCalls;
    }
    f32 askedSpeed = -1.0f;
    bool smoothStop = false;
    Vec3 direction{0.0f, 0.0f, 0.0f};
    int speedCalls = 0;
    int directionCalls = 0;

    void clear()
    {
        askedSpeed = -1.0f;
        smoothStop = false;
        direction = {0.0f, 0.0f, 0.0f};
        speedCalls = directionCalls = 0;
    }
};

// The top of the game's camera stack, which sets the frame the stick is read in.
class ViewCamera : public CameraObject {
public:
    zym::Cell* currentCell() const override { return nullptr; }
    Quat orientation() const override { return view; }
    Quat view = kQuatIdentity;
};

// A character whose interface 6 is its biped control, when it has one.
class Walker : public zuvo::ZUvoGameObject {
public:
    ~Walker() override { GameObjectManager::instance().removeFromGroup(1, this); }
    const char* getTypeName() const override { return "walker"; }
    bool queryInterface(s32 interfaceId, void*& out) override
    {
        // Without a control the query falls through to the base class. The cast comes before the
        // pointer turns into void*, because a reader that takes it back as a ZUvoBipedControl*
        // must get the address of that base.
        if (interfaceId == 6 && control) {
            out = static_cast<ZUvoBipedControl*>(control);
            return true;
        }
        return ZUvoGameObject::queryInterface(interfaceId, out);
    }
    Requests* control = nullptr;
};

// Global because the hook is a plain function, which cannot carry the fixture along.
HeldStick g_stick;

InputMapping* playerOneOnly(s32 slot)
{
    return slot == 0 ? &g_stick : nullptr;
}

struct BipedTranslator : ::testing::Test {
    void SetUp() override
    {
        playerInputMappingHook = playerOneOnly;
        walker.control = &requests;
        // Read before setSceneContext replaces it, so that TearDown can put the earlier context
        // back.
        saved = sceneContext();
        scene.cameraStack = &cameras;
        cameras.push(&camera);
        setSceneContext(&scene);
    }
    void TearDown() override
    {
        playerInputMappingHook = nullptr;
        // The scene and its camera stack die with the fixture, so the global context must stop
        // pointing at them here.
        setSceneContext(saved);
    }
    void steer(Vec2 stick)
    {
        g_stick.stick = stick;
        BehaviorCommand command(23, nullptr, 1);
        ZUvoBipedTranslator translator(command, &walker);
        translator.update(1.0f / 30.0f);
    }

    // Members are destroyed from last to first: the scene goes before the stack it points to, the
    // stack before the camera, and the walker before the requests it hands out.
    Requests requests;
    Walker walker;
    ViewCamera camera;
    CameraStack cameras;
    SceneContext scene;
    SceneContext* saved = nullptr;
};

TEST(Translators, FamilyOfClassRecords)
{
    struct Case {
        const char* name;
        const char* parent;
    };
    const Case cases[] = {
        {"ZUvoPadTranslator", "ZUvoGameObjectBehavior"},
        {"ZUvoBipedTranslator", "ZUvoPadTranslator"},
        {"CombatTranslator", "ZUvoBipedTranslator"},
    };
    for (const Case& c : cases) {
        const fw::RTTI* record = fw::RTTI::findByName(c.name);
        ASSERT_NE(record, nullptr) << c.name;
        EXPECT_STREQ(record->baseName, c.parent) << c.name;
        EXPECT_NE(fw::RTTI::findByName(c.parent), nullptr) << c.parent;
    }
    EXPECT_TRUE(
        fw::RTTI::isKindOf(&CombatTranslator::classRecord(), nullptr, nullptr, "ZUvoPadTranslator", false));
}

TEST_F(BipedTranslator, NamesAndFamily)
{
    BehaviorCommand command(23, nullptr, 1);
    ZUvoBipedTranslator translator(command, &walker);
    EXPECT_STREQ(translator.getName(), "Biped Translator");
    EXPECT_STREQ(translator.getCategory(), "zuvogameobjectbehavior");
    EXPECT_EQ(&translator.getClassRecord(), &ZUvoBipedTranslator::classRecord());
}

TEST_F(BipedTranslator, StickLengthGivesTheSpeed)
{
    struct Case {
        Vec2 stick;
        bool smoothStop;
        f32 speed;
    };
    // The dead zone ends between the lengths 0.085 and 0.113. Above it the length itself is the
    // speed; it is not rescaled to start at 0.
    const Case cases[] = {
        {{0.06f, 0.06f}, true, 0.0f},                     // length 0.085: a smooth stop
        {{0.08f, 0.08f}, false, std::sqrt(2.0f) * 0.08f}, // length 0.113
        {{1.0f, 1.0f}, false, 1.0f},                      // cut to length 1
        {{0.0f, 0.0f}, true, 0.0f},
    };
    for (const Case& c : cases) {
        requests.clear();
        steer(c.stick);
        EXPECT_EQ(requests.speedCalls, 1) << c.stick.x;
        EXPECT_EQ(requests.smoothStop, c.smoothStop) << c.stick.x;
        EXPECT_NEAR(requests.askedSpeed, c.speed, 1e-5f) << c.stick.x;
        // A stop sends no direction, so the character is not asked to turn.
        EXPECT_EQ(requests.directionCalls, c.smoothStop ? 0 : 1) << c.stick.x;
    }
}

TEST_F(BipedTranslator, DirectionTurnsWithTheCamera)
{
    // Sine and cosine of 45 degrees: with z at -half the quaternion turns 90 degrees to the right,
    // taking +Y to +X.
    const f32 half = std::sqrt(0.5f);
    struct Case {
        Quat camera;
        Vec2 stick;
        Vec3 direction;
    };
    const Case cases[] = {
        {kQuatIdentity, {0.0f, 1.0f}, {0.0f, 1.0f, 0.0f}},             // forward along the camera's +Y
        {kQuatIdentity, {1.0f, 0.0f}, {1.0f, 0.0f, 0.0f}},             // right
        {{0.0f, 0.0f, -half, half}, {0.0f, 1.0f}, {1.0f, 0.0f, 0.0f}}, // camera looking along +X
        {{0.0f, 0.0f, -half, half}, {1.0f, 0.0f}, {0.0f, -1.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        camera.view = c.camera;
        Vec3 cameraY{};
        quatAxisY(cameraY, c.camera);
        requests.clear();
        steer(c.stick);
        ASSERT_EQ(requests.directionCalls, 1);
        EXPECT_NEAR(requests.direction.x, c.direction.x, 1e-5f) << cameraY.x << "," << cameraY.y;
        EXPECT_NEAR(requests.direction.y, c.direction.y, 1e-5f) << cameraY.x << "," << cameraY.y;
        EXPECT_EQ(requests.direction.z, 0.0f);
    }
}

// With no camera on the stack, or no running game, the stick is read in the world's frame.
TEST_F(BipedTranslator, WithoutACameraTheStickIsReadInTheWorldFrame)
{
    camera.view = Quat{0.0f, 0.0f, 1.0f, 0.0f}; // looking along -Y, were it on the stack
    for (bool published : {true, false}) {
        SCOPED_TRACE(published);
        // The camera keeps its half turn but is off the stack. Were it still read, a stick to the
        // right would come out as x -1 instead of 1.
        cameras.clear();
        setSceneContext(published ? &scene : nullptr);
        requests.clear();
        steer({1.0f, 0.0f});
        ASSERT_EQ(requests.directionCalls, 1);
        EXPECT_NEAR(requests.direction.x, 1.0f, 1e-5f);
        EXPECT_NEAR(requests.direction.y, 0.0f, 1e-5f);
    }
}

TEST_F(BipedTranslator, WithoutAControlOrAMappingNothingMoves)
{
    walker.control = nullptr;
    steer({0.0f, 1.0f});
    EXPECT_EQ(requests.speedCalls, 0);

    // With a control but no stick, the translator still makes one request, a smooth stop. The
    // count is 1 without a clear because the first steer recorded nothing.
    walker.control = &requests;
    playerInputMappingHook = nullptr;
    steer({0.0f, 1.0f});
    EXPECT_EQ(requests.speedCalls, 1);
    EXPECT_TRUE(requests.smoothStop);
}

} // namespace
