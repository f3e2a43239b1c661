// The attack slots round a character: where the slots lie, who gets which, the ring's radius and
// its lazy centre, the turn order and the timed sequences, and the way round the ring.
#include "ai/AttackSlotCoordinator.h"

#include "tests/ai/AttackSlotsFixture.h"

#include <cmath>
#include <vector>

namespace {

using slottest::SlotWorld;

// sin and cos of 0, 72, 144, 216 and 288 degrees.
constexpr f32 kSin[5] = {0.0f, 0.9510565f, 0.5877853f, -0.5877853f, -0.9510565f};
constexpr f32 kCos[5] = {1.0f, 0.3090170f, -0.8090170f, -0.8090170f, 0.3090170f};

struct CircCase {
    s32 a, b, expected;
};

class CircularSlotDifference : public testing::TestWithParam<CircCase> {};

TEST_P(CircularSlotDifference, WrapsIntoMinusOneToTwo)
{
    const CircCase& c = GetParam();
    EXPECT_EQ(circularSlotDifference(c.a, c.b), c.expected) << c.a << " - " << c.b;
}

INSTANTIATE_TEST_SUITE_P(Pairs, CircularSlotDifference,
                         testing::Values(CircCase{0, 0, 0}, CircCase{1, 0, 1}, CircCase{2, 0, 2},
                                         CircCase{3, 0, 2}, CircCase{4, 0, -1}, CircCase{0, 1, -1},
                                         CircCase{0, 2, 2}, CircCase{0, 3, 2}, CircCase{0, 4, 1},
                                         CircCase{4, 1, 2}, CircCase{1, 4, 2}, CircCase{2, 4, 2}));

class AttackSlots : public SlotWorld {
protected:
    // A hero at the origin whose ring has radius 2 and its centre on him.
    Combat* hero()
    {
        setSettings(2.0f, 2.0f, 0.0f, 0.0f);
        Combat* h = character("ctl_fighter");
        slotsOf(*h).update(0.0f);
        return h;
    }
};

TEST_F(AttackSlots, SlotsLieSeventyTwoDegreesApartFromPlusYTowardPlusX)
{
    Combat* h = hero();
    AttackSlotCoordinator& ring = slotsOf(*h);
    ring.center = {1.0f, -2.0f, 0.5f};
    for (s32 i = 0; i < 5; ++i) {
        const Vec3 p = ring.slotPoint(i, 3.0f);
        // The step of 1.25664 radians drifts from 72 degrees by 2.7e-6 per slot.
        EXPECT_NEAR(p.x, 1.0f + 3.0f * kSin[i], 1e-4f) << "slot " << i;
        EXPECT_NEAR(p.y, -2.0f + 3.0f * kCos[i], 1e-4f) << "slot " << i;
        EXPECT_EQ(p.z, 0.5f);
    }
}

TEST_F(AttackSlots, FiveAttackersTakeTheNearestSlotsAndASixthGetsNone)
{
    Combat* h = hero();
    AttackSlotCoordinator& ring = slotsOf(*h);
    const Vec3 c = h->position();
    // Each stands just outside a slot, in the order 3, 0, 4, 1, 2; the sixth beside slot 0.
    const s32 near[6] = {3, 0, 4, 1, 2, 0};
    std::vector<Combat*> enemies;
    for (s32 slot : near)
        enemies.push_back(character("ctl_fighter", {c.x + 4.0f * kSin[slot], c.y + 4.0f * kCos[slot], c.z}));
    for (int i = 0; i < 5; ++i) {
        const s32 slot = ring.chooseSlot(*enemies[i]);
        EXPECT_EQ(slot, near[i]);
        ring.claim(*enemies[i], slot);
        EXPECT_EQ(ring.chooseSlot(*enemies[i]), slot) << "its own slot stays open to it";
    }
    EXPECT_EQ(ring.occupiedCount, 5);
    EXPECT_EQ(enemies[1]->attackSlotOwner, h);
    EXPECT_EQ(enemies[1]->attackSlotIndex, 0);

    EXPECT_EQ(ring.chooseSlot(*enemies[5]), -1) << "every slot is another's";
    ring.claim(*enemies[5], -1);
    EXPECT_EQ(enemies[5]->attackSlotOwner, nullptr) << "no claim without a slot";
    EXPECT_EQ(ring.occupiedCount, 5);

    // Once one leaves, the sixth takes the slot nearest to it of those open.
    ring.release(*enemies[2]);
    EXPECT_EQ(enemies[2]->attackSlotIndex, -1);
    EXPECT_EQ(ring.occupiedCount, 4);
    EXPECT_EQ(ring.chooseSlot(*enemies[5]), 4);
}

TEST_F(AttackSlots, AClaimMovesWithItsCharacterAndEitherSideGoingEndsIt)
{
    Combat* h = hero();
    Combat* other = character("ctl_fighter", {20.0f, 0.0f, 0.0f});
    Combat* a = character("ctl_fighter", {0.0f, 5.0f, 0.0f});
    Combat* b = character("ctl_fighter", {0.0f, -5.0f, 0.0f});
    AttackSlotCoordinator& ring = slotsOf(*h);
    AttackSlotCoordinator& otherRing = slotsOf(*other);

    ring.claim(*a, 0);
    ring.claim(*a, 2);
    EXPECT_EQ(ring.slots[0].occupant, nullptr) << "the old claim goes first";
    EXPECT_EQ(ring.occupiedCount, 1);
    otherRing.claim(*a, 1);
    EXPECT_EQ(ring.slots[2].occupant, nullptr) << "even from another character's ring";
    EXPECT_EQ(ring.occupiedCount, 0);
    EXPECT_EQ(a->attackSlotOwner, other);

    ring.claim(*b, 3);
    ring.startAttacker(3);
    EXPECT_EQ(Combat::of(ring.leaderLink.target()), b);

    GameObjectManager& manager = GameObjectManager::instance();
    manager.deleteObject(b->gameObject());
    manager.flushDeletes();
    EXPECT_EQ(ring.slots[3].occupant, nullptr) << "a character that goes gives its slot back";
    EXPECT_EQ(ring.occupiedCount, 0);
    EXPECT_EQ(Combat::of(ring.leaderLink.target()), nullptr);

    manager.deleteObject(other->gameObject());
    manager.flushDeletes();
    EXPECT_EQ(a->attackSlotOwner, nullptr) << "a ring that goes ends its occupants' claims";
    EXPECT_EQ(a->attackSlotIndex, -1);
}

struct RadiusCase {
    f32 cameraDistance;
    f32 nearCamera, farCamera;
    f32 expected;
};

class AttackSlotRadius : public SlotWorld, public testing::WithParamInterface<RadiusCase> {};

TEST_P(AttackSlotRadius, FollowsTheCameraDistance)
{
    const RadiusCase& c = GetParam();
    setSettings(2.0f, 4.0f, c.nearCamera, c.farCamera);
    Combat* h = character("ctl_fighter");
    showCamera(h->position() + Vec3{0.0f, -c.cameraDistance, 0.0f});
    AttackSlotCoordinator& ring = slotsOf(*h);
    ring.update(0.0f);
    EXPECT_FLOAT_EQ(ring.radius, c.expected) << "camera at " << c.cameraDistance;
}

INSTANTIATE_TEST_SUITE_P(Distances, AttackSlotRadius,
                         testing::Values(RadiusCase{3.0f, 5.0f, 15.0f, 2.0f},
                                         RadiusCase{5.0f, 5.0f, 15.0f, 2.0f}, // at the minimum: interpolated
                                         RadiusCase{10.0f, 5.0f, 15.0f, 3.0f},
                                         RadiusCase{15.0f, 5.0f, 15.0f, 4.0f},
                                         RadiusCase{20.0f, 5.0f, 15.0f, 4.0f},
                                         // Equal camera distances: chosen by comparison, never 0/0.
                                         RadiusCase{0.0f, 0.0f, 0.0f, 2.0f},
                                         RadiusCase{6.0f, 6.0f, 6.0f, 2.0f},
                                         RadiusCase{7.0f, 6.0f, 6.0f, 4.0f}));

TEST_F(AttackSlots, TheRadiusIsSetAtConstructionAndWithoutACameraCountsDistanceZero)
{
    setSettings(2.5f, 4.0f, 0.0f, 0.0f);
    Combat* h = character("ctl_fighter");
    EXPECT_FLOAT_EQ(slotsOf(*h).radius, 2.5f) << "no camera";
    setSettings(2.5f, 4.0f, 1.0f, 3.0f);
    slotsOf(*h).updateRadius();
    EXPECT_FLOAT_EQ(slotsOf(*h).radius, 2.5f) << "distance 0 lies below the nearest camera distance";
}

TEST_F(AttackSlots, TheCentreStaysWhileTheOwnerMovesInsideTheRadiusThenCloses)
{
    AIGeneralSettings::instance().groupAttackPlayerMoveRadius = 2.0f;
    Combat* h = character("ctl_fighter");
    AttackSlotCoordinator& ring = slotsOf(*h);
    const Vec3 start = h->position();
    ring.update(0.0f);
    EXPECT_FLOAT_EQ(ring.center.y, start.y) << "within 3 R of 0: it snaps the first time";
    PhysicsFrame* frame = h->body()->getPhysicsFrame();
    frame->velocity = {0.0f, 3.0f, 0.0f}; // on the move

    h->setPosition(start + Vec3{0.0f, 1.5f, 0.0f});
    ring.update(0.0f);
    EXPECT_FLOAT_EQ(ring.center.y, start.y) << "inside R";
    EXPECT_FALSE(ring.centerMoving);

    h->setPosition(start + Vec3{0.0f, 3.0f, 0.0f});
    ring.update(0.0f);
    EXPECT_TRUE(ring.centerMoving) << "beyond R it starts moving";
    EXPECT_FLOAT_EQ(ring.center.y, start.y) << "from the next update on";
    ring.update(0.0f);
    EXPECT_NEAR(ring.center.y, start.y + 0.6f, 1e-5f) << "a fifth of the gap";
    ring.update(0.0f);
    EXPECT_NEAR(ring.center.y, start.y + 0.6f + 0.2f * 2.4f, 1e-5f);

    // Standing still, it closes on until within 0.1, then sits on the owner.
    frame->velocity = {0.0f, 0.0f, 0.0f};
    int updates = 0;
    while (ring.centerMoving && updates < 100) {
        ring.update(0.0f);
        ++updates;
    }
    EXPECT_EQ(ring.center.y, start.y + 3.0f);
    // The gap of 1.92 first falls below 0.1 after 14 more fifths (1.92 x 0.8^14 = 0.084): the
    // 15th update snaps.
    EXPECT_EQ(updates, 15);

    frame->velocity = {0.0f, 3.0f, 0.0f};
    h->setPosition(start + Vec3{0.0f, 3.0f + 6.5f, 0.0f});
    ring.update(0.0f);
    EXPECT_EQ(ring.center.y, start.y + 9.5f) << "a jump of more than three radii snaps";
    EXPECT_FALSE(ring.centerMoving);
}

TEST_F(AttackSlots, TheClockSinceTheLastStartStopsAtOneHundredThousand)
{
    Combat* h = hero();
    AttackSlotCoordinator& ring = slotsOf(*h);
    ring.sinceLastStart = 99999.5f;
    ring.update(1.0f);
    EXPECT_EQ(ring.sinceLastStart, 100000.5f);
    ring.update(1.0f);
    EXPECT_EQ(ring.sinceLastStart, 100000.5f);
}

TEST_F(AttackSlots, StartsRunInSequencesOfNThenWaitTheRestOfTheStaggerTime)
{
    AIGeneralSettings& settings = AIGeneralSettings::instance();
    settings.groupAttackNumberOfSequencedEnemies = 3;
    settings.groupAttackSequenceInterval = 0.5f;
    settings.groupAttackStaggerTime = 4.0f;
    Combat* h = hero();
    AttackSlotCoordinator& ring = slotsOf(*h);

    // The delay before each start: none before the first, the interval inside a sequence, and
    // 4 - 2 x 0.5 once three have gone, so each sequence begins 4 seconds after the last began.
    const f32 delays[7] = {0.0f, 0.5f, 0.5f, 3.0f, 0.5f, 0.5f, 3.0f};
    for (int i = 0; i < 7; ++i) {
        EXPECT_FLOAT_EQ(ring.staggerDelay(), delays[i]) << "before start " << i;
        if (i < 6)
            ring.startAttacker(-1);
    }

    settings.groupAttackStaggerTime = 0.5f;
    EXPECT_EQ(ring.staggerDelay(), 0.0f) << "never negative";
}

TEST_F(AttackSlots, TheTurnPassesToTheNextReadyOccupantSkippingTheLeaderAndReshufflesOnWrap)
{
    pinDraws({0, 0, 0, 0, 0}); // the empty ring's first update wraps: the order stays 0 to 4
    Combat* h = hero();
    AttackSlotCoordinator& ring = slotsOf(*h);
    std::vector<Combat*> enemies;
    for (s32 i = 0; i < 5; ++i) {
        enemies.push_back(character("ctl_fighter", {10.0f * kSin[i], 10.0f * kCos[i], 0.0f}));
        ring.claim(*enemies.back(), i);
    }
    ring.slots[0].ready = 1;
    ring.slots[3].ready = 1;
    ring.slots[4].ready = 1;
    ring.startAttacker(0);
    EXPECT_EQ(Combat::of(ring.leaderLink.target()), enemies[0]);
    EXPECT_TRUE(ring.isCurrentSlot(3)) << "slots 1 and 2 are not ready";
    EXPECT_EQ(ring.slots[0].ready, 0);

    ring.slots[0].ready = 1; // back in its slot, but it leads
    ring.setReady(3, 1);
    EXPECT_TRUE(ring.isCurrentSlot(3)) << "ready keeps the turn";
    ring.setReady(3, 0);
    EXPECT_TRUE(ring.isCurrentSlot(4));

    // Past the end the order is shuffled: draws 1, 0, 3, 2, 0 swap 0-1, 1-1, 2-0, 3-0, 4-4,
    // which gives 3, 0, 1, 2, 4. Slot 3 is not ready and slot 0 leads: slot 1 is next.
    ring.slots[1].ready = 1;
    pinDraws({1, 0, 3, 2, 0});
    ring.setReady(4, 0);
    const s32 shuffled[5] = {3, 0, 1, 2, 4};
    for (s32 i = 0; i < 5; ++i)
        EXPECT_EQ(ring.order[i], shuffled[i]);
    EXPECT_EQ(ring.orderIndex, 2);
    EXPECT_TRUE(ring.isCurrentSlot(1));

    // Nobody ready: the turn goes all the way round and stays.
    ring.slots[1].ready = 0;
    ring.clearLeader(*enemies[1]);
    EXPECT_EQ(Combat::of(ring.leaderLink.target()), enemies[0]) << "only its own leader is cleared";
    pinDraws({0, 0, 0, 0, 0});
    ring.setReady(1, 0);
    EXPECT_TRUE(ring.isCurrentSlot(1));

    // An empty current slot passes the turn at the next update.
    ring.clearLeader(*enemies[0]);
    EXPECT_EQ(Combat::of(ring.leaderLink.target()), nullptr);
    ring.release(*enemies[1]);
    ring.update(0.0f);
    EXPECT_TRUE(ring.isCurrentSlot(0)) << "the old leader, ready and no longer leading";
}

struct RouteCase {
    const char* name;
    Vec3 at; // relative to the hero; the ring has radius 2 round him
    s32 slot;
    s32 goalSlot;
    f32 goalRadius;
};

class AttackSlotRoute : public SlotWorld, public testing::WithParamInterface<RouteCase> {};

// With the ring at radius 2, the outer ring lies at 3.5.
TEST_P(AttackSlotRoute, WalksRoundTheOuterRingAndStepsInAtItsOwnSlot)
{
    const RouteCase& c = GetParam();
    setSettings(2.0f, 2.0f, 0.0f, 0.0f);
    Combat* h = character("ctl_fighter");
    AttackSlotCoordinator& ring = slotsOf(*h);
    ring.update(0.0f);
    const Vec3 o = h->position();
    Combat* walker = character("ctl_fighter", o + c.at);
    const Vec3 goal = ring.route(*walker, c.slot);
    EXPECT_NEAR(goal.x, o.x + c.goalRadius * kSin[c.goalSlot], 1e-4f) << c.name;
    EXPECT_NEAR(goal.y, o.y + c.goalRadius * kCos[c.goalSlot], 1e-4f) << c.name;
    EXPECT_EQ(goal.z, ring.center.z);
}

INSTANTIATE_TEST_SUITE_P(
    Walks, AttackSlotRoute,
    testing::Values(RouteCase{"at its own slot", {0.3f, 5.0f, 0.0f}, 0, 0, 2.0f},
                    RouteCase{"two along: the next outer point", {0.3f, 5.0f, 0.0f}, 2, 1, 3.5f},
                    RouteCase{"the neighbour is its slot: in", {0.3f, 5.0f, 0.0f}, 1, 1, 2.0f},
                    RouteCase{
                        "between rings: out to the nearest's outer point", {-0.3f, 5.0f, 0.0f}, 2, 0, 3.5f},
                    RouteCase{"the other way round", {0.3f, 5.0f, 0.0f}, 4, 0, 3.5f},
                    RouteCase{"on the outer point: on to the next", {-0.1f, 3.5f, 0.0f}, 2, 1, 3.5f},
                    RouteCase{"on the outer point, back the short way", {-0.1f, 3.5f, 0.0f}, 4, 4, 2.0f},
                    RouteCase{"inside the ring: straight out", {0.0f, 0.5f, 0.0f}, 2, 2, 2.0f}));

} // namespace
