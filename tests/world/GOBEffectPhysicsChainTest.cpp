/*
 * Builds chains of rigid bodies from effect graphs and checks where their joints are anchored and
 * how the links then move. A chain is created from a record, adopted by the object manager, and
 * its physics system is looked up through the effect instance it plays. Bodies start fixed;
 * anchoring sets the joint pivots from where the bodies stand and turns the links dynamic. That
 * happens at creation if a physics world is current, otherwise at the first update that finds the
 * bodies. The remaining tests cover the record's properties, group membership, messages and
 * removal.
 */
#include "world/GOBEffectPhysicsChain.h"

#include "EffectPhysicsFixture.h"
#include "gameobject/ObjectMessage.h"
#include "gameobject/ZUvoLocation.h"
#include "gameobject/behavior/EffectMove.h"
#include "tools/resbuild/AttributeBlockWriter.h"
#include "world/EffectPhysics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

using effectphysicstest::EffectPhysicsTest;
using effectphysicstest::kLinkHalfLength;

// These are body indices within the chain's physics system, from the fixed top down to the last
// link.
constexpr int kHook = 0;
constexpr int kUpper = 1;
constexpr int kLower = 2;
const Vec3 kPlaced = {3, 4, 0};
const Quat kQuarterTurn = {0, 0, 0.7071068f, 0.7071068f}; // about Z

// The fixture keeps the property blocks and nodes of the chains it makes, so a test can build
// several without one overwriting the data of another.
class ChainTest : public EffectPhysicsTest {
protected:
    // A chain from a record whose definition gives these properties (none: no property source).
    GOBEffectPhysicsChain* make(const char* effectName, const Vec3& at = kPlaced,
                                const Quat& turn = kQuarterTurn, bool withProperties = true)
    {
        resbuild::AttributeBlockWriter writer;
        if (effectName)
            writer.addText("effectName", effectName);
        writer.addBool("childIsHinge", true);
        blocks.push_back(std::make_unique<std::vector<u8>>(writer.build()));
        // Nodes are held by pointer so that their addresses stay the same when the vector grows;
        // the record is given such an address.
        definitions.push_back(std::make_unique<ObjectDefinitionNode>());
        definitions.back()->attributeBlock = blocks.back()->data();
        definitions.back()->attributeBlockSize = u32(blocks.back()->size());
        fw::GameObjectInitData record;
        record.typeId = GOBEffectPhysicsChain::kTypeId;
        record.position = at;
        record.orientation = turn;
        record.cell = cell(0);
        // The block is written in either case. Leaving out the pointer is what makes a record
        // without properties.
        record.definition = withProperties ? definitions.back().get() : nullptr;
        auto* chain = static_cast<GOBEffectPhysicsChain*>(GOBEffectPhysicsChain::create(&record));
        GameObjectManager::instance().adopt(chain);
        return chain;
    }
    static bool inContactDamageGroup(GOBEffectPhysicsChain* chain)
    {
        // The group is copied into a local list, which is a snapshot: a chain that joins or leaves
        // later doesn't change it.
        GameObjectManager::ObjectList members;
        GameObjectManager::instance().copyGroup(kContactDamageGroup, members);
        return std::find(members.begin(), members.end(), chain) != members.end();
    }
    static Vec3 toVec3(const phys::Vec3& v) { return {v.x, v.y, v.z}; }
    static void expectNear(const phys::Vec3& got, const Vec3& want, f32 tolerance, const char* what)
    {
        EXPECT_NEAR(got.x, want.x, tolerance) << what;
        EXPECT_NEAR(got.y, want.y, tolerance) << what;
        EXPECT_NEAR(got.z, want.z, tolerance) << what;
    }
    // Each joint's pivot, seen from either body, lies at the top of its first body.
    void expectPivotsAtTheTops(const NodeGraphInstance* instance)
    {
        // Pivots are stored in the space of their own body, so both are brought into world space
        // before comparing. If the two agree, the joint starts unstretched and the solver has no
        // gap to pull shut.
        for (const phys::Constraint* joint : entryOf(instance)->system->constraints()) {
            const phys::RigidBody& a = *joint->bodyA();
            // The top is taken straight up along world z. This holds while the bodies are upright,
            // and a turn about z keeps them so.
            const Vec3 top = {a.position().x, a.position().y, a.position().z + kLinkHalfLength};
            expectNear(phys::transformPoint(a.transform(), joint->info().pivotA), top, 1e-4f,
                       a.name().c_str());
            expectNear(phys::transformPoint(joint->bodyB()->transform(), joint->info().pivotB), top, 1e-4f,
                       a.name().c_str());
        }
    }

