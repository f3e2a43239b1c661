/*
 * Checks a binary tree of bounding boxes whose leaves are placed by a key made from each box's
 * centre. An entry carries inside it the inner node that its insertion needs, and a sentinel leaf
 * stays in the tree, so n linked entries make n inner nodes and n + 1 leaves. The fixture owns the
 * entries and hands the tree plain pointers. Tests change the tree through insert, update and
 * remove, then walk it with expectSound or compare its queries with a loop over all entries.
 */
#include "scene/AabbTree.h"

#include "SceneFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <set>
#include <utility>
#include <vector>

namespace {

using scenetest::box;

// Checks the shape of the whole tree: every node has two children pointing back at it, its box is
// the union of theirs and its key its first child's; every linked entry is reached exactly once.
void expectSound(const AabbTree& tree, const std::vector<AabbTreeEntry*>& linked)
{
    std::set<const AabbTreeItem*> leaves;
    std::vector<const AabbTreeItem*> stack = {tree.root};
    ASSERT_EQ(tree.root->parent, nullptr);
    while (!stack.empty()) {
        const AabbTreeItem* item = stack.back();
        stack.pop_back();
        if (item->isLeaf()) {
            ASSERT_TRUE(leaves.insert(item).second) << "a leaf reached twice";
            continue;
        }
        const auto* node = static_cast<const AabbTreeNode*>(item);
        for (const AabbTreeItem* child : node->children) {
            ASSERT_NE(child, nullptr);
            ASSERT_EQ(child->parent, node);
            stack.push_back(child);
        }
        Aabb expected;
        aabbUnion(expected, node->children[0]->box, node->children[1]->box);
        // The bytes are compared without tolerance: a node's box has to be exactly the union of
        // its children's present boxes, so one left too large after a move fails as well.
        EXPECT_EQ(std::memcmp(&expected, &node->box, sizeof expected), 0);
        // The first child may be a leaf, whose key has the leaf bit set; a node's key must not
        // carry it.
        EXPECT_EQ(node->key, node->children[0]->key & ~kAabbLeafBit);
    }
    EXPECT_EQ(leaves.count(&tree.sentinel), 1u);
    EXPECT_EQ(leaves.size(), linked.size() + 1);
    for (const AabbTreeEntry* entry : linked)
        EXPECT_EQ(leaves.count(entry), 1u);
}

// Runs a query into a fresh scratch array and returns the hits as a set, which drops the order in
// which the tree met them. A set swallows duplicates, so its size is held against the array's to
// show an entry reported twice.
template <typename Query> std::set<AabbTreeEntry*> gathered(Query&& query)
{
    ScratchArray<AabbTreeEntry*> out;
    const u32 count = query(out);
    EXPECT_EQ(count, out.size());
    std::set<AabbTreeEntry*> found(out.data(), out.data() + out.size());
    EXPECT_EQ(found.size(), out.size()) << "an entry reported twice";
    return found;
}

// Gives the expected result of a query by testing each entry's box on its own. Entries taken out
// of the tree stay in the vector, so isLinked has to be asked too.
template <typename Test>
std::set<AabbTreeEntry*> bruteForce(const std::vector<std::unique_ptr<AabbTreeEntry>>& entries, Test&& test)
{
    std::set<AabbTreeEntry*> found;
    for (const auto& entry : entries)
        if (entry->isLinked() && test(entry->box))
            found.insert(entry.get());
    return found;
}

class AabbTreeTest : public testing::Test {
protected:
    // Hits that find no room in the scratch area are dropped, so it must be ready and large enough
    // before a query runs.
    void SetUp() override { scenetest::ensureScratchArea(); }

    // The box is set before insert, which places the entry by it. Each entry has its own
    // allocation, since the tree keeps its address while the vector moves its elements as it
    // grows.
    AabbTreeEntry* add(const Aabb& bounds)
    {
        entries.push_back(std::make_unique<AabbTreeEntry>());
        entries.back()->box = bounds;
        tree.insert(entries.back().get());
        return entries.back().get();
    }

    std::vector<AabbTreeEntry*> linked() const
    {
        std::vector<AabbTreeEntry*> out;
        for (const auto& entry : entries)
            if (entry->isLinked())
                out.push_back(entry.get());
        return out;
    }

    // Places boxes in a flat region, 400 units wide in x and y but 80 in z. Sizes start at 0, so
    // very thin boxes can occur. The braces fix the order of the random draws, which function
    // arguments would not.
    Aabb randomBox()
    {
        std::uniform_real_distribution<f32> place(-200.0f, 200.0f);
        std::uniform_real_distribution<f32> size(0.0f, 12.0f);
        const Vec3 min = {place(random), place(random), place(random) * 0.2f};
        return {min, min + Vec3{size(random), size(random), size(random)}};
    }

