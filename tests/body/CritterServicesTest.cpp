/*
 * Drives a Critter's per-frame and on-demand services one at a time: footstep scripts, ground
 * surface lookup, texture variants, parameter exchange, collision radius, teleports and the
 * default effect. The fixture owns a Lua state, a species named knight and, after make(), a
 * critter with one body instance. Tests then write the critter's fields directly, call a single
 * service and read back fields, script calls or physics bodies. Several hooks are static or global
 * (the owner query, HostNode::hosted, heard), so they are reset around the tests that use them.
 */
#include "body/Critter.h"

#include "body/CharacterKind.h"
#include "physics/PhysicsFrame.h"
#include "platform/physics/RigidBody.h"
#include "render/SurfaceShader.h"
#include "render/Texture.h"
#include "scene/Node.h"
#include "scene/NodeType.h"
#include "script/LuaRef.h"
#include "script/ScriptState.h"
#include "tests/body/BodyFixtures.h"
#include "tests/body/PoseFixtures.h"
#include "tests/physics/PhysicsTestSupport.h"
#include "tests/scene/EffectFixture.h"
#include "tools/resbuild/SurfaceShaderWriter.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// Footstep scripts that write down each call as "<foot> <owner id> <surface>".
const char* const kFootstepScripts = R"(
    steps = {}
    function left(id, surface) steps[#steps + 1] = "left " .. id .. " " .. surface end
    function right(id, surface) steps[#steps + 1] = "right " .. id .. " " .. surface end
)";

// "testHost": a node that hosts a physics object holding the effect handle and transform a test
// gives it.
class HostNode : public Node {
public:
    void evaluate(u32) override {}
    bool hostedPhysicsObject(HostedPhysicsObject& out) override
    {
        out = hosted;
        return true;
    }
    // Static, so a test can set what the node reports without first finding the node inside a
    // loaded graph. It holds pointers to the test's handle and matrix, and the test empties it
    // when done.
    static inline HostedPhysicsObject hosted;
};

// Makes the "testHost" node type known once for the whole test program, so that effect graphs can
// create HostNode objects by that name. The descriptor is held by pointer so that its destruction
// happens in TearDown and not at some point during program exit.
class HostTypeEnvironment : public testing::Environment {
public:
    void SetUp() override
    {
        descriptor = std::make_unique<NodeTypeDescriptor>(&rootNodeType(), "testHost", false, 0, 0, nullptr);
        registerNodeCreator("testHost", createNodeOf<HostNode>);
    }
    void TearDown() override { descriptor.reset(); } // before the type registry goes

private:
    std::unique_ptr<NodeTypeDescriptor> descriptor;
};

// Runs during static initialisation, which is early enough for SetUp to be called before the first
// test. GoogleTest takes ownership of the environment and deletes it.
testing::Environment* const hostTypes = testing::AddGlobalTestEnvironment(new HostTypeEnvironment);

class CritterServicesTest : public scenetest::EffectTest {
protected:
    CritterServicesTest()
    {
        createScriptState();
        EXPECT_EQ(luaL_dostring(g_luaState, kFootstepScripts), 0);
        species.setName("knight");
    }

    ~CritterServicesTest() override
    {
        // The critter holds references to Lua functions, so it has to go while the Lua state is
        // still open. Left to member destruction, it would outlive closeScriptState().
        critter.reset();
        ZUvoCritter::setOwnerQuery(nullptr);
        closeScriptState();
    }

    // A character of the species with one body instance (id 0) of the description.
    Critter& make(const resbuild::BodyDescription& description = bodytest::fourBoneBody())
    {
        // The old critter uses the resource inside the old block, so it is destroyed before the
        // block is replaced.
        critter.reset();
        body = std::make_unique<posetest::LowBlock>(resbuild::writeBody(description));
        AnimatedThingInit init;
        init.species = &species;
        init.scheduler = &clock;
        critter = std::make_unique<Critter>(init);
        // The resource pointer leads into the block's memory, which is why body is a member that
        // stays alive as long as the critter.
        critter->create(0, static_cast<const BodyResource*>(body->data()), -1, nullptr);
        return *critter;
    }

    // Channel 0 is the one updateFootsteps() reads. Needs a critter from make().
    void setAnimTime(f32 seconds) { critter->primaryInstance()->currentEntryOf(0).time = seconds; }

    // Hands the critter the two recording functions from kFootstepScripts. Call it after make(),
    // since a new critter starts without them.
    void useFootstepScripts()
    {
        lua_getglobal(g_luaState, "left");
        critter->footstepLeft = LuaRef::fromTop(g_luaState);
        lua_getglobal(g_luaState, "right");
        critter->footstepRight = LuaRef::fromTop(g_luaState);
    }

    // The calls the footstep scripts saw since the last look, joined by commas.
    std::string stepsSeen()
    {
        // Joins and empties the list in one chunk, so each call reports only what happened since
        // the previous one. With no steps the result is an empty string, not nil.
        EXPECT_EQ(luaL_dostring(g_luaState, "seen = table.concat(steps, ',') steps = {}"), 0);
        lua_getglobal(g_luaState, "seen");
        // Copied into a std::string before the pop, because Lua may free the text once it has left
        // the stack.
        std::string seen = lua_tostring(g_luaState, -1);
        lua_pop(g_luaState, 1);
        return seen;
    }

    ZUvoSpecies species;
    std::unique_ptr<posetest::LowBlock> body;
    std::unique_ptr<Critter> critter;
};

// Footsteps: the channel-0 time moves from `old` to `now` between two checks.
struct FootstepCase {
    const char* name;
    f32 old;
    f32 now;
    // Comma-joined calls, with the left foot first even where the animation passes the right foot
    // earlier.
    const char* expected;
};

class CritterFootsteps : public CritterServicesTest, public testing::WithParamInterface<FootstepCase> {};

TEST_P(CritterFootsteps, FireForEachFootTimeTheAnimationCrossed)
{
    const FootstepCase& c = GetParam();
    make();
    useFootstepScripts();
    // Seeds the time of the previous check. The update compares it with the current time, fires
    // the feet in between and stores the current time for the next check.
    critter->footstepTime = c.old;
    setAnimTime(c.now);
    critter->updateFootsteps();
    // The id is -1 because no owner query is installed, and the surface is dirt because there is
    // no floor to ask.
    EXPECT_EQ(stepsSeen(), c.expected);
    EXPECT_EQ(critter->footstepTime, c.now);
}

// The float nearest to one third, matching the left foot's time exactly. The cases that stand,
// land or start on it pin down the interval: the old time is excluded and the new one included.
// Going from 0.30 to this value fires, going from this value to 0.50 does not, so a step is never
// counted twice.
constexpr f32 kLeftFoot = 0.33333334f;

// When the new time is smaller than the old one the animation has wrapped, and a foot counts if it
// lies after the old time or up to the new one. From 0.80 to 0.20 that catches 5/6 but not 1/3;
// from 0.90 to 0.20 it catches neither.
INSTANTIATE_TEST_SUITE_P(
    ChannelZeroTimes, CritterFootsteps,
    testing::Values(FootstepCase{"ForwardPastTheLeftFoot", 0.30f, 0.35f, "left -1 dirt"},
                    FootstepCase{"ForwardPastTheRightFoot", 0.80f, 0.90f, "right -1 dirt"},
                    // From 0.95 round to 0.40 the animation passes 1/3 but not 5/6.
                    FootstepCase{"WrappingPastTheLeftFoot", 0.95f, 0.40f, "left -1 dirt"},
                    FootstepCase{"WrappingPastBoth", 0.80f, 0.40f, "left -1 dirt,right -1 dirt"},
                    FootstepCase{"WrappingPastTheRightFoot", 0.80f, 0.20f, "right -1 dirt"},
                    FootstepCase{"ForwardPastBoth", 0.10f, 0.90f, "left -1 dirt,right -1 dirt"},
                    FootstepCase{"StandingStill", 0.50f, 0.50f, ""},
                    FootstepCase{"StandingOnTheLeftFoot", kLeftFoot, kLeftFoot, ""},
                    FootstepCase{"LandingOnTheLeftFoot", 0.30f, kLeftFoot, "left -1 dirt"},
                    FootstepCase{"LeavingTheLeftFoot", kLeftFoot, 0.50f, ""},
                    FootstepCase{"WrappingShortOfTheLeftFoot", 0.90f, 0.20f, ""}),
    [](const testing::TestParamInfo<FootstepCase>& info) { return std::string(info.param.name); });

TEST_F(CritterServicesTest, FootstepsNameTheOwnersIdAndRunWithoutScripts)
{
    make();
    useFootstepScripts();
    // Supplies an id without an owner object, which is enough for the scripts. The fixture's
    // destructor removes the query again.
    ZUvoCritter::setOwnerQuery([](const zym::Thing*, fw::GameObjectBase*& owner, s32& id) {
        owner = nullptr;
        id = 42;
        return true;
    });
    setAnimTime(0.4f);
    critter->updateFootsteps();
    EXPECT_EQ(stepsSeen(), "left 42 dirt");

    // Without scripts the bookkeeping still runs.
    critter->footstepLeft.clear();
    critter->footstepRight.clear();
    // Moving from 0.4 to 0.9 passes the right foot at 5/6, so a script would have been called had
    // one been set.
    setAnimTime(0.9f);
    critter->updateFootsteps();
    EXPECT_EQ(stepsSeen(), "");
    EXPECT_EQ(critter->footstepTime, 0.9f);
}

// The ground under the character: a floor from z = -1 to 0 reaching 30 units each way.
struct SurfaceCase {
    const char* name;
    bool hasProperty;
    // Ignored when hasProperty is false. The critter keeps it as a signed 32-bit number, so
    // 0xFFFFFFFF is stored as -1.
    u64 property;
    f32 x; // where the character stands
    const char* passed;
    // The number left in groundSurface. It can be out of range for the name table: 7 is stored as
    // 7 although the script is told dirt.
    s32 stored;
};

class CritterGround : public CritterServicesTest, public testing::WithParamInterface<SurfaceCase> {};

TEST_P(CritterGround, PassesTheSurfaceUnderTheFeet)
{
    const SurfaceCase& c = GetParam();
    PhysicsLevel level(PhysicsLevel::floorDesc());
    // The floor is the level's first rigid body. Its property has to be set before
    // updateFootsteps() looks below the feet.
    if (c.hasProperty)
        setBodyProperty(*level.system->rigidBodies()[0], PROPERTY_SOUND_MATERIAL, c.property);
    make();
    useFootstepScripts();
    // One unit above the floor's top. At x = 100 the character is beyond the floor's edge at 30,
    // so nothing is hit and the surface falls back to 0.
    critter->placeInCell({c.x, 0, 1.0f}, kQuatIdentity, nullptr);
    setAnimTime(0.4f);
    critter->updateFootsteps();
    EXPECT_EQ(stepsSeen(), std::string("left -1 ") + c.passed);
    EXPECT_EQ(critter->groundSurface, c.stored);
}

INSTANTIATE_TEST_SUITE_P(Floors, CritterGround,
                         testing::Values(SurfaceCase{"Wood", true, 2, 0, "wood", 2},
                                         SurfaceCase{"Wet", true, 5, 0, "wet", 5},
                                         SurfaceCase{"NoProperty", false, 0, 0, "dirt", 0},
                                         SurfaceCase{"NoHit", true, 2, 100, "dirt", 0},
                                         SurfaceCase{"PastTheTable", true, 7, 0, "dirt", 7},
                                         SurfaceCase{"Negative", true, 0xFFFFFFFF, 0, "dirt", -1}),
                         [](const testing::TestParamInfo<SurfaceCase>& info) {
                             return std::string(info.param.name);
                         });

// Texture variants. The fine model's first part draws with a material whose second layer embeds
// a texture of the given name and frame count.
resbuild::BodyDescription variantBody(const char* textureName, int frames)
{
    resbuild::SurfaceShaderDesc shader;
    // The first layer keeps its defaults, so the variant texture is found only if the search goes
    // past it.
    shader.layers.resize(2);
    resbuild::SurfaceShaderLayerDesc& layer = shader.layers[1];
    layer.embedded = true;
    layer.texture.width = layer.texture.height = 1;
    layer.texture.name = textureName;
    // Frames are single opaque texels that differ in the lowest byte, which keeps their contents
    // distinct.
    for (int f = 0; f < frames; ++f)
        layer.texture.frames.push_back({resbuild::argbTexels({0xFF000000u + u32(f)})});
    resbuild::BodyDescription description = bodytest::fourBoneBody();
    description.models[0].parts[0].shader = resbuild::writeSurfaceShader(shader).bytes();
    return description;
}

// What the variant listener was last told, and how often. It sits at file scope because listen()
// is a plain function with nowhere else to write; the test clears it before use.
struct Heard {
    int calls = 0;
    s32 variant = 0;
    fw::GameObjectBase* owner = nullptr;
};
Heard heard;

void listen(s32 variant, fw::GameObjectBase* owner)
{
    ++heard.calls;
    heard.variant = variant;
    heard.owner = owner;
}

struct VariantCase {
    const char* name;
    const char* textureName;
    int frames;
    // -1 asks for a random frame. Other requests are used as given, even 7 for a texture of four
    // frames.
    s32 requested;
    bool applies;
    s32 frame; // -1: any of the frames
};

class CritterVariant : public CritterServicesTest, public testing::WithParamInterface<VariantCase> {};

TEST_P(CritterVariant, DrawsTheVariantFrameThroughAPrivateCopyOfTheMaterial)
{
    const VariantCase& c = GetParam();
    make(variantBody(c.textureName, c.frames));
    heard = {};
    // An address to compare with, nothing more: there is no game object behind it.
    auto* owner = reinterpret_cast<fw::GameObjectBase*>(&heard);
    critter->variantOwnerLink.owner = owner;
    critter->variantListener = listen;
    critter->textureVariant = c.requested;
    BodyInstance& instance = *critter->primaryInstance();
    // Set by hand so that the check further down can see it cleared, which makes the slot pick up
    // its new material.
    instance.slots[0].item.materialValid = true;
    const SurfaceShader* original = instance.slotMaterial(0);
    ASSERT_NE(original, nullptr);

    critter->applyTextureVariant();
    // -2 marks the request as used up. That happens even when no texture qualifies, so the search
    // is not repeated.
    EXPECT_EQ(critter->textureVariant, -2);
    const SurfaceShader* copy = instance.slots[0].override;
    ASSERT_EQ(copy != nullptr, c.applies);
    // The original material belongs to the body resource, so the chosen frame must go into the
    // copy and leave this one at 0.
    EXPECT_EQ(original->layer(1).staticFrame, 0.0f);
    if (!c.applies) {
        EXPECT_EQ(heard.calls, 0);
        return;
    }
    EXPECT_NE(copy, original);
    // The copy refers to the same texture; only the frame it shows is its own.
    EXPECT_EQ(layerTexture(copy->layer(1)), layerTexture(original->layer(1)));
    const f32 frame = copy->layer(1).staticFrame;
    if (c.frame >= 0)
        EXPECT_EQ(frame, f32(c.frame));
    else
        EXPECT_TRUE(frame >= 0.0f && frame < f32(c.frames) && frame == std::floor(frame)) << frame;
    EXPECT_FALSE(instance.slots[0].item.materialValid);
    EXPECT_EQ(heard.calls, 1);
    // The listener hears the frame that was picked, so a request of -1 arrives as an actual frame
    // number.
    EXPECT_EQ(f32(heard.variant), frame);
    EXPECT_EQ(heard.owner, owner);
}

// A texture qualifies when its name has a folder, the part after the last slash or backslash
// starts with var_, and it has more than one frame. Each refused case breaks one of these
// conditions, or has no name at all.
INSTANTIATE_TEST_SUITE_P(
    Textures, CritterVariant,
    testing::Values(VariantCase{"RandomRequest", "characters/knight/var_cloak", 4, -1, true, -1},
                    VariantCase{"GivenFrameIsKeptAsGiven", "characters/knight/var_cloak", 4, 7, true, 7},
                    VariantCase{"BackslashFolders", "characters\\knight\\var_cloak", 4, 2, true, 2},
                    VariantCase{"MixedFolders", "characters\\knight/var_cloak", 4, 3, true, 3},
                    VariantCase{"NoVariantPrefix", "characters/knight/cloak", 4, 1, false, 0},
                    VariantCase{"NoFolder", "var_cloak", 4, 1, false, 0},
                    VariantCase{"PrefixOnAFolderOnly", "characters/var_knight/cloak", 4, 1, false, 0},
                    VariantCase{"OneFrame", "characters/knight/var_cloak", 1, 1, false, 0},
                    VariantCase{"NoName", "", 4, 1, false, 0}),
    [](const testing::TestParamInfo<VariantCase>& info) { return std::string(info.param.name); });

TEST_F(CritterServicesTest, RandomVariantsReachEveryFrame)
{
    make(variantBody("characters/knight/var_cloak", 4));
    std::set<f32> frames;
    // With four equally likely frames, the chance of missing a given one in 64 draws is 0.75 to
    // the 64th, about 1 in 100 million. The request is renewed in every round because applying it
    // leaves -2 behind.
    for (int i = 0; i < 64; ++i) {
        critter->textureVariant = -1;
        critter->applyTextureVariant();
        frames.insert(critter->primaryInstance()->slots[0].override->layer(1).staticFrame);
    }
    EXPECT_EQ(frames, (std::set<f32>{0, 1, 2, 3}));
}

TEST_F(CritterServicesTest, AVariantRequestWaitsForABodyWithMaterials)
{
    AnimatedThingInit init;
    init.species = &species;
    init.scheduler = &clock;
    // Constructed but never given a body through create(), so there are no materials to search yet
    // and the request has to stay pending.
    Critter bodiless(init);
    bodiless.textureVariant = -1;
    bodiless.applyTextureVariant();
    EXPECT_EQ(bodiless.textureVariant, -1);

    resbuild::BodyDescription plain = bodytest::fourBoneBody();
    // Without shader bytes the part has no material, which also counts as not ready: the 3 must
    // survive.
    plain.models[0].parts[0].shader.clear();
    make(plain);
    critter->textureVariant = 3;
    critter->applyTextureVariant();
    EXPECT_EQ(critter->textureVariant, 3);

    // A body with a material but no variant texture: the request is used up.
    make();
    critter->textureVariant = 3;
    critter->applyTextureVariant();
    EXPECT_EQ(critter->textureVariant, -2);
    EXPECT_EQ(critter->primaryInstance()->slots[0].override, nullptr);
}

TEST_F(CritterServicesTest, TheFirstExchangeFixesTheParametersForEveryLaterOne)
{
    make();
    // A null vector is ignored and must not count as the first exchange.
    critter->exchangeParameters(nullptr);
    EXPECT_FALSE(critter->paramsCaptured);

    std::vector<f32> first = {1, 2, 3};
    critter->exchangeParameters(&first);
    EXPECT_TRUE(critter->paramsCaptured);
    EXPECT_EQ(first, (std::vector<f32>{1, 2, 3}));

    std::vector<f32> later(12, 9.0f);
    critter->exchangeParameters(&later);
    // The first exchange stored 1, 2, 3 and zeros up to ten values. A vector of twelve therefore
    // gets its first ten entries overwritten, and the last two keep their 9.
    EXPECT_EQ(later, (std::vector<f32>{1, 2, 3, 0, 0, 0, 0, 0, 0, 0, 9, 9}));

    std::vector<f32> shorter = {5};
    critter->exchangeParameters(&shorter);
    // Exchanging never resizes the vector: one entry in, one entry out.
    EXPECT_EQ(shorter, std::vector<f32>{1});
}

TEST_F(CritterServicesTest, AKinematicFrameHasNoRadius)
{
    species.baseCollisionRadius = 0.5f;
    make();
    critter->scale = 2.0f;
    // Base radius times scale: 0.5 * 2 = 1. A frame that is not kinematic leaves this unchanged,
    // whereas a kinematic one or a cleared radiusEnabled gives 0.
    EXPECT_EQ(critter->getRadius(), 1.0f);
    critter->physicsFrame = new PhysicsFrame(nullptr);
    EXPECT_EQ(critter->getRadius(), 1.0f);
    critter->physicsFrame->kinematic = true;
    EXPECT_EQ(critter->getRadius(), 0.0f);
    critter->physicsFrame->kinematic = false;
    critter->radiusEnabled = false;
    EXPECT_EQ(critter->getRadius(), 0.0f);
}

// What a teleport hands the physics frame.
class RecordingFrame : public PhysicsFrame {
public:
    RecordingFrame() : PhysicsFrame(nullptr) {}
    void setTransform(const Vec3& point, const Quat& rotation, zym::Cell* cell) override
    {
        placedAt = point;
        placedTurned = rotation;
        placedCell = cell;
        ++placements;
    }
    void setHoldValue(f32 value) override { hold = value; }

    Vec3 placedAt = {0, 0, 0};
    Quat placedTurned = kQuatIdentity;
    // Starts as a non-null dummy, so that finding null later proves setTransform() was called with
    // a null cell.
    zym::Cell* placedCell = reinterpret_cast<zym::Cell*>(1);
    int placements = 0;
    f32 hold = 0.0f;
};

TEST_F(CritterServicesTest, ATeleportPlacesThePhysicsFrameAndHoldsItOnce)
{
    make();
    critter->teleport({1, 2, 3}, kQuatIdentity); // no frame: nothing to move
    auto* frame = new RecordingFrame;
    critter->physicsFrame = frame;
    // A quarter turn about Z: the sine and cosine of half of 90 degrees are both sqrt(0.5).
    const Quat turned = {0, 0, std::sqrt(0.5f), std::sqrt(0.5f)};
    critter->teleport({4, 5, 6}, turned);
    EXPECT_EQ(frame->placements, 1);
    EXPECT_EQ(frame->placedAt.x, 4.0f);
    EXPECT_EQ(frame->placedAt.z, 6.0f);
    EXPECT_EQ(frame->placedTurned.z, turned.z);
    EXPECT_EQ(frame->placedCell, nullptr); // the body stands in no cell
    EXPECT_EQ(frame->hold, 1.0f);
}

// A system of one crate from a packfile of its own, registered under the graph instance.
struct CrateSystem {
    CrateSystem(PhysicsWorld& world, const NodeGraphInstance& instance)
    {
        resbuild::PhysicsPackfile recipe;
        // The crate is authored as dynamic at (0, 0, 5). The effect test relies on both: it
        // expects other motion types later, and checks that the graph's own crate keeps its height
        // of 5.
        recipe.addBody("crate", recipe.addBox(0.5f, 0.5f, 0.5f), phys::MOTION_DYNAMIC, 0, 0, 5);
        recipe.addSystemOfAll("crate");
        bytes = resbuild::writePhysicsResource(recipe).bytes();
        auto* record = reinterpret_cast<PhysicsPackfileResource*>(bytes.data());
        // The key is made from the instance seen as a NodeGraph. A pointer to a different base
        // could have another address and would then not match the key the critter looks up.
        const auto key = PhysicsOwnerKey(static_cast<const NodeGraph*>(&instance));
        system =
            world.addSystem(world.getPhysicsSystem(record), key, record, nullptr, false, false, true)->system;
    }
    phys::RigidBody& body() const { return *system->rigidBodies()[0]; }

    // Backs the record handed to the world, so it has to live as long as the system is in use.
    std::vector<unsigned char> bytes;
    phys::PhysicsSystem* system = nullptr;
};

TEST_F(CritterServicesTest, TheDefaultEffectIsNamedForTheSpeciesAndRestartsCleanly)
{
    loadEffects({"characters/knight/fx/fx_default"});
    make();
    critter->createDefaultEffect();
    NodeGraphInstance* first = critter->defaultEffect.getInstance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->resource, ResourceManager::find("characters/knight/fx/fx_default", kNodeGraphTag));
    EXPECT_EQ(first->group(), int(SCHED_FX));
    EXPECT_EQ(first->owner(), static_cast<GraphOwner*>(critter.get()));
    EXPECT_EQ(critter->effectSettleFrames, 10);

    // Starting again kills the running instance before replacing it, so two default effects never
    // play together. The dead instance can still be examined here.
    critter->createDefaultEffect();
    NodeGraphInstance* second = critter->defaultEffect.getInstance();
    EXPECT_TRUE(first->isDead());
    EXPECT_NE(second, first);
    EXPECT_FALSE(second->isDead());
    critter->stopDefaultEffect();
    EXPECT_TRUE(critter->defaultEffect.isNull());
    EXPECT_TRUE(second->isDead());

    // No effect was loaded under the new species name, so the handle stays null.
    species.setName("bishop");
    critter->createDefaultEffect();
    EXPECT_TRUE(critter->defaultEffect.isNull());
}

