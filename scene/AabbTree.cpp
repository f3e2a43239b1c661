/*
 * Builds and searches a binary tree of boxes by linking nodes embedded in the entries. A key taken
 * from the box centre steers insert down to the place where the entry's node is spliced in; remove
 * splices one out, and refit repairs boxes and keys on the way up. An entry's box must be set
 * before insert and changed through update afterwards, or its key and the boxes above go stale.
 * Pair search recurses here, while the other queries pass a collecting callback to the visit
 * templates.
 */
#include "scene/AabbTree.h"

#include <cmath>

namespace {

bool isEmptyBox(const Aabb& box)
{
    return box.min.x > box.max.x;
}

bool sameBox(const Aabb& a, const Aabb& b)
{
    return a.min.x == b.min.x && a.min.y == b.min.y && a.min.z == b.min.z && a.max.x == b.max.x &&
           a.max.y == b.max.y && a.max.z == b.max.z;
}

// A coordinate times 128, rounded down, as a two's-complement 32-bit integer. Values beyond the
// integer range are pinned to its ends first (only the low 21 bits are used); NaN counts as 0.
u32 quantise(f32 coordinate)
{
    const f64 scaled = std::floor(f64(coordinate) * 128.0);
    if (!(scaled == scaled))
        return 0;
    if (scaled >= 2147483647.0)
        return 0x7fffffffu;
    if (scaled <= -2147483648.0)
        return 0x80000000u;
    // The step through s32 keeps negatives defined: -0.01 scales to -1.28, floors to -2 and
    // becomes 0xfffffffe.
    return u32(s32(scaled));
}

// The low 21 bits of v spread to every third bit: bit i goes to bit 3i.
u64 spreadBits(u32 v)
{
    u64 x = v & 0x1fffffu;
    x = (x | x << 32) & 0x001f00000000ffffull;
    x = (x | x << 16) & 0x001f0000ff0000ffull;
    x = (x | x << 8) & 0x100f00f00f00f00full;
    x = (x | x << 4) & 0x10c30c30c30c30c3ull;
    x = (x | x << 2) & 0x1249249249249249ull;
    return x;
}

// Undoes spreadBits, which turns 3 into 9, so 9 gives 3. The first mask drops the other two axes'
// bits, which lets keyPoint pass a whole shifted key.
u32 gatherBits(u64 x)
{
    x &= 0x1249249249249249ull;
    x = (x | x >> 2) & 0x10c30c30c30c30c3ull;
    x = (x | x >> 4) & 0x100f00f00f00f00full;
    x = (x | x >> 8) & 0x001f0000ff0000ffull;
    x = (x | x >> 16) & 0x001f00000000ffffull;
    x = (x | x >> 32) & 0x1fffffull;
    return u32(x);
}

} // namespace

int AabbTreeNode::depth(const AabbTreeItem* item)
{
    int ancestors = 0;
    for (const AabbTreeNode* up = item->parent; up; up = up->parent)
        ++ancestors;
    return ancestors;
}

AabbTreeEntry::AabbTreeEntry() : AabbTreeItem{kEmptyAabb, kAabbLeafBit, nullptr}, node{} {}

AabbTreeEntry::~AabbTreeEntry()
{
    if (ownerTree)
        ownerTree->remove(this);
}

AabbTree::AabbTree() : root(&sentinel), endMarker{}
{
    sentinel.key = kAabbSentinelKey;
}

AabbTree::~AabbTree()
{
    for (AabbTreeItem* leaf = begin(); leaf != end();) {
        // Found before the parent link is cut, because nextLeaf climbs by it. Clearing ownerTree
        // then keeps the entry's destructor from calling into a dead tree.
        AabbTreeItem* next = nextLeaf(leaf);
        auto* entry = static_cast<AabbTreeEntry*>(leaf);
        entry->parent = nullptr;
        entry->ownerTree = nullptr;
        leaf = next;
    }
    root = &sentinel;
    sentinel.parent = nullptr;
}

u64 AabbTree::computeKey(const Aabb& box)
{
    const u32 x = quantise((box.min.x + box.max.x) * 0.5f);
    const u32 y = quantise((box.min.y + box.max.y) * 0.5f);
    const u32 z = quantise((box.min.z + box.max.z) * 0.5f);
    // A centre of (1, 0, 0) has x = 128, bit 7, which spreads to bit 21 and lands at bit 23.
    return kAabbLeafBit | spreadBits(x) << 2 | spreadBits(y) << 1 | spreadBits(z);
}