    std::vector<std::unique_ptr<std::vector<u8>>> blocks;
    std::vector<std::unique_ptr<ObjectDefinitionNode>> definitions;
};

// Placed turned and away from the origin, the links hang below the hook and stay there: every
// joint was set where the bodies stand, not where the data put its pivots.
TEST_F(ChainTest, APlacedChainHangsFromWhereItStands)
{
    GOBEffectPhysicsChain* chain = make("fx/fx_chain");
    NodeGraphInstance* links = chain->effectInstance();
    ASSERT_NE(entryOf(links), nullptr);
    // The hook has to stay fixed, since it is what the links hang from.
    EXPECT_EQ(body(links, kHook).motionType(), phys::MOTION_FIXED) << "no dynamic motion to return to";
    EXPECT_EQ(body(links, kUpper).motionType(), phys::MOTION_DYNAMIC);
    EXPECT_EQ(body(links, kLower).motionType(), phys::MOTION_DYNAMIC);
    expectPivotsAtTheTops(links);

    simulate(2.0f);
    // The upper link's top is at 2.9, so its centre is one half length lower. The next joint is
    // two half lengths down and the lower link's centre a third, hence 2.9 - 3 * kLinkHalfLength.
    expectNear(body(links, kUpper).position(), {3, 4, 2.9f - kLinkHalfLength}, 0.03f, "upper");
    expectNear(body(links, kLower).position(), {3, 4, 2.9f - 3 * kLinkHalfLength}, 0.03f, "lower");
}

// Turned a quarter about Z, the links' own X axes point along world Y; the hinges still turn about
// world X, so a push along X and Y swings the chain in the Y-Z plane only.
TEST_F(ChainTest, HingesTurnAboutTheWorldXAxis)
{
    GOBEffectPhysicsChain* chain = make("fx/fx_chain");
    phys::RigidBody& lower = body(chain->effectInstance(), kLower);
    // The push is equal in x and y, so the axis of the hinges alone decides which way the link
    // goes. Hinges about the links' own turned X axes would let it swing along x and hold it in y.
    lower.applyLinearImpulse({1.0f, 1.0f, 0});
    simulate(0.5f);
    EXPECT_NEAR(lower.position().x, kPlaced.x, 0.02f);
    EXPECT_GT(std::fabs(lower.position().y - kPlaced.y), 0.05f);
}

TEST_F(ChainTest, WithoutJointsTheBodiesOnlyTurnDynamic)
{
    // The empty position is the origin. This effect has a physics system with bodies, so the
    // missing joints are the one thing that sets it apart from a chain.
    GOBEffectPhysicsChain* chain = make("fx/fx_loose", {}, kQuatIdentity);
    NodeGraphInstance* loose = chain->effectInstance();
    ASSERT_NE(entryOf(loose), nullptr);
    for (int i : {0, 1})
        EXPECT_EQ(body(loose, i).motionType(), phys::MOTION_DYNAMIC) << i;
}

// The bodies came after the object (its graph was built with no physics world): the first update
// with them there anchors the chain, and no later one does it again.
TEST_F(ChainTest, BodiesThatComeLaterAreAnchoredOnce)
{
    // With no current world the graph is still built and played but gets no physics entry. The
    // world is put back before the first step.
    setCurrentPhysicsWorld(nullptr);
    GOBEffectPhysicsChain* chain = make("fx/fx_chain");
    setCurrentPhysicsWorld(physics.world.get());
    NodeGraphInstance* links = chain->effectInstance();
    ASSERT_NE(links, nullptr);
    ASSERT_EQ(entryOf(links), nullptr);
    // The flag stays false as long as there are no bodies to anchor, which is what makes later
    // updates try again.
    EXPECT_FALSE(chain->anchored);

    // Attaching by hand creates the bodies but doesn't anchor them: the upper link is still fixed
    // until the chain's own update runs in the step.
    physics.world->attachGraph(*links, links->resource->physicsSection.get());
    ASSERT_NE(entryOf(links), nullptr);
    EXPECT_EQ(body(links, kUpper).motionType(), phys::MOTION_FIXED);
    step();
    EXPECT_TRUE(chain->anchored);
    EXPECT_EQ(body(links, kUpper).motionType(), phys::MOTION_DYNAMIC);
    expectPivotsAtTheTops(links);

    // The pivot is copied by value before the link is thrown to (9, 9, 9). It is compared exactly
    // afterwards, since a later update must leave the joint's data alone wherever the link has
    // gone.
    const phys::Vec3 pivot = entryOf(links)->system->constraints()[0]->info().pivotA;
    body(links, kUpper).setTransform({{}, {9, 9, 9}});
    step();
    EXPECT_EQ(entryOf(links)->system->constraints()[0]->info().pivotA, pivot);
}

