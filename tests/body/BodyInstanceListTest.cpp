/*
 * Checks the list that holds body instances by id and links parents ahead of the bodies attached
 * to them, and the packed references that name one bone or marker of one instance. The list tests
 * build their resources first, then a Scheduler and a list that points to it, so the list is
 * destroyed before the things its instances refer to. Results are read through the list's own
 * lookups or by walking its nodes with order and nodeOf, which exposes the parent links as well as
 * the sequence. The channel time test fills in blend entries by hand instead of playing a clip.
 */
#include "body/BodyInstanceList.h"
#include "core/Scheduler.h"
#include "tests/body/BodyFixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace bodytest;

namespace {

// The main body, a sword whose body has six markers ("m_tip" the sixth) and a bare hat.
struct Bodies {
    Bodies()
        : main(resbuild::writeBody(fourBoneBody())), sword([] {
              resbuild::BodyDescription sword;
              sword.bones = {bone("blade", -1, 0, 0, 0)};
              for (const char* name : {"m_a", "m_b", "m_c", "m_d", "m_e", "m_tip"})
                  sword.markers.push_back(marker(name));
              return resbuild::writeBody(sword);
          }()),
          hat([] {
              resbuild::BodyDescription hat;
              hat.bones = {bone("brim", -1, 0, 0, 0)};
              return resbuild::writeBody(hat);
          }())
    {}
    const BodyResource* mainBody() { return &main.body(); }
    const BodyResource* swordBody() { return &sword.body(); }
    const BodyResource* hatBody() { return &hat.body(); }