// The 21 bits come back unsigned: a centre at -1 gives 16383, outside a small box around -1, so
// update reinserts such an entry.
Vec3 AabbTree::keyPoint(u64 key)
{
    return {f32(gatherBits(key >> 2)) / 128.0f, f32(gatherBits(key >> 1)) / 128.0f,
            f32(gatherBits(key)) / 128.0f};
}

// Both children of the starting node must already be right, since each step reads only them. A
// null start, as after removing the root node, does nothing.
void AabbTree::refit(AabbTreeNode* from)
{
    for (AabbTreeNode* node = from; node; node = node->parent) {
        aabbUnion(node->box, node->children[0]->box, node->children[1]->box);
        // A first child that is a leaf has bit 63 set; copying it would make this node pass for a
        // leaf.
        node->key = node->children[0]->key & ~kAabbLeafBit;
    }
}

void AabbTree::replaceChild(AabbTreeNode* parent, AabbTreeItem* oldChild, AabbTreeItem* newChild,
                            AabbTreeItem** rootSlot)
{
    if (!parent)
        *rootSlot = newChild;
    else if (parent->children[0] == oldChild)
        parent->children[0] = newChild;
    else
        parent->children[1] = newChild;
}

void AabbTree::moveNode(AabbTreeNode* destination, AabbTreeNode* source, AabbTreeItem** rootSlot)
{
    if (destination == source)
        return;
    *destination = *source;
    destination->children[0]->parent = destination;
    destination->children[1]->parent = destination;
    replaceChild(destination->parent, source, destination, rootSlot);
    *source = AabbTreeNode{};
}

void AabbTree::insert(AabbTreeEntry* entry)
{
    if (entry->ownerTree)
        entry->ownerTree->remove(entry);
    entry->ownerTree = this;
    entry->parent = nullptr;
    if (isEmptyBox(entry->box))
        return;
    const u64 key = computeKey(entry->box);
    entry->key = key;

    // Down to where the new key's common prefix with the subtree ends.
    AabbTreeItem* place = root;
    while (!place->isLeaf()) {
        auto* node = static_cast<AabbTreeNode*>(place);
        const u64 a = (node->children[0]->key ^ key) & ~kAabbLeafBit;
        const u64 b = (node->children[1]->key ^ key) & ~kAabbLeafBit;
        // True when both differences share their highest bit: the new key parts from the subtree
        // before its children part from each other. With child keys 4 and 5, key 0 gives a = 4 and
        // b = 5, and 4 > 1 stops here; key 4 gives 0 and 1, and 0 > 1 fails, so the walk goes on
        // to the first child.
        if ((a & b) > (a ^ b))
            break;
        place = a <= b ? node->children[0] : node->children[1];
    }

    // An unlinked entry's node is free for use, because remove moves out whatever it held.
    AabbTreeNode* joint = &entry->node;
    joint->parent = place->parent;
    // The old subtree goes first whatever the keys, which keeps the sentinel the leftmost leaf.
    joint->children[0] = place;
    joint->children[1] = entry;
    replaceChild(place->parent, place, joint, &root);
    place->parent = joint;
    entry->parent = joint;
    refit(joint);
}

void AabbTree::remove(AabbTreeEntry* entry)
{
    AabbTreeNode* freed = entry->parent;
    if (!freed) {
        entry->ownerTree = nullptr;
        return;
    }
    // Say A, then B with an equal key, were inserted: A's node holds the sentinel and B's node,
    // which holds A and B. Removing A frees B's node, links B into A's node, then moves A's node
    // into B's, which becomes the root.
    AabbTreeItem* sibling = freed->children[0] == entry ? freed->children[1] : freed->children[0];
    AabbTreeNode* above = freed->parent;
    sibling->parent = above;
    replaceChild(above, freed, sibling, &root);
    // Runs before the move below, so that the box and key copied there are up to date.
    refit(above);
    // The entry leaves with its own node: whatever that storage serves as now moves into the
    // storage the removal freed.
    if (&entry->node != freed)
        moveNode(freed, &entry->node, &root);
    else
        entry->node = AabbTreeNode{};
    entry->parent = nullptr;
    entry->ownerTree = nullptr;
}

void AabbTree::update(AabbTreeEntry* entry, const Aabb& box)
{
    if (sameBox(entry->box, box))
        return;
    AabbTree* tree = entry->ownerTree;
    if (!tree) {
        entry->box = box;
        return;
    }
    // The key may stay although the centre moved, as its point still lies in the box. An owned but
    // unlinked entry falls through to insert, which links it once its box is not empty.
    if (entry->isLinked() && !isEmptyBox(box) && aabbContains(keyPoint(entry->key), box)) {
        entry->box = box;
        refit(entry->parent);
        return;
    }
    tree->remove(entry);
    entry->box = box;
    tree->insert(entry);
}