TEST_F(ChainTest, IsAContactDamageEffectThatReadsItsRecord)
{
    GOBEffectPhysicsChain* chain = make("fx/fx_chain");
    EXPECT_TRUE(inContactDamageGroup(chain));
    EXPECT_TRUE(chain->childIsHinge);
    EXPECT_TRUE(chain->effectActive);
    // The result is an untyped pointer that callers cast back, so for the chain's own kind it must
    // be the chain's exact address.
    EXPECT_EQ(chain->asKind(GameObjectKind::EffectChain), static_cast<void*>(chain));
    EXPECT_NE(chain->asKind(GameObjectKind::EffectBased), nullptr);
    EXPECT_EQ(chain->asKind(GameObjectKind::EffectAnimated), nullptr);
    EXPECT_STREQ(chain->getTypeName(), "GOBEffectPhysicsChain");
    ASSERT_NE(chain->location, nullptr);
    EXPECT_EQ(chain->location->cell, cell(0));
    EXPECT_EQ(chain->location->position.x, kPlaced.x);
    CellIdList cells;
    chain->effectSource.getCells(cells);
    ASSERT_EQ(cells.count(), 1);
    EXPECT_EQ(cells.ids[0], 0);
    // The instance follows a source that is a member of the chain, so the link between them has to
    // be undone before the chain is freed.
    EXPECT_EQ(chain->effectInstance()->owner(), &chain->effectSource);

    // Without a definition there is no effect name to read; the chain then stays inactive and out
    // of the damage group.
    GOBEffectPhysicsChain* bare = make("fx/fx_chain", kPlaced, kQuarterTurn, false);
    EXPECT_EQ(bare->effectInstance(), nullptr);
    EXPECT_FALSE(bare->effectActive);
    EXPECT_FALSE(inContactDamageGroup(bare));
}

// The effect death request is not the chain's; the effect animation message is.
TEST_F(ChainTest, AnswersTheAnimationMessageButNotTheDeathRequest)
{
    GOBEffectPhysicsChain* chain = make("fx/fx_chain");
    // An unhandled message must have no side effect, so the chain isn't queued for deletion
    // either.
    EXPECT_FALSE(chain->handleMessage(ObjectMessage(GOBEffect::kMessageDeathRequest)));
    EXPECT_FALSE(chain->pendingDelete);
    EffectAnimationMessage move;
    move.time = 10.0f;
    move.vector = {1, 0, 0};
    EXPECT_TRUE(chain->handleMessage(move));
    // The mover is attached while the message is handled, with no update needed in between.
    EXPECT_NE(chain->firstById(GOBEffect::kBehaviorEffectMove), nullptr);
}

TEST_F(ChainTest, GoingCutsTheEffectAndLeavesTheGroup)
{
    GOBEffectPhysicsChain* chain = make("fx/fx_chain");
    // The instance is fetched first because it is examined after the chain is gone.
    NodeGraphInstance* links = chain->effectInstance();
    GameObjectManager::instance().deleteObject(chain);
    GameObjectManager::instance().flushDeletes();
    EXPECT_TRUE(cut(links));
    EXPECT_EQ(links->owner(), nullptr) << "its source went with the chain";
    GameObjectManager::ObjectList members;
    GameObjectManager::instance().copyGroup(kContactDamageGroup, members);
    // An empty list is the right result because the deleted chain was the one member this test
    // added.
    EXPECT_TRUE(members.empty());
}

} // namespace
