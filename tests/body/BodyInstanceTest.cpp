/*
 * Checks a single body instance from init to release: its starting state, transform references,
 * the choice of bones to evaluate, and the slots that parts share by material. LiveBody supplies
 * the resource, clock and instance, and the tests then change the instance's public fields
 * directly. Two flags work together here: makeTransformRef marks a bone and its ancestors as
 * forced, and markUsedBones later sets the evaluate flag from the current model's palettes plus
 * those forced bones. Setting currentModel therefore shows no effect on the flags until
 * markUsedBones is called.
 */
#include "body/BodyInstance.h"
#include "core/Memory.h"
#include "core/Scheduler.h"
#include "platform/os/LowArena.h"
#include "render/SurfaceShader.h"
#include "tests/body/BodyFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace bodytest;

namespace {

// Keeps a resource, a clock and an instance together. The instance holds pointers to the other
// two, and the destructor releases it while both are still alive.
struct LiveBody {
    explicit LiveBody(const resbuild::BodyDescription& description) : block(resbuild::writeBody(description))
    {
        // Null means the check found nothing to object to. It runs before init, which relies on
        // the layout of the block.
        EXPECT_EQ(checkBodyResource(block.data(), block.size), nullptr);
        instance.init(&block.body(), &clock);
    }
    ~LiveBody() { instance.release(); }

    // The bone has to exist, because the result of findBone is dereferenced unchecked.
    u8 flags(const char* bone) { return instance.findBone(bone)->flags; }

    Block block;
    Scheduler clock;
    BodyInstance instance;
};

TEST(BodyInstance, StartsWithIdentityPosesLinkedToTheirBones)
{
    LiveBody live(fourBoneBody());
    BodyInstance& body = live.instance;
    EXPECT_EQ(body.resource, &live.block.body());
    EXPECT_EQ(body.scheduler, &live.clock);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(body.poses) % 32, 0u);
    for (int i = 0; i < 4; ++i) {
        const BonePose& pose = body.poses[i];
        EXPECT_EQ(pose.definition, &live.block.body().bone(i));
        // Bones start out evaluated, so a body is posed in full until markUsedBones first narrows
        // the set.
        EXPECT_EQ(pose.flags, BONE_EVALUATE | BONE_SCALE_CHANGED);
        EXPECT_EQ(pose.model.m[3][3], 1.0f);
        EXPECT_EQ(pose.model.m[0][0], 1.0f);
        EXPECT_EQ(pose.current[0], 0.0f);
    }
    EXPECT_EQ(body.poses[0].parent, nullptr);
    EXPECT_EQ(body.poses[2].parent, &body.poses[1]);
    EXPECT_EQ(body.markers[1].definition, &live.block.body().marker(1));
    // The description gives this value 0.5, but the instance starts it at 0.
    EXPECT_EQ(body.values[1], 0.0f);
    for (int c = 0; c < kAnimChannels; ++c) {
        // Seconds for a full fade, the same on each channel until changed.
        EXPECT_EQ(body.fadeTime[c], 0.25f);
        EXPECT_EQ(body.currentEntry[c], 0);
        for (const BlendEntry& entry : body.channels[c].entries)
            EXPECT_EQ(entry.flags, 0u);
    }
    EXPECT_EQ(body.lastPoseTick, 0u);
    EXPECT_EQ(body.ragdoll, nullptr);
    EXPECT_EQ(body.root.m[2][2], 1.0f);
}

TEST(BodyInstance, BodyWithoutMarkersValuesOrModelsWorks)
{
    resbuild::BodyDescription bare;
    bare.bones = {bone("root", -1, 0, 0, 0)};
    LiveBody live(bare);
    EXPECT_EQ(live.instance.markers, nullptr);
    EXPECT_EQ(live.instance.values, nullptr);
    EXPECT_EQ(live.instance.slotCount, 0);
    EXPECT_EQ(live.instance.findMarker("m_anchor"), nullptr);
    EXPECT_EQ(live.instance.makeTransformRef("m_anchor"), 0);
    // With no model there is no palette, and nothing was forced, so even the root bone stops being
    // evaluated.
    live.instance.markUsedBones();
    EXPECT_EQ(live.flags("root") & BONE_EVALUATE, 0);
}