TEST_F(CritterServicesTest, TheEffectsPhysicsTurnsKeyframedOnTheTenthRunAndFollowsItsNodes)
{
    loadEffects({"characters/knight/fx/fx_default", "fx/fx_nested"}, nullptr, "testHost");
    PhysicsLevel level(PhysicsLevel::floorDesc());
    make();
    critter->createDefaultEffect();
    ASSERT_FALSE(critter->defaultEffect.isNull());
    const CrateSystem own(*level.world, *critter->defaultEffect.getInstance());

    // The graph's first node hosts a nested effect on a node turned a quarter about Z, scaled by
    // 2 and moved to (1, 2, 3).
    static EffectHandle nested;
    // Static, like the matrix below, because HostNode::hosted keeps pointers to both.
    playEffect("fx/fx_nested", nested, CellIdList(), 0, nullptr, nullptr);
    ASSERT_FALSE(nested.isNull());
    const CrateSystem inner(*level.world, *nested.getInstance());
    // The rows are the images of the axes: X goes to +Y and Y to -X, each with length 2, and the
    // last row is the position. The scale has to be removed before a rotation is taken from it.
    static Matrix44 transform = {{{0, 2, 0, 0}, {-2, 0, 0, 0}, {0, 0, 2, 0}, {1, 2, 3, 1}}};
    HostNode::hosted = {&nested, &transform};
    // The settle count starts at 10 and drops by one per run, so it reaches 0 on run 10 and the
    // bodies switch from fixed to keyframed there. Runs 11 and 12 show that the state then holds.
    for (int run = 1; run <= 12; ++run) {
        critter->followDefaultEffect();
        const phys::MotionType expected = run >= 10 ? phys::MOTION_KEYFRAMED : phys::MOTION_FIXED;
        EXPECT_EQ(own.body().motionType(), expected) << "run " << run;
        EXPECT_EQ(inner.body().motionType(), expected) << "run " << run;
    }
    EXPECT_EQ(critter->effectSettleFrames, 0);
    const auto at = inner.body().position();
    EXPECT_NEAR(at.x, 1.0f, 1e-5f);
    EXPECT_NEAR(at.y, 2.0f, 1e-5f);
    EXPECT_NEAR(at.z, 3.0f, 1e-5f);
    const auto q = inner.body().rotation();
    const f32 half = std::sqrt(0.5f);
    // A quaternion and its negative describe the same rotation, so the magnitudes are compared
    // first. The product of z and w then gives the direction: 0.5 for this turn, -0.5 for the
    // opposite one.
    EXPECT_NEAR(std::fabs(q.z), half, 1e-5f);
    EXPECT_NEAR(std::fabs(q.w), half, 1e-5f);
    EXPECT_NEAR(q.z * q.w, 0.5f, 1e-5f);               // a positive quarter turn
    EXPECT_NEAR(own.body().position().z, 5.0f, 1e-5f); // the graph's own system is not moved
    // Both are static and would otherwise carry the nested effect into later tests.
    nested.release();
    HostNode::hosted = {};
}

TEST_F(CritterServicesTest, TheSettleCountRunsDownWithoutAWorld)
{
    loadEffects({"characters/knight/fx/fx_default"});
    make();
    critter->createDefaultEffect();
    // One run more than the ten the count needs, which shows that it stops at 0 and does not go
    // negative.
    for (int run = 0; run < 11; ++run)
        critter->followDefaultEffect();
    EXPECT_EQ(critter->effectSettleFrames, 0);
}

} // namespace