    // Instances keep pointers into these blocks, so a Bodies has to outlive the list that was
    // given its resources.
    Block main, sword, hat;
};

// Follows nextOf from first, so the ids come out in link order, not in order of creation or of id.
// An empty list gives an empty vector.
std::vector<int> order(const BodyInstanceList& list)
{
    std::vector<int> ids;
    for (BodyInstanceNode* node = list.first(); node; node = list.nextOf(node))
        ids.push_back(node->id);
    return ids;
}

BodyInstanceNode* nodeOf(const BodyInstanceList& list, int id)
{
    for (BodyInstanceNode* node = list.first(); node; node = list.nextOf(node))
        if (node->id == id)
            return node;
    return nullptr;
}

TEST(BodyInstanceList, CreatingAnIdAgainReplacesItsInstance)
{
    Bodies bodies;
    Scheduler clock;
    BodyInstanceList list(&clock);
    ASSERT_TRUE(list.create(0, bodies.mainBody(), -1, nullptr));
    // The second create takes over id 0: one node remains and it refers to the hat, so a repeated
    // id leaves no duplicate behind.
    ASSERT_TRUE(list.create(0, bodies.hatBody(), -1, nullptr));
    EXPECT_EQ(order(list), (std::vector<int>{0}));
    EXPECT_EQ(list.findById(0)->resource, bodies.hatBody());
    EXPECT_EQ(list.findById(0)->scheduler, &clock);
    EXPECT_TRUE(list.remove(0));
    EXPECT_FALSE(list.remove(0));
    EXPECT_EQ(list.first(), nullptr);
}

TEST(BodyInstanceList, ParentsComeBeforeTheBodiesAttachedToThem)
{
    Bodies bodies;
    Scheduler clock;
    BodyInstanceList list(&clock);
    // The hat is created while its parent, id 1, does not exist. Creating the sword afterwards
    // links the two and places the hat behind it, so the order is 1, 2 although the calls came as
    // 2, 1.
    list.create(2, bodies.hatBody(), 1, "m_tip");
    list.create(1, bodies.swordBody(), 0, "arm");
    EXPECT_EQ(order(list), (std::vector<int>{1, 2}));
    EXPECT_EQ(nodeOf(list, 1)->parent, nullptr); // its parent does not exist yet
    EXPECT_EQ(nodeOf(list, 2)->parent, nodeOf(list, 1));
    // "m_tip" is the sixth marker of the sword, hence index 5 beside the marker bit.
    EXPECT_EQ(nodeOf(list, 2)->attachRef, kTransformRefMarker | 5);

    list.create(0, bodies.mainBody(), -1, nullptr);
    EXPECT_EQ(order(list), (std::vector<int>{0, 1, 2}));
    BodyInstanceNode* sword = nodeOf(list, 1);
    EXPECT_EQ(sword->parent, nodeOf(list, 0));
    EXPECT_EQ(sword->attachRef, kTransformRefBone | 2);
    // Attaching to the arm forces it and its ancestors into evaluation.
    EXPECT_NE(list.findById(0)->poses[1].flags & BONE_FORCED, 0);
    EXPECT_EQ(nodeOf(list, 0)->attachRef, 0);

    // Removing the parent leaves its bodies unattached, still in order.
    list.remove(0);
    EXPECT_EQ(order(list), (std::vector<int>{1, 2}));
    EXPECT_EQ(nodeOf(list, 1)->parent, nullptr);
}

TEST(BodyInstanceList, AttachNamesAreCutAndUnknownOnesGiveNoReference)
{
    Bodies bodies;
    Scheduler clock;
    BodyInstanceList list(&clock);
    list.create(0, bodies.mainBody(), -1, nullptr);
    const std::string longName(80, 'n');
    list.create(1, bodies.hatBody(), 0, longName.c_str());
    BodyInstanceNode* hat = nodeOf(list, 1);
    // Of the 80 characters 63 are kept, and the result is terminated, since it is read back as a C
    // string. The cut name matches no bone or marker of the main body, so the reference is 0 while
    // the parent link stands.
    EXPECT_EQ(std::string(hat->attachName), std::string(63, 'n'));
    EXPECT_EQ(hat->parent, nodeOf(list, 0));
    EXPECT_EQ(hat->attachRef, 0);
    EXPECT_STREQ(nodeOf(list, 0)->attachName, "");
}

TEST(BodyInstanceList, BodyNamedAsItsOwnParentStaysUnattached)
{
    Bodies bodies;
    Scheduler clock;
    BodyInstanceList list(&clock);
    // The id matches its own parent id, so linking it would make a node its own ancestor and a
    // walk up the parents would not end.
    list.create(3, bodies.mainBody(), 3, "arm");
    EXPECT_EQ(order(list), (std::vector<int>{3}));
    EXPECT_EQ(nodeOf(list, 3)->parent, nullptr);
}

TEST(BodyInstanceList, ReferencesNameTheInstanceAndItsTarget)
{
    Bodies bodies;
    Scheduler clock;
    BodyInstanceList list(&clock);
    list.create(0, bodies.mainBody(), -1, nullptr);
    list.create(1, bodies.hatBody(), 0, "m_hand");
    list.create(2, bodies.swordBody(), 0, "arm");
    // The top bits give the kind, 0x8000 for a marker and 0x4000 for a bone, the next four the
    // instance id and the low eight the index. 0x8205 is therefore marker 5 of instance 2. The
    // kind bit keeps even bone 0 of instance 0 distinct from 0, which means not found.
    EXPECT_EQ(list.findRef("m_tip"), 0x8205u);
    EXPECT_EQ(list.findRef("spine"), 0x4001u);
    EXPECT_EQ(list.findRef("brim"), 0x4100u);
    EXPECT_EQ(list.findRef("nothing"), 0u);
    EXPECT_EQ(list.findMarker("m_tip"), &list.findById(2)->markers[5]);

    list.findById(2)->markers[5].current[POSE_TRANSLATION] = 9.0f;
    TransformRecord record;
    ASSERT_TRUE(list.resolveRef(0x8205, record));
    EXPECT_EQ(record.valid[0], 1);
    EXPECT_EQ(record.matrix.m[3][0], 9.0f);
    // 0x0705 has neither kind bit, and no instance 7 exists.
    EXPECT_FALSE(list.resolveRef(0x0705, record));
}

TEST(BodyInstanceList, ReferencesPastTheirRangeAreZero)
{
    // Id 15 and index 255 are the largest that fit their fields. One more would spill into the
    // neighbouring bits and name another target, so the answer is 0 instead.
    EXPECT_EQ(makeBodyRef(15, kTransformRefMarker | 255), 0x8FFFu);
    EXPECT_EQ(makeBodyRef(16, kTransformRefMarker | 1), 0u);
    EXPECT_EQ(makeBodyRef(-1, kTransformRefBone | 1), 0u);
    EXPECT_EQ(makeBodyRef(2, kTransformRefBone | 256), 0u);
}

TEST(BodyInstanceList, ChannelTimesByIdAndOverTheList)
{
    Bodies bodies;
    Scheduler clock;
    BodyInstanceList list(&clock);
    list.create(0, bodies.mainBody(), -1, nullptr);
    list.create(1, bodies.hatBody(), 0, "arm");
    resbuild::AnimationDescription description;
    description.length = 2.0f;
    Block clip(resbuild::writeAnimation(description));
    BlendEntry& entry = list.findById(0)->currentEntryOf(1);
    entry.clip = &clip.clip();
    entry.flags = ENTRY_ACTIVE | PLAY_LOOP;

    list.setNormalizedTime(0, 1, 0.25f);
    // Normalised time is a fraction of the clip's length: 0.25 of 2 seconds is 0.5 seconds.
    EXPECT_EQ(entry.time, 0.5f);
    EXPECT_EQ(list.getTime(0, 1), 0.5f);
    EXPECT_EQ(list.getNormalizedTime(0, 1), 0.25f);
    EXPECT_EQ(list.getLength(0, 1), 2.0f);
    EXPECT_EQ(list.getChannelFlags(0, 1), ENTRY_ACTIVE | PLAY_LOOP);
    // Without a clip, or without the id, the answers are 0 and setters do nothing.
    EXPECT_EQ(list.getLength(1, 1), 0.0f);
    EXPECT_EQ(list.getNormalizedTime(1, 1), 0.0f);
    EXPECT_EQ(list.getChannelFlags(9, 1), 0u);
    list.setNormalizedTime(9, 1, 0.5f);
    // A clip of no length has no normalised time to divide out.
    description.length = 0.0f;
    Block still(resbuild::writeAnimation(description));
    list.findById(1)->currentEntryOf(1).clip = &still.clip();
    EXPECT_EQ(list.getNormalizedTime(1, 1), 0.0f);

    list.setNormalizedTimeAll(1, 0.5f);
    EXPECT_EQ(entry.time, 1.0f);
    // The same fraction of a clip of length 0 is 0 seconds.
    EXPECT_EQ(list.getTime(1, 1), 0.0f);
    list.setTimeAll(1, 0.75f);
    // A time in seconds is stored as given, even past the end of this clip of length 0.
    EXPECT_EQ(list.getTime(1, 1), 0.75f);
    list.setFadeTime(0.0f);
    // A fade time of 0 is raised to 1/4096 second, which keeps it usable as a divisor.
    EXPECT_EQ(list.findById(1)->fadeTime[0], 1.0f / 4096.0f);
    list.setFadeTime(0.5f);
    EXPECT_EQ(list.findById(0)->fadeTime[0], 0.5f);
    // Channel 1 keeps its initial 0.25, since setFadeTime reaches channel 0 and leaves this one
    // alone.
    EXPECT_EQ(list.findById(0)->fadeTime[1], 0.25f);
}

} // namespace
