// The effect mover (behaviour 62) through the fixed step, on a test object that answers the mover
// face itself: it records its placements and scale, and starts the mover from message 25 as effect
// objects do.
#include "gameobject/behavior/EffectMove.h"
#include "core/Random.h"
#include "gameobject/GameObject.h"
#include "gameobject/GameObjectInitData.h"
#include "gameobject/ObjectMessage.h"
#include "gameobject/behavior/BehaviorCommand.h"
#include "gameobject/behavior/BehaviorFactory.h"
#include "gameobject/behavior/EffectMover.h"
#include "tests/script/ScriptFixture.h"
#include "tests/support/NodeGraphs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// Tests feed effect messages to an EffectProp, which starts the mover in response, then advance it
// with updateFrame in steps large enough that the expected positions, angles and scales can be
// worked out by hand. The mover writes back through the prop's setters, and the fixture's script
// recorder shows whether the message's onDone script ran. The easing curve is tested on its own
// first, as a plain function of progress and strength. Props are locals of a test body, so they
// are gone before TearDown destroys the pooled behaviours.
constexpr f32 kHalfPi = 1.5707964f;

// Plays both roles the mover needs: the object that owns the behaviour and the EffectMover it
// writes to. Its state is public, so a test can set a starting pose directly and read the result
// without going through the object's message handling.
class EffectProp final : public GameObject, public EffectMover {
public:
    const char* getTypeName() const override { return "EffectProp"; }
    void getPosition(Vec3& out) const override { out = position; }
    Quat getOrientation() const override { return rotation; }
    zym::Cell* getCell() const override { return nullptr; }
    void setPosition(const Vec3& at) override { position = at; }
    // Reads the flag on each call instead of fixing the answer at the start, so a test can
    // withdraw the mover in the middle of a motion and see how the behaviour copes.
    EffectMover* getEffectMover() override { return answersMover ? this : nullptr; }
    bool handleMessage(const ObjectMessage& message) override
    {
        if (message.id != kMessageEffectAnimation)
            return GameObject::handleMessage(message);
        // The downcast is sound because the id was compared first; a message with another id has
        // already gone to the base class.
        BEHEffect_Move::startFromMessage(*this, static_cast<const EffectAnimationMessage&>(message));
        return true;
    }
    bool createBehavior(BehaviorCommand& command, BehaviorBase*& behavior) override
    {
        if (command.id != BEHEffect_Move::kBehaviorId)
            return GameObject::createBehavior(command, behavior);
        // Behaviour 62 comes from its pool, so prepareBehaviorPools must have run before a prop
        // gets its first message. Other ids fall through to GameObject.
        behavior = BEHEffect_Move::pool.create(this, command);
        return true;
    }

    void setPlacement(const Vec3& at, const Quat& turn, zym::Cell*) override
    {
        position = at;
        rotation = turn;
        // Counts placements made through this call alone; setPosition leaves the count as it is.
        // That lets a test tell "placed where it already stood" from "not placed at all".
        ++placements;
    }
    f32 getScale() const override { return scale; }
    void setScale(f32 value) override { scale = value; }
    void setEffectPhysicsKeyframed() override { ++keyframedSwitches; }
    const ObjectDefinitionNode* getSourceNode() const override { return source; }
    // Without an effect graph each lookup gives null, so most tests here also run the mover with
    // no sound shapes to switch.
    Node* findEffectNode(const char* name) override { return effect ? (*effect)[name] : nullptr; }

    bool answersMover = true;
    Vec3 position{};
    Quat rotation = kQuatIdentity;
    f32 scale = 1.0f;
    int placements = 0;
    int keyframedSwitches = 0;
    const ObjectDefinitionNode* source = nullptr; // not owned
    BuiltGraph* effect = nullptr;                 // not owned
};

// A unit quaternion holds the sine and cosine of half the angle: a quarter turn gives z = w =
// 0.7071.
Quat turnAboutZ(f32 angle)
{
    return {0.0f, 0.0f, std::sin(angle / 2), std::cos(angle / 2)};
}