u32 AabbTree::queryBox(const Aabb& box, ScratchArray<AabbTreeEntry*>& out) const
{
    out.clear();
    visitBox(box, [&out](AabbTreeEntry* entry) { out.push(entry); });
    return out.size();
}

u32 AabbTree::querySegment(const Vec3& start, const Vec3& end, ScratchArray<AabbTreeEntry*>& out) const
{
    out.clear();
    visitSegment(start, end, [&out](AabbTreeEntry* entry) { out.push(entry); });
    return out.size();
}

u32 AabbTree::queryFrustum(const PlaneSet& planes, ScratchArray<AabbTreeEntry*>& out) const
{
    out.clear();
    visitFrustum(planes, [&out](AabbTreeEntry* entry) { out.push(entry); });
    return out.size();
}

u32 AabbTree::queryOrientedBox(const Obb& obb, ScratchArray<AabbTreeEntry*>& out) const
{
    out.clear();
    visitOrientedBox(obb, [&out](AabbTreeEntry* entry) { out.push(entry); });
    return out.size();
}

u32 AabbTree::queryPairs(ScratchArray<AabbTreeEntry*>& out) const
{
    out.clear();
    pairsWithin(root, out);
    return out.size();
}

// Each pair is tested as a pair once, at the lowest node that has its two leaves on different
// sides.
void AabbTree::pairsWithin(const AabbTreeItem* item, ScratchArray<AabbTreeEntry*>& out) const
{
    if (item->isLeaf())
        return;
    const auto* node = static_cast<const AabbTreeNode*>(item);
    pairsWithin(node->children[0], out);
    pairsWithin(node->children[1], out);
    pairsBetween(node->children[0], node->children[1], out);
}

void AabbTree::pairsBetween(const AabbTreeItem* a, const AabbTreeItem* b,
                            ScratchArray<AabbTreeEntry*>& out) const
{
    // The sentinel has no check of its own here; its empty box must fail this test to stay out of
    // the pairs.
    if (!aabbOverlap(a->box, b->box))
        return;
    const bool aLeaf = a->isLeaf();
    const bool bLeaf = b->isLeaf();
    if (aLeaf && bLeaf) {
        // Only whole pairs: a first half without room for its second is taken back.
        if (out.push(const_cast<AabbTreeEntry*>(static_cast<const AabbTreeEntry*>(a))) &&
            !out.push(const_cast<AabbTreeEntry*>(static_cast<const AabbTreeEntry*>(b))))
            out.resize(out.size() - 1, nullptr);
        return;
    }
    if (aLeaf) {
        const auto* node = static_cast<const AabbTreeNode*>(b);
        pairsBetween(a, node->children[0], out);
        pairsBetween(a, node->children[1], out);
        return;
    }
    const auto* node = static_cast<const AabbTreeNode*>(a);
    if (bLeaf) {
        pairsBetween(node->children[0], b, out);
        pairsBetween(node->children[1], b, out);
        return;
    }
    const auto* other = static_cast<const AabbTreeNode*>(b);
    for (const AabbTreeItem* x : node->children)
        for (const AabbTreeItem* y : other->children)
            pairsBetween(x, y, out);
}

AabbTreeItem* AabbTree::rootOf(AabbTreeItem* item)
{
    while (item->parent)
        item = item->parent;
    return item;
}

AabbTreeItem* AabbTree::firstLeafBelow(AabbTreeItem* item) const
{
    while (!item->isLeaf())
        item = static_cast<AabbTreeNode*>(item)->children[0];
    return item;
}

AabbTreeItem* AabbTree::begin() const
{
    AabbTreeItem* first = firstLeafBelow(root);
    return first == &sentinel ? nextLeaf(first) : first;
}

AabbTreeItem* AabbTree::end() const
{
    return const_cast<AabbTreeNode*>(&endMarker);
}

AabbTreeItem* AabbTree::nextLeaf(AabbTreeItem* leaf) const
{
    for (;;) {
        AabbTreeItem* item = leaf;
        // Climbs while coming from a second child, since that subtree is done; the outer loop
        // repeats only to pass over the sentinel.
        while (item->parent && item == item->parent->children[1])
            item = item->parent;
        if (!item->parent)
            return end(); // the last leaf was passed: the walk ends instead of starting over
        leaf = firstLeafBelow(item->parent->children[1]);
        if (leaf != &sentinel)
            return leaf;
    }
}
