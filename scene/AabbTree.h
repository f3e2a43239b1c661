// The scene's spatial index: a binary tree of axis-aligned boxes whose leaves are entries embedded
// in their owners (scene objects in the world's tree, cell memberships in each cell's tree). The
// tree allocates nothing: every entry brings the one internal node its insertion creates, and
// leaves are ordered by the Morton code of their quantised box centre, so insertion alone keeps
// the tree in shape without rebalancing. Queries gather into the scratch stack. Main thread only.
//
// Rules callers keep: a tree holds one kind of entry (callers convert entries back to their
// owners by a static cast); a tree outlives the entries it owns, also those it owns without
// having linked them (an entry with an empty box is owned but not linked).
#pragma once

#include "core/Bounds.h"
#include "core/Memory.h"
#include "core/Plane.h"

struct AabbTreeNode;
class AabbTree;

constexpr u64 kAabbLeafBit = 0x8000000000000000ull;
constexpr u64 kAabbSentinelKey = 0x8765432112345678ull;

// What leaves and internal nodes share, so that a child link can name either.
struct AabbTreeItem {
    Aabb box;
    u64 key;              // bit 63 set: a leaf; an internal node holds its first child's key without it
    AabbTreeNode* parent; // null at the root and while not linked

    bool isLeaf() const { return (key & kAabbLeafBit) != 0; }
};

struct AabbTreeNode : AabbTreeItem {
    AabbTreeItem* children[2]; // first, second

    static int depth(const AabbTreeItem* item); // the number of ancestors; 0 for the root
};

struct AabbTreeEntry : AabbTreeItem {
    AabbTreeEntry(); // empty box, in no tree
    ~AabbTreeEntry();
    AabbTreeEntry(const AabbTreeEntry&) = delete;
    AabbTreeEntry& operator=(const AabbTreeEntry&) = delete;

    bool isLinked() const { return parent != nullptr; }

    AabbTree* ownerTree = nullptr; // set by insert, cleared by remove; not owned
    // The internal node this entry's insertion put into the tree. It need not stay with its entry:
    // a removal may move another node's content here.
    AabbTreeNode node;
};

class AabbTree {
public:
    AabbTree();
    // Entries still linked are let go (each left with no tree); see the rules above.
    ~AabbTree();
    AabbTree(const AabbTree&) = delete;
    AabbTree& operator=(const AabbTree&) = delete;

    // An entry with an empty box is only owned. An entry of another tree leaves that one first.
    void insert(AabbTreeEntry* entry);
    void remove(AabbTreeEntry* entry); // its owner becomes null; an unlinked entry only loses it
    // Moves the entry to a new box. A move that keeps the point of its key inside the box only
    // refits the path to the root.
    void update(AabbTreeEntry* entry, const Aabb& box);

    // Each empties out and gathers every entry that passes the test, and every node above it does;
    // results past the scratch area's end are dropped. Touching counts as overlap throughout.
    u32 queryBox(const Aabb& box, ScratchArray<AabbTreeEntry*>& out) const;
    u32 querySegment(const Vec3& start, const Vec3& end, ScratchArray<AabbTreeEntry*>& out) const;
    u32 queryFrustum(const PlaneSet& planes, ScratchArray<AabbTreeEntry*>& out) const; // not wholly outside
    u32 queryOrientedBox(const Obb& obb, ScratchArray<AabbTreeEntry*>& out) const;
    // Every pair of entries whose boxes overlap, as two consecutive slots; a pair that does not fit
    // whole is dropped. Returns the number of slots.
    u32 queryPairs(ScratchArray<AabbTreeEntry*>& out) const;

    // The same walks handing each entry to visit(AabbTreeEntry*), for callers that gather their
    // owners instead.
    template <typename Visit> void visitBox(const Aabb& box, Visit&& visit) const;
    template <typename Visit> void visitSegment(const Vec3& start, const Vec3& end, Visit&& visit) const;
    template <typename Visit> void visitFrustum(const PlaneSet& planes, Visit&& visit) const;
    template <typename Visit> void visitOrientedBox(const Obb& obb, Visit&& visit) const;