// The angle about z of a rotation about z.
f32 angleAboutZ(const Quat& q)
{
    // Undoes turnAboutZ, with a result between minus and plus two pi. A quaternion and its
    // negation are the same rotation but come out a full turn apart: a half turn reads as pi or as
    // minus pi, depending on the sign.
    return 2.0f * std::atan2(q.z, q.w);
}

// Fills in only what the motions share. Space, axis, easeInOut, loopDelay and onDone keep the
// message's own defaults, and a test that needs them sets them afterwards. The tests that leave
// loopDelay alone expect the motion to play once and end.
EffectAnimationMessage motion(u32 kind, f32 time, Vec3 vector = {}, f32 amount = 0.0f)
{
    EffectAnimationMessage message;
    message.kind = kind;
    message.time = time;
    message.vector = vector;
    message.amount = amount;
    return message;
}

class EffectMove : public ScriptFixture {
protected:
    void SetUp() override
    {
        // The base class goes first because the script recorder attaches to the L that it
        // provides; TearDown undoes the steps in the opposite order, detaching while the base
        // fixture is still up.
        ScriptFixture::SetUp();
        scripts.attach(L);
        prepareBehaviorPools();
    }
    void TearDown() override
    {
        destroyBehaviorInstances();
        scripts.detach();
        ScriptFixture::TearDown();
    }

    // Advances the prop by frames times dt seconds. The tests pick steps such as 0.25 or 0.125
    // that binary floats hold exactly, so a motion of 1 s ends on the expected update and not one
    // later through rounding.
    static void run(EffectProp& prop, int frames, f32 dt)
    {
        for (int i = 0; i < frames; ++i)
            prop.updateFrame(dt);
    }
    static bool moving(EffectProp& prop) { return prop.contains(BEHEffect_Move::kBehaviorId); }

    LevelScriptsRan scripts;
};

// Continuity at the four joins of the eased curve, with the end values and the middle.
TEST(EffectMoveEasing, IsContinuousAtTheZoneEdgesAndRunsFromZeroToOne)
{
    for (const f32 ease : {-1.0f, 0.5f, 1.0f, 2.0f, 4.0f, 10.0f, 100.0f}) {
        SCOPED_TRACE(ease);
        // Repeats the curve's zone width so that the probes land on its joins: strength 1 gives
        // 0.175 and so joins at 0.175 and 0.825, while strengths of 4 and more give 0.4 and 0.6.
        const f32 zone = std::min(ease * 0.075f + 0.1f, 0.4f);
        for (const f32 edge : {zone, 1.0f - zone}) {
            const f32 at = easeEffectProgress(edge, ease);
            // The tolerance has to leave room for the slope itself. At strength 100 nearly the
            // whole rise happens between 0.4 and 0.6, a slope of about 5, so a step of 1e-4 moves
            // the value by about 5e-4, still under 1e-3. A real jump at a join would exceed it.
            EXPECT_NEAR(easeEffectProgress(edge - 1e-4f, ease), at, 1e-3f) << edge;
            EXPECT_NEAR(easeEffectProgress(edge + 1e-4f, ease), at, 1e-3f) << edge;
        }
        EXPECT_FLOAT_EQ(easeEffectProgress(0.0f, ease), 0.0f);
        EXPECT_FLOAT_EQ(easeEffectProgress(0.5f, ease), 0.5f);
        EXPECT_FLOAT_EQ(easeEffectProgress(1.0f, ease), 1.0f);
        f32 last = 0.0f;
        for (int i = 0; i <= 1000; ++i) {
            const f32 p = easeEffectProgress(i / 1000.0f, ease);
            ASSERT_TRUE(std::isfinite(p)) << i;
            // Progress may not run backwards, or an object would visibly reverse during its
            // motion. The 1e-6 allows for rounding between neighbouring samples.
            ASSERT_GE(p, last - 1e-6f) << i;
            last = p;
        }
    }
}