TEST(BodyInstance, TransformRefsPreferMarkersAndForceBoneChains)
{
    resbuild::BodyDescription description = fourBoneBody();
    description.markers.push_back(marker("tail")); // a marker and a bone of one name
    LiveBody live(description);
    BodyInstance& body = live.instance;
    // The added marker has index 2 and is found before the bone of the same name. As a marker was
    // chosen, the bone "tail" is not forced.
    EXPECT_EQ(body.makeTransformRef("tail"), kTransformRefMarker | 2);
    EXPECT_EQ(live.flags("tail") & BONE_FORCED, 0);
    EXPECT_EQ(body.makeTransformRef("nothing"), 0);

    // Bone matrices depend on their parents, so forcing the arm also forces the spine and the
    // hips. The tail is on another branch and stays as it was.
    EXPECT_EQ(body.makeTransformRef("arm"), kTransformRefBone | 2);
    EXPECT_NE(live.flags("arm") & BONE_FORCED, 0);
    EXPECT_NE(live.flags("spine") & BONE_FORCED, 0);
    EXPECT_NE(live.flags("hips") & BONE_FORCED, 0);
    EXPECT_EQ(live.flags("tail") & BONE_FORCED, 0);

    // The coarse model uses the hips alone; the forced chain stays evaluated, the tail stops.
    body.currentModel = 1;
    body.markUsedBones();
    EXPECT_NE(live.flags("arm") & BONE_EVALUATE, 0);
    EXPECT_NE(live.flags("spine") & BONE_EVALUATE, 0);
    EXPECT_NE(live.flags("hips") & BONE_EVALUATE, 0);
    EXPECT_EQ(live.flags("tail") & BONE_EVALUATE, 0);
}

TEST(BodyInstance, UsedBonesFollowThePalettesOfTheCurrentModel)
{
    LiveBody live(fourBoneBody());
    BodyInstance& body = live.instance;
    // The coarse model's one palette is {0}, so the hips alone stay evaluated.
    body.currentModel = 1;
    body.markUsedBones();
    EXPECT_NE(live.flags("hips") & BONE_EVALUATE, 0);
    EXPECT_EQ(live.flags("spine") & BONE_EVALUATE, 0);
    EXPECT_EQ(live.flags("arm") & BONE_EVALUATE, 0);
    // The fine model: hips and spine, and the arm with its ancestors; the negative entry is skipped.
    body.currentModel = 0;
    body.markUsedBones();
    EXPECT_NE(live.flags("arm") & BONE_EVALUATE, 0);
    EXPECT_NE(live.flags("spine") & BONE_EVALUATE, 0);
    EXPECT_EQ(live.flags("tail") & BONE_EVALUATE, 0);
}

TEST(BodyInstance, ResolvesBonesAndMarkersIntoRecords)
{
    LiveBody live(fourBoneBody());
    BodyInstance& body = live.instance;
    TransformRecord record;
    // Values other than 0 and 1 show that the call really clears both fields for a reference of 0.
    record.valid[0] = record.valid[1] = 7;
    body.resolveTransformRef(0, record);
    EXPECT_EQ(record.valid[0], 0);
    EXPECT_EQ(record.valid[1], 0);
    // A reference with both kind bits set is ambiguous and resolves to nothing, although index 1
    // exists as a bone and as a marker.
    body.resolveTransformRef(kTransformRefBone | kTransformRefMarker | 1, record);
    EXPECT_EQ(record.valid[0], 0);

    BonePose& spine = body.poses[1];
    // A bone is resolved from its stored model matrix. The value written here comes back without
    // any pose evaluation in between.
    spine.model.m[3][0] = 4.0f;
    spine.current[POSE_RADIUS] = 0.3f;
    body.resolveTransformRef(body.makeTransformRef("spine"), record);
    EXPECT_EQ(record.valid[0], 1);
    EXPECT_EQ(record.valid[1], 1);
    EXPECT_EQ(record.matrix.m[3][0], 4.0f);
    EXPECT_EQ(record.radius, 0.3f);

    // A marker turned a quarter about z, scaled by 2 along its x, at (1, 2, 3).
    PoseSample& hand = body.markers[1].current;
    hand = {};
    // Elements 0 to 3 hold a quaternion, which takes half the angle: 0.785398163 is half of a
    // quarter turn. Elements 4 to 6 hold the scale and 8 to 10 the translation.
    hand[2] = std::sin(0.785398163f);
    hand[3] = std::cos(0.785398163f);
    hand[4] = 2.0f;
    hand[5] = hand[6] = 1.0f;
    hand[8] = 1.0f;
    hand[9] = 2.0f;
    hand[10] = 3.0f;
    body.resolveTransformRef(body.makeTransformRef("m_hand"), record);
    ASSERT_EQ(record.valid[0], 1);
    EXPECT_NEAR(record.matrix.m[0][0], 0.0f, 1e-6f);
    EXPECT_NEAR(record.matrix.m[0][1], 2.0f, 1e-6f); // x axis to +y, doubled
    // The y axis turns to -x and keeps its length, since only x is scaled.
    EXPECT_NEAR(record.matrix.m[1][0], -1.0f, 1e-6f);
    EXPECT_EQ(record.matrix.m[3][2], 3.0f);
    EXPECT_EQ(record.matrix.m[0][3], 0.0f);
    EXPECT_EQ(record.matrix.m[3][3], 1.0f);
    EXPECT_EQ(record.scale[0], 2.0f);
    EXPECT_EQ(record.translation[1], 2.0f);
}