    static AabbTreeItem* rootOf(AabbTreeItem* item);
    // The leaf key of a box: its centre times 128, rounded down, the low 21 bits of x, y and z
    // interleaved from the top (x first), bit 63 set. It repeats every 16384 units.
    static u64 computeKey(const Aabb& box);
    static Vec3 keyPoint(u64 key); // the three 21-bit values over 128

    // Node helpers. moveNode copies source into destination and repoints the children and the
    // parent's link (or the root slot); nothing when both are the same.
    static void moveNode(AabbTreeNode* destination, AabbTreeNode* source, AabbTreeItem** rootSlot);
    // With no parent the root slot takes the new child; otherwise the parent's link that held the
    // old child does (the second link when the first did not).
    static void replaceChild(AabbTreeNode* parent, AabbTreeItem* oldChild, AabbTreeItem* newChild,
                             AabbTreeItem** rootSlot);

    // The leaves left to right, the sentinel left out: begin() up to end(), a marker that is no leaf.
    AabbTreeItem* begin() const;
    AabbTreeItem* end() const;
    AabbTreeItem* nextLeaf(AabbTreeItem* leaf) const;

    AabbTreeItem* root;
    // Never reported and never removed: an empty tree's root, and after the first insertion the
    // first leaf, so that every linked entry has a parent.
    AabbTreeEntry sentinel;

private:
    template <typename Test, typename Visit> void walk(Test&& test, Visit&& visit) const;
    void refit(AabbTreeNode* from);
    void pairsWithin(const AabbTreeItem* item, ScratchArray<AabbTreeEntry*>& out) const;
    void pairsBetween(const AabbTreeItem* a, const AabbTreeItem* b, ScratchArray<AabbTreeEntry*>& out) const;
    AabbTreeItem* firstLeafBelow(AabbTreeItem* item) const;

    AabbTreeNode endMarker;
};

// Walks without a stack: down into the first child that passes, and back up through the parent
// links to a second child not yet tried. Every item is tested once.
template <typename Test, typename Visit> void AabbTree::walk(Test&& test, Visit&& visit) const
{
    AabbTreeItem* const top = root;
    if (!test(top->box))
        return;
    AabbTreeItem* item = top;
    for (;;) {
        bool descended = false;
        if (!item->isLeaf()) {
            auto* node = static_cast<AabbTreeNode*>(item);
            for (AabbTreeItem* child : node->children) {
                if (test(child->box)) {
                    item = child;
                    descended = true;
                    break;
                }
            }
        } else if (item != &sentinel) {
            visit(static_cast<AabbTreeEntry*>(item));
        }
        if (descended)
            continue;
        // Up to the nearest ancestor whose second child is still to try.
        for (;;) {
            if (item == top)
                return;
            AabbTreeNode* parent = item->parent;
            if (item == parent->children[0] && test(parent->children[1]->box)) {
                item = parent->children[1];
                break;
            }
            item = parent;
        }
    }
}

template <typename Visit> void AabbTree::visitBox(const Aabb& box, Visit&& visit) const
{
    walk([&box](const Aabb& node) { return aabbOverlap(box, node); }, visit);
}

template <typename Visit> void AabbTree::visitSegment(const Vec3& start, const Vec3& end, Visit&& visit) const
{
    walk([&](const Aabb& node) { return aabbSegmentOverlap(node, start, end); }, visit);
}

template <typename Visit> void AabbTree::visitFrustum(const PlaneSet& planes, Visit&& visit) const
{
    walk([&planes](const Aabb& node) { return planes.overlapsBox(node); }, visit);
}

template <typename Visit> void AabbTree::visitOrientedBox(const Obb& obb, Visit&& visit) const
{
    walk([&obb](const Aabb& node) { return aabbObbOverlap(node, obb); }, visit);
}