TEST(EffectMoveEasing, ZoneIsCappedAtFourTenthsAndBelowZeroIsLinear)
{
    // The expected values follow one formula: inside the first zone 0.5 * (2p)^power, with power =
    // 1 + 0.4 * ease, mirrored in the last zone, and a straight line between the two. For ease 1
    // and p 0.3 the line starts at 0.175 and spans 0.65, so 0.125 of it has been covered. Ease 0
    // gives power 1, which makes all three parts the same straight line, so 0.7 stays 0.7.
    struct Case {
        f32 ease;
        f32 p;
        f32 expected;
    };
    const Case cases[] = {
        // easeInOut 10 asks a zone of 0.85: at most 0.4, with power 5.
        {10.0f, 0.2f, 0.5f * std::pow(0.4f, 5.0f)},
        {10.0f, 0.4f, 0.5f * std::pow(0.8f, 5.0f)},
        {10.0f, 0.8f, 1.0f - 0.5f * std::pow(0.4f, 5.0f)},
        // easeInOut 4 is exactly at the cap: power 2.6.
        {4.0f, 0.3f, 0.5f * std::pow(0.6f, 2.6f)},
        // easeInOut 1: zone 0.175, power 1.4; in the straight stretch.
        {1.0f, 0.3f, 0.5f * std::pow(0.35f, 1.4f) + (1.0f - std::pow(0.35f, 1.4f)) * 0.125f / 0.65f},
        // A zone of exactly 0 and below it: linear, never a power of a negative base.
        {-4.0f / 3.0f, 0.3f, 0.3f},
        {-1.5f, 0.3f, 0.3f},
        {-1.5f, 0.9f, 0.9f},
        {-100.0f, 0.01f, 0.01f},
        {0.0f, 0.7f, 0.7f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(easeEffectProgress(c.p, c.ease), c.expected, 1e-5f) << c.ease << " at " << c.p;
}

TEST_F(EffectMove, ATranslateOfTimeZeroEndsAtItsEndInTheFirstUpdate)
{
    // Space 1 adds the vector as given: (1, 1, 0) plus (2, 0, 0) is (3, 1, 0). Space 0 turns it by
    // the object's rotation first, so the quarter turn makes it (0, 2, 0) and the end (1, 3, 0).
    struct Case {
        const char* name;
        u32 space;
        Vec3 expected; // from (1, 1, 0), turned a quarter about z
    };
    const Case cases[] = {
        {"world", 1, {3.0f, 1.0f, 0.0f}},
        {"local", 0, {1.0f, 3.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EffectProp prop;
        prop.position = {1.0f, 1.0f, 0.0f};
        prop.rotation = turnAboutZ(kHalfPi);
        EffectAnimationMessage message = motion(kEffectTranslate, 0.0f, {2.0f, 0.0f, 0.0f});
        message.space = c.space;
        setMessageText(message.onDone, "gateOpened");
        prop.handleMessage(message);
        // Even with no time to spend, the motion is not carried out inside handleMessage. The
        // mover exists and has switched the physics to keyframed, but the object is moved by the
        // update that follows.
        ASSERT_TRUE(moving(prop));
        EXPECT_EQ(prop.keyframedSwitches, 1);
        run(prop, 1, 1.0f / 60.0f);
        EXPECT_FALSE(moving(prop));
        EXPECT_NEAR(prop.position.x, c.expected.x, 1e-5f);
        EXPECT_NEAR(prop.position.y, c.expected.y, 1e-5f);
        EXPECT_EQ(scripts.ran(), std::vector<std::string>{"gateOpened"});
        // The recorder belongs to the fixture and outlives the prop, so without this the second
        // case would find the first case's script in its list as well.
        scripts.forget();
    }
}

TEST_F(EffectMove, AnEasedTranslateFollowsTheEasedProgress)
{
    EffectProp prop;
    EffectAnimationMessage message = motion(kEffectTranslate, 1.0f, {0.0f, 0.0f, 10.0f});
    message.space = 1;
    message.easeInOut = 10.0f;
    prop.handleMessage(message);
    run(prop, 1, 0.25f);
    // A quarter of the time at strength 10 is still in the first zone: 0.5 * 0.5^5 = 0.015625, so
    // z is about 0.156 where a linear motion would have reached 2.5. Halfway the curve is
    // symmetric and z is 5.
    EXPECT_NEAR(prop.position.z, 10.0f * 0.5f * std::pow(0.5f, 5.0f), 1e-4f);
    run(prop, 1, 0.25f);
    EXPECT_NEAR(prop.position.z, 5.0f, 1e-4f);
    run(prop, 2, 0.25f);
    EXPECT_NEAR(prop.position.z, 10.0f, 1e-4f);
    EXPECT_FALSE(moving(prop));
}

// Forwards a quarter turn, a pause of one update (loopDelay 0), back again from where it stopped,
// and on; the object turns in place about a pivot at its own position.
TEST_F(EffectMove, ALoopingRotatePlaysBackAndForthWithPauses)
{
    EffectProp prop;
    prop.position = {2.0f, 0.0f, 0.0f};
    // The empty vector puts the pivot at the object itself, which is why x and y must hold still
    // below while the angle changes.
    EffectAnimationMessage message = motion(kEffectRotate, 0.5f, {}, kHalfPi);
    message.space = 1;
    message.axis = 2;
    message.loopDelay = 0.0f;
    setMessageText(message.onDone, "never");
    prop.handleMessage(message);

    // One entry per update of 0.25 s, so a pass of 0.5 s takes two. The pause uses up one whole
    // update, and what is left of that step is not carried over: the next update again moves by a
    // full half of the pass.
    const f32 expected[] = {
        kHalfPi / 2, kHalfPi, // forwards; the pass ends with the second update
        kHalfPi,              // the pause: no motion
        kHalfPi / 2, 0.0f,    // backwards from the quarter turn
        0.0f,                 // paused again
        kHalfPi / 2, kHalfPi, // forwards once more
    };
    for (const f32 angle : expected) {
        run(prop, 1, 0.25f);
        EXPECT_NEAR(angleAboutZ(prop.rotation), angle, 1e-5f);
        EXPECT_NEAR(prop.position.x, 2.0f, 1e-5f);
        EXPECT_NEAR(prop.position.y, 0.0f, 1e-5f);
    }
    EXPECT_TRUE(moving(prop));
    // A looping motion does not finish, so its onDone script must not run, not even at the end of
    // a pass.
    EXPECT_EQ(scripts.ran(), std::vector<std::string>{});
}

// A pause is never shorter than 0.00001 s, however small loopDelay and the steps are.
TEST_F(EffectMove, ALoopPausesAtLeastItsMinimum)
{
    EffectProp prop;
    EffectAnimationMessage message = motion(kEffectRotate, 0.0f, {}, kHalfPi);
    message.space = 1;
    message.axis = 2;
    message.loopDelay = 0.0f;
    prop.handleMessage(message);
    // The step must be shorter than the minimum pause for the minimum to show; at an ordinary
    // frame time a single update would use the pause up whatever its length.
    run(prop, 1, 4e-6f);
    EXPECT_NEAR(angleAboutZ(prop.rotation), kHalfPi, 1e-5f);
    // 0.00001 s less 4e-6 s, twice, is still above 0; the third step ends the pause.
    run(prop, 3, 4e-6f);
    EXPECT_NEAR(angleAboutZ(prop.rotation), kHalfPi, 1e-5f);
    // The way back also has time 0, so the first update after the pause undoes the whole quarter
    // turn at once.
    run(prop, 1, 4e-6f);
    EXPECT_NEAR(angleAboutZ(prop.rotation), 0.0f, 1e-5f);
}

// The pivot stays where it is: half a turn about a pivot one unit along x puts the object two
// units along, facing the other way.
TEST_F(EffectMove, ARotateTurnsAboutItsPivot)
{
    struct Case {
        const char* name;
        u32 space;
        Quat rotation;
        Vec3 expected;
    };
    // In world space the pivot is (1, 0, 0) + (1, 0, 0) = (2, 0, 0), and half a turn carries the
    // object to (3, 0, 0). In local space the offset becomes (0, 1, 0), the pivot (1, 1, 0) and
    // the end (1, 2, 0).
    const Case cases[] = {
        {"world pivot", 1, kQuatIdentity, {3.0f, 0.0f, 0.0f}},
        // The offset (1, 0, 0) turned by a quarter about z points along y.
        {"local pivot", 0, turnAboutZ(kHalfPi), {1.0f, 2.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EffectProp prop;
        prop.position = {1.0f, 0.0f, 0.0f};
        prop.rotation = c.rotation;
        EffectAnimationMessage message = motion(kEffectRotate, 1.0f, {1.0f, 0.0f, 0.0f}, 2.0f * kHalfPi);
        message.space = c.space;
        message.axis = 2;
        prop.handleMessage(message);
        run(prop, 1, 0.5f);
        const Vec3 pivot = c.space == 1 ? Vec3{2.0f, 0.0f, 0.0f} : Vec3{1.0f, 1.0f, 0.0f};
        // The distance tells an arc from a straight line: sliding directly from start to end would
        // pass through the pivot and give 0 here.
        EXPECT_NEAR(vec3Length(prop.position - pivot), 1.0f, 1e-5f) << "halfway";
        run(prop, 1, 0.5f);
        EXPECT_NEAR(prop.position.x, c.expected.x, 1e-5f);
        EXPECT_NEAR(prop.position.y, c.expected.y, 1e-5f);
        // Compares magnitudes because half a turn may be reported with either sign. From a quarter
        // turn the result reads as 3/2 pi or as minus 1/2 pi, and both are pi away from the start.
        EXPECT_NEAR(std::fabs(angleAboutZ(prop.rotation) - angleAboutZ(c.rotation)), 2.0f * kHalfPi, 1e-5f);
        EXPECT_EQ(prop.placements, 2);
    }
}

TEST_F(EffectMove, AScaleGoesToItsTargetAndALoopPlaysItBack)
{
    struct Case {
        const char* name;
        u32 space;
        f32 target; // from 2
    };
    // Space 0 multiplies the current scale, 2 * 3 = 6, while space 1 takes the 3 as the final
    // scale. Halfway through, the two are at 4 and 2.5.
    const Case cases[] = {{"relative", 0, 6.0f}, {"absolute", 1, 3.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EffectProp prop;
        prop.scale = 2.0f;
        EffectAnimationMessage message = motion(kEffectScale, 1.0f, {3.0f, 3.0f, 3.0f});
        message.space = c.space;
        message.loopDelay = 0.5f;
        prop.handleMessage(message);
        run(prop, 1, 0.5f);
        EXPECT_FLOAT_EQ(prop.scale, (2.0f + c.target) / 2);
        run(prop, 1, 0.5f);
        EXPECT_FLOAT_EQ(prop.scale, c.target);
        run(prop, 1, 0.5f); // the pause
        run(prop, 1, 0.5f);
        EXPECT_FLOAT_EQ(prop.scale, (2.0f + c.target) / 2);
        run(prop, 1, 0.5f);
        EXPECT_FLOAT_EQ(prop.scale, 2.0f);
    }
}

// The shake's offsets shrink with the time left, z within 0.3 of the strength, and the last
// update puts the object back where it started.
TEST_F(EffectMove, AShakeFadesAndEndsWhereItStarted)
{
    Random generator;
    // The generator is a local, so the previous one has to be put back at the end. The checks in
    // between are all EXPECT, which do not leave the function early; an ASSERT here could skip the
    // restore and leave the global pointer dangling.
    Random* previous = setGlobalRandom(&generator);
    EffectProp prop;
    prop.position = {5.0f, 5.0f, 5.0f};
    prop.handleMessage(motion(kEffectShake, 1.0f, {}, 10.0f));
    bool moved = false;
    for (int i = 1; i <= 7; ++i) {
        run(prop, 1, 0.125f);
        const f32 m = (1.0f - 0.125f * i) * 10.0f * 0.1f; // remaining / time * amount * 0.1
        const Vec3 offset = prop.position - Vec3{5.0f, 5.0f, 5.0f};
        EXPECT_LE(std::fabs(offset.x), m + 1e-5f) << i;
        EXPECT_LE(std::fabs(offset.y), m + 1e-5f) << i;
        EXPECT_LE(std::fabs(offset.z), 0.3f * m + 1e-5f) << i;
        // The limits above would also hold for an object that does not move, so at least one
        // offset has to be non-zero.
        moved = moved || vec3LengthSq(offset) > 0.0f;
    }
    EXPECT_TRUE(moved);
    run(prop, 1, 0.125f);
    // Compared exactly: the object returns to the stored start, not to a sum of offsets that would
    // carry rounding.
    EXPECT_EQ(prop.position.x, 5.0f);
    EXPECT_EQ(prop.position.z, 5.0f);
    EXPECT_FALSE(moving(prop));
    setGlobalRandom(previous);
}

TEST_F(EffectMove, AResetReturnsToTheDefiningNodeAndWithoutOneEndsAtOnce)
{
    // The node keeps a pointer to this matrix and the prop a pointer to the node, so both are
    // declared before the prop and outlive it.
    Matrix44 placed = identityMatrix();
    mat44FromQuatTranslation(placed, {4.0f, 0.0f, 2.0f}, turnAboutZ(kHalfPi));
    ObjectDefinitionNode node;
    node.worldMatrix = &placed;

    EffectProp prop;
    prop.source = &node;
    EffectAnimationMessage message = motion(kEffectReset, 1.0f);
    setMessageText(message.onDone, "reset");
    prop.handleMessage(message);
    run(prop, 1, 0.5f);
    // From the origin without rotation to (4, 0, 2) with a quarter turn, half the time gives (2,
    // 0, 1) and an eighth of a turn: position and rotation advance together.
    EXPECT_NEAR(prop.position.x, 2.0f, 1e-5f);
    EXPECT_NEAR(prop.position.z, 1.0f, 1e-5f);
    EXPECT_NEAR(angleAboutZ(prop.rotation), kHalfPi / 2, 1e-4f);
    run(prop, 1, 0.5f);
    EXPECT_NEAR(prop.position.x, 4.0f, 1e-5f);
    EXPECT_NEAR(angleAboutZ(prop.rotation), kHalfPi, 1e-4f);
    EXPECT_FALSE(moving(prop));
    EXPECT_EQ(scripts.ran(), std::vector<std::string>{"reset"});

    scripts.forget();

    // Nothing to return to, without a node or with one that has no world matrix: no placement,
    // and the script waiting for the reset goes on.
    const ObjectDefinitionNode matrixless;
    // The cast gives both entries of the braced list the same type; a bare nullptr beside a
    // pointer would leave the loop without a type to deduce.
    for (const ObjectDefinitionNode* source :
         {static_cast<const ObjectDefinitionNode*>(nullptr), &matrixless}) {
        EffectProp bare;
        bare.source = source;
        bare.position = {1.0f, 2.0f, 3.0f};
        bare.handleMessage(message);
        run(bare, 1, 0.5f);
        EXPECT_FALSE(moving(bare));
        EXPECT_EQ(bare.placements, 0);
        EXPECT_EQ(bare.position.x, 1.0f);
        // The onDone script runs here although nothing moved, unlike for the rejected commands in
        // the next test. A script that waits on a reset would otherwise hang on an object without
        // a defining node.
        EXPECT_EQ(scripts.ran(), std::vector<std::string>{"reset"});
        scripts.forget();
    }
}

// Each ends before its first update and touches nothing of the object.
TEST_F(EffectMove, BadCommandsAndObjectsEndAtOnce)
{
    struct Case {
        const char* name;
        bool withValue;
        bool nullValue;
        bool answersMover;
        u32 kind;
        u32 space;
        u32 axis;
    };
    const Case cases[] = {
        {"no value", false, false, true, kEffectTranslate, 0, 3},
        {"null pointer", true, true, true, kEffectTranslate, 0, 3},
        {"kind 5", true, false, true, 5, 0, 3},
        {"space 2", true, false, true, kEffectTranslate, 2, 3},
        {"rotate about no axis", true, false, true, kEffectRotate, 0, 3},
        {"no mover", true, false, false, kEffectTranslate, 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EffectProp prop;
        prop.answersMover = c.answersMover;
        EffectAnimationMessage message = motion(c.kind, 1.0f, {1.0f, 0.0f, 0.0f}, 1.0f);
        message.space = c.space;
        message.axis = c.axis;
        setMessageText(message.onDone, "done");
        // Builds the command by hand instead of sending message 25, because handleMessage has no
        // way to express a command with no value or with a null one.
        BehaviorCommand command(BEHEffect_Move::kBehaviorId, nullptr, 1);
        if (c.withValue)
            command.addPointer(c.nullValue ? nullptr : &message);
        prop.startBehavior(command);
        run(prop, 1, 0.1f);
        EXPECT_FALSE(moving(prop));
        EXPECT_EQ(prop.position.x, 0.0f);
        // The switch to keyframed physics must come after the checks, or a rejected command would
        // still leave the object changed.
        EXPECT_EQ(prop.keyframedSwitches, 0);
    }
    EXPECT_EQ(scripts.ran(), std::vector<std::string>{});
}

TEST_F(EffectMove, ANewMessageReplacesTheRunningMoverAndAnObjectThatStopsAnsweringEndsIt)
{
    EffectProp prop;
    EffectAnimationMessage first = motion(kEffectTranslate, 1.0f, {1.0f, 0.0f, 0.0f});
    first.space = 1;
    setMessageText(first.onDone, "first");
    prop.handleMessage(first);
    run(prop, 2, 0.25f);
    EffectAnimationMessage second = motion(kEffectTranslate, 1.0f, {0.0f, 4.0f, 0.0f});
    second.space = 1;
    setMessageText(second.onDone, "second");
    prop.handleMessage(second);
    // The second message takes the place of the first mover instead of running beside it; two
    // movers would both write the position on each update. The first one's onDone is dropped, as
    // the empty script list at the end shows.
    EXPECT_EQ(prop.countById(BEHEffect_Move::kBehaviorId), 1);
    run(prop, 2, 0.25f);
    EXPECT_NEAR(prop.position.x, 0.5f, 1e-5f) << "from where the first one left it";
    EXPECT_NEAR(prop.position.y, 2.0f, 1e-5f);

    // Withdrawn halfway through the second motion: the next update ends the mover without a last
    // placement, so y stays at 2 instead of going on to 3, and "second" does not run.
    prop.answersMover = false;
    run(prop, 1, 0.25f);
    EXPECT_FALSE(moving(prop));
    EXPECT_NEAR(prop.position.y, 2.0f, 1e-5f);
    EXPECT_EQ(scripts.ran(), std::vector<std::string>{});
}

// "movingSoundShape" is on while the object moves and "pauseSoundShape" while a loop pauses;
// both are off once the motion is over.
TEST_F(EffectMove, SwitchesItsSoundShapesWithTheMotion)
{
    installNodeTypes();
    resbuild::NodeGraphDescription description;
    description.nodes = {graphNode("transform", "movingSoundShape"),
                         graphNode("transform", "pauseSoundShape")};
    BuiltGraph effect(description);
    // Must stop the test on failure, since the lambda below dereferences the nodes it looks up by
    // name.
    ASSERT_TRUE(effect.built);
    auto shape = [&effect](const char* name) { return effect[name]->getValues()[4]; };

    EffectProp prop;
    prop.effect = &effect;
    EffectAnimationMessage message = motion(kEffectScale, 0.5f, {2.0f, 2.0f, 2.0f});
    message.loopDelay = 0.5f;
    prop.handleMessage(message);
    // The moving shape comes on with the message itself, before any update. The later switches
    // fall in the update that ends a phase, so the shape for the next phase is already on when
    // that update returns.
    EXPECT_EQ(shape("movingSoundShape"), 1.0f);
    EXPECT_EQ(shape("pauseSoundShape"), 0.0f);
    run(prop, 1, 0.5f);
    EXPECT_EQ(shape("movingSoundShape"), 0.0f);
    EXPECT_EQ(shape("pauseSoundShape"), 1.0f);
    run(prop, 1, 0.5f);
    EXPECT_EQ(shape("movingSoundShape"), 1.0f);
    EXPECT_EQ(shape("pauseSoundShape"), 0.0f);

    // Replaces the loop with a scale that plays once and takes no time, since a looping mover
    // would not reach the state in which both shapes are off.
    prop.handleMessage(motion(kEffectScale, 0.0f, {1.0f, 1.0f, 1.0f}));
    run(prop, 1, 0.5f);
    EXPECT_EQ(shape("movingSoundShape"), 0.0f);
    EXPECT_EQ(shape("pauseSoundShape"), 0.0f);
}

} // namespace