TEST(BodyInstance, PartsShareASlotPerMaterial)
{
    resbuild::BodyDescription description = fourBoneBody();
    // A third model whose part has no material shares the slot of the other unshaded parts.
    resbuild::BodyModelDesc third;
    third.parts = {trianglePart({0}, {}), trianglePart({1}, flatShader(0, 1, 0))};
    description.models.push_back(third);
    LiveBody live(description);
    BodyInstance& body = live.instance;
    // Slots are numbered as new materials turn up, model by model: red gets 0, the unshaded arm 1,
    // the coarse part and the third model's first part reuse 1, and green gets 2.
    ASSERT_EQ(body.slotCount, 3);
    EXPECT_EQ(body.modelBindings[0][0].slot, 0);
    EXPECT_EQ(body.modelBindings[0][1].slot, 1);
    EXPECT_EQ(body.modelBindings[1][0].slot, 1);
    EXPECT_EQ(body.modelBindings[2][0].slot, 1);
    EXPECT_EQ(body.modelBindings[2][1].slot, 2);
    // Each slot's list runs from its newest part back to its first.
    const PartBinding* head = body.slots[1].head;
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->model, 2);
    EXPECT_EQ(head->next->model, 1);
    EXPECT_EQ(head->next->next->model, 0);
    EXPECT_EQ(head->next->next->part, 1);
    EXPECT_EQ(head->next->next->next, nullptr);
}

// Each override is the slot's to free: a replaced one, one for no slot, and the last at release
// (the leak checker sees any that is not).
TEST(BodyInstance, SlotOverridesAreOwnedBySlots)
{
    LiveBody live(fourBoneBody());
    BodyInstance& body = live.instance;
    auto record = [] {
        return static_cast<SurfaceShader*>(
            std::memset(os::lowAlloc(sizeof(SurfaceShader)), 0, sizeof(SurfaceShader)));
    };
    // The slot takes over the zeroed record from os::lowAlloc, so the test keeps no duty to free
    // it. The next call on slot 0 frees this one.
    body.setSlotOverride(0, record());
    SurfaceShader* second = record();
    body.setSlotOverride(0, second);
    EXPECT_EQ(body.slots[0].override, second);
    // This body has two slots, so 7 is out of range. The record must still be freed, because the
    // caller has already given it up.
    body.setSlotOverride(7, record());
    body.setSlotOverride(1, record());
    body.freeSlotOverrides();
    EXPECT_EQ(body.slots[1].override, nullptr);
    // A slot accepts a new override after freeSlotOverrides. This last one is left for release,
    // which LiveBody's destructor calls.
    body.setSlotOverride(1, record());
}

TEST(BodyInstance, ModelOfNoneHasNoBindings)
{
    resbuild::BodyDescription description = fourBoneBody();
    description.models[1].none = true;
    LiveBody live(description);
    // A model of none has a null binding array, which code walking the bindings must test for
    // before use.
    EXPECT_EQ(live.instance.modelBindings[1], nullptr);
    // The fine model alone supplies both materials, red and unshaded, so the count is still 2.
    EXPECT_EQ(live.instance.slotCount, 2);
    live.instance.currentModel = 1;
    live.instance.markUsedBones();
    // Marking bones with such a model selected uses no palette, so even the hips are dropped.
    EXPECT_EQ(live.flags("hips") & BONE_EVALUATE, 0);
}

} // namespace