    AabbTree tree; // before the entries: it must outlive them
    std::vector<std::unique_ptr<AabbTreeEntry>> entries;
    std::mt19937 random{12345};
};

TEST_F(AabbTreeTest, FirstInsertionJoinsTheSentinelAndTheEntry)
{
    EXPECT_EQ(tree.root, &tree.sentinel);
    AabbTreeEntry* entry = add(box(1, 1, 1, 2, 2, 2));
    ASSERT_EQ(tree.root, &entry->node);
    EXPECT_EQ(entry->node.children[0], &tree.sentinel);
    EXPECT_EQ(entry->node.children[1], entry);
    EXPECT_EQ(entry->ownerTree, &tree);
    EXPECT_EQ(AabbTreeNode::depth(entry), 1);
    EXPECT_EQ(AabbTreeNode::depth(tree.root), 0);
}

// Each coordinate is multiplied by 128 and keeps 21 bits, so three of them fill 63 bits and leave
// one for the leaf bit. In the last check -1 becomes -128, whose low 21 bits are 2097024, the same
// as 16383 * 128.
TEST_F(AabbTreeTest, KeysInterleaveTheQuantisedCentre)
{
    // Centre (1/128, 2/128, 3/128): x = 1, y = 2, z = 3 after quantising.
    const u64 key = AabbTree::computeKey(box(0, 0, 0, 2.0f / 128, 4.0f / 128, 6.0f / 128));
    // x bit 0 -> bit 2; y bit 1 -> bit 4; z bits 0 and 1 -> bits 0 and 3.
    EXPECT_EQ(key, kAabbLeafBit | 0x4 | 0x10 | 0x1 | 0x8);
    const Vec3 point = AabbTree::keyPoint(key);
    EXPECT_FLOAT_EQ(point.x, 1.0f / 128);
    EXPECT_FLOAT_EQ(point.y, 2.0f / 128);
    EXPECT_FLOAT_EQ(point.z, 3.0f / 128);
    // Negative coordinates keep their low 21 bits, so the code repeats every 16384 units.
    EXPECT_EQ(AabbTree::computeKey(box(-1, 0, 0, -1, 0, 0)),
              AabbTree::computeKey(box(16383, 0, 0, 16383, 0, 0)));
}

TEST_F(AabbTreeTest, TouchingAFaceCountsAsOverlap)
{
    AabbTreeEntry* entry = add(box(0, 0, 0, 1, 1, 1));
    add(box(5, 5, 5, 6, 6, 6));
    EXPECT_EQ(gathered([&](auto& out) { return tree.queryBox(box(1, 0, 0, 2, 1, 1), out); }),
              std::set<AabbTreeEntry*>{entry});
    EXPECT_TRUE(gathered([&](auto& out) { return tree.queryBox(box(1.001f, 0, 0, 2, 1, 1), out); }).empty());
}

// Being owned and being linked are separate states. An entry with an empty box keeps its ownerTree
// but stays out of the tree until an update gives it a real box, and an update back to an empty
// box unlinks it without giving up the owner.
TEST_F(AabbTreeTest, EmptyBoxesAreOwnedButNotLinked)
{
    AabbTreeEntry* entry = add(kEmptyAabb);
    EXPECT_EQ(entry->ownerTree, &tree);
    EXPECT_FALSE(entry->isLinked());
    EXPECT_EQ(tree.root, &tree.sentinel);

    tree.update(entry, box(0, 0, 0, 1, 1, 1));
    EXPECT_TRUE(entry->isLinked());
    tree.update(entry, kEmptyAabb);
    EXPECT_FALSE(entry->isLinked());
    EXPECT_EQ(entry->ownerTree, &tree);
    EXPECT_TRUE(gathered([&](auto& out) { return tree.queryBox(box(-9, -9, -9, 9, 9, 9), out); }).empty());
}

TEST_F(AabbTreeTest, SmallMovesKeepTheKeyAndPlace)
{
    AabbTreeEntry* entry = add(box(10, 10, 10, 12, 12, 12));
    add(box(50, 50, 50, 51, 51, 51));
    const u64 key = entry->key;
    AabbTreeNode* parent = entry->parent;
    // The new centre is 11.75 on each axis, so a key computed afresh would differ: an entry's key
    // may lag behind its box.
    tree.update(entry, box(10.5f, 10.5f, 10.5f, 13, 13, 13)); // still holds the key's point (11, 11, 11)
    EXPECT_EQ(entry->key, key);
    EXPECT_EQ(entry->parent, parent);
    // The root's box shrinks from 10 to 10.5, so a move in place still has to refit the boxes
    // above the entry.
    EXPECT_FLOAT_EQ(tree.root->box.min.x, 10.5f);
    tree.update(entry, box(30, 30, 30, 31, 31, 31)); // leaves it: taken out and put back by its new key
    EXPECT_NE(entry->key, key);
    expectSound(tree, linked());
}

TEST_F(AabbTreeTest, RemovingAnEntryWhoseNodeServesHigherUpKeepsTheTreeSound)
{
    // The first entry's node joins it with the sentinel at the top; later entries hang below.
    AabbTreeEntry* first = add(box(0, 0, 0, 1, 1, 1));
    add(box(100, 0, 0, 101, 1, 1));
    add(box(0, 100, 0, 1, 101, 1));
    add(box(100, 100, 0, 101, 101, 1));
    ASSERT_NE(first->parent, &first->node); // its own node is in use elsewhere
    // Removing first frees the node above it, which belongs to another entry, while first's own
    // node still joins others. That node lives inside first, so the freed one has to take over its
    // place before first may be destroyed.
    tree.remove(first);
    EXPECT_EQ(first->ownerTree, nullptr);
    EXPECT_FALSE(first->isLinked());
    expectSound(tree, linked());
}

TEST_F(AabbTreeTest, RemovingTheLastEntryLeavesTheSentinelAsRoot)
{
    AabbTreeEntry* entry = add(box(0, 0, 0, 1, 1, 1));
    tree.remove(entry);
    EXPECT_EQ(tree.root, &tree.sentinel);
    EXPECT_EQ(tree.sentinel.parent, nullptr);
}

TEST_F(AabbTreeTest, EqualKeysAreAllKept)
{
    // The key cannot tell these twenty apart. The query below is the single point (3, 3, 3), a
    // corner of them all.
    for (int i = 0; i < 20; ++i)
        add(box(3, 3, 3, 4, 4, 4));
    expectSound(tree, linked());
    EXPECT_EQ(gathered([&](auto& out) { return tree.queryBox(box(3, 3, 3, 3, 3, 3), out); }).size(), 20u);
}

TEST_F(AabbTreeTest, EntryDestructorLeavesItsTree)
{
    AabbTreeEntry* kept = add(box(0, 0, 0, 1, 1, 1));
    {
        // The entry dies at the end of the block without a call to remove; if its destructor did
        // not take it out, the tree would point into dead stack memory.
        AabbTreeEntry passing;
        passing.box = box(2, 2, 2, 3, 3, 3);
        tree.insert(&passing);
    }
    expectSound(tree, {kept});
}

TEST_F(AabbTreeTest, ResultsPastTheScratchAreaAreDropped)
{
    ScratchArea small;
    alignas(32) static u8 block[96]; // room for 12 pointers
    small.init(block, sizeof block);
    for (int i = 0; i < 30; ++i)
        add(box(f32(i), 0, 0, f32(i) + 0.5f, 1, 1));
    // The area is one shared instance, so it is swapped by value for the small one and put back
    // for the tests that follow. All thirty boxes lie inside the query, but with pointers of 8
    // bytes 96 / 8 = 12 fit.
    ScratchArea& area = ScratchArea::instance();
    const ScratchArea saved = area;
    area = small;
    {
        ScratchArray<AabbTreeEntry*> out;
        EXPECT_EQ(tree.queryBox(box(-1, -1, -1, 100, 2, 2), out), 12u);
    }
    area = saved;
}

TEST_F(AabbTreeTest, LeavesIterateLeftToRightWithoutTheSentinel)
{
    EXPECT_EQ(tree.begin(), tree.end());
    for (int i = 0; i < 25; ++i)
        add(randomBox());
    // The set shows a leaf visited twice, and its size shows one left out.
    std::set<AabbTreeItem*> seen;
    for (AabbTreeItem* leaf = tree.begin(); leaf != tree.end(); leaf = tree.nextLeaf(leaf))
        EXPECT_TRUE(seen.insert(leaf).second);
    EXPECT_EQ(seen.size(), 25u);
    EXPECT_EQ(seen.count(&tree.sentinel), 0u);
}

TEST_F(AabbTreeTest, MoveNodeRepointsChildrenAndRoot)
{
    add(box(0, 0, 0, 1, 1, 1));
    add(box(10, 0, 0, 11, 1, 1));
    auto* source = static_cast<AabbTreeNode*>(tree.root);
    AabbTreeNode* first = static_cast<AabbTreeNode*>(source->children[0]);
    AabbTreeNode destination{};
    AabbTree::moveNode(&destination, &destination, &tree.root); // itself: nothing
    AabbTree::moveNode(&destination, source, &tree.root);
    EXPECT_EQ(tree.root, &destination);
    EXPECT_EQ(destination.children[0]->parent, &destination);
    EXPECT_EQ(destination.children[1]->parent, &destination);
    EXPECT_EQ(destination.children[0], first);
    // source lives inside an entry while destination is a local, so the tree must not still rest
    // on destination when the test ends.
    AabbTree::moveNode(source, &destination, &tree.root); // back where the tree expects it
    expectSound(tree, linked());
}

// The queries against testing every entry on its own, over random scenes with random removals
// and moves in between.
TEST_F(AabbTreeTest, QueriesMatchBruteForceOverRandomScenes)
{
    std::uniform_real_distribution<f32> unit(-1.0f, 1.0f);
    // Entries pile up over the rounds, from 250 to 1500, so later rounds also remove and update
    // entries that were taken out before.
    for (int round = 0; round < 6; ++round) {
        for (int i = 0; i < 250; ++i)
            add(randomBox());
        for (auto& entry : entries) {
            // 0 removes, 1 to 3 move, 4 puts back an entry that is not linked, and 5 to 9 leave it
            // alone.
            const u32 roll = random() % 10;
            if (roll == 0)
                tree.remove(entry.get());
            else if (roll < 4)
                tree.update(entry.get(), randomBox());
            else if (roll == 4 && !entry->isLinked())
                tree.insert(entry.get());
        }
        expectSound(tree, linked());

        for (int q = 0; q < 40; ++q) {
            const Aabb query = randomBox();
            Aabb wide = query;
            wide.max = wide.max + Vec3{40, 40, 10};
            // The expected sets use the scene's own overlap functions, so these comparisons check
            // which entries the tree reaches, not the geometry. Skipping a branch whose box fails
            // the test is sound because that box encloses everything below it.
            EXPECT_EQ(gathered([&](auto& out) { return tree.queryBox(wide, out); }),
                      bruteForce(entries, [&](const Aabb& b) { return aabbOverlap(wide, b); }));

            const Vec3 start = query.min;
            const Vec3 end = start + Vec3{unit(random) * 150, unit(random) * 150, unit(random) * 20};
            EXPECT_EQ(gathered([&](auto& out) { return tree.querySegment(start, end, out); }),
                      bruteForce(entries, [&](const Aabb& b) { return aabbSegmentOverlap(b, start, end); }));

            PlaneSet frustum{};
            frustum.count = 4;
            for (int p = 0; p < frustum.count; ++p) {
                frustum.planes[p].normal = vec3Normalized({unit(random), unit(random), unit(random) * 0.3f});
                // The normal's dot product with start, plus d, comes to 30 for each plane, so
                // start lies on the same side of all four.
                frustum.planes[p].d = -vec3Dot(frustum.planes[p].normal, start) + 30.0f;
            }
            EXPECT_EQ(gathered([&](auto& out) { return tree.queryFrustum(frustum, out); }),
                      bruteForce(entries, [&](const Aabb& b) { return frustum.overlapsBox(b); }));

            Obb obb;
            Matrix44 turn;
            // The z part of the axis runs from 0.5 to 2.5, so the vector to normalise never comes
            // near zero length.
            mat44FromAxisAngle(turn, vec3Normalized({unit(random), unit(random), unit(random) + 1.5f}),
                               unit(random) * 3);
            obb.frame = turn;
            obb.frame.setRow(3, start);
            obb.frame.m[3][3] = 1.0f;
            obb.halfExtents = {20.0f + unit(random) * 10, 15.0f, 5.0f};
            EXPECT_EQ(gathered([&](auto& out) { return tree.queryOrientedBox(obb, out); }),
                      bruteForce(entries, [&](const Aabb& b) { return aabbObbOverlap(b, obb); }));
        }

        ScratchArray<AabbTreeEntry*> pairs;
        const u32 slots = tree.queryPairs(pairs);
        ASSERT_EQ(slots % 2, 0u);
        std::set<std::pair<AabbTreeEntry*, AabbTreeEntry*>> found;
        // Each pair takes two slots. minmax puts the two pointers in a fixed order, so (a, b) and
        // (b, a) count as the same pair and a repeat in either order is seen.
        for (u32 i = 0; i < slots; i += 2)
            EXPECT_TRUE(found.insert(std::minmax(pairs[i], pairs[i + 1])).second) << "a pair reported twice";
        std::set<std::pair<AabbTreeEntry*, AabbTreeEntry*>> expected;
        const std::vector<AabbTreeEntry*> all = linked();
        for (std::size_t i = 0; i < all.size(); ++i)
            for (std::size_t j = i + 1; j < all.size(); ++j)
                if (aabbOverlap(all[i]->box, all[j]->box))
                    expected.insert(std::minmax(all[i], all[j]));
        EXPECT_EQ(found, expected);
    }
}

} // namespace
