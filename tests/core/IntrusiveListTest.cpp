/*
 * Exercises an intrusive list of handle nodes, and the weak references built on it, through every
 * way a node can leave: unlinking, clearing, relinking, and destruction of the node or of the
 * target. Each target holds the head of a list of the references to it, so destroying the target
 * can reach them all and mark them as gone. Expected contents are compared as node addresses in
 * list order.
 */
#include "core/IntrusiveList.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Follows next from the head until null, so the result shows both membership and order.
std::vector<HandleNode*> walk(const HandleList& list)
{
    std::vector<HandleNode*> nodes;
    for (HandleNode* node = list.first; node; node = node->next)
        nodes.push_back(node);
    return nodes;
}

TEST(HandleList, ClearDetachesEveryReference)
{
    HandleList list;
    HandleNode a, b, c;
    list.link(&a);
    list.link(&b);
    list.link(&c);
    // link puts a node at the front, so the last one linked comes first.
    EXPECT_EQ(walk(list), (std::vector<HandleNode*>{&c, &b, &a}));

    list.clear();
    EXPECT_TRUE(list.empty());
    for (HandleNode* node : {&a, &b, &c}) {
        EXPECT_EQ(node->list, nullptr);
        EXPECT_EQ(node->next, nullptr);
    }
}

TEST(HandleList, UnlinkKeepsTheOthersInOrder)
{
    struct Case {
        int removed;
        std::vector<int> left;
    };
    // Removes the head, the middle and the tail in turn, as the head pointer and the neighbours'
    // links need different updates.
    const Case cases[] = {{0, {1, 2}}, {1, {0, 2}}, {2, {0, 1}}};
    for (const Case& c : cases) {
        HandleList list;
        HandleNode nodes[3];
        for (int i = 2; i >= 0; --i)
            list.link(&nodes[i]); // list order 0, 1, 2
        HandleNode* removed = &nodes[c.removed];
        HandleNode* const nextBefore = removed->next;
        LinkedNode::unlink(removed);
        std::vector<HandleNode*> expected;
        for (int i : c.left)
            expected.push_back(&nodes[i]);
        EXPECT_EQ(walk(list), expected) << c.removed;
        // The node's own fields are the caller's to clear.
        EXPECT_EQ(removed->list, &list);
        EXPECT_EQ(removed->next, nextBefore);
        // A node being destroyed leaves the list it names. This one is already out, so it must
        // read as detached before it goes out of scope.
        removed->list = nullptr;
    }
}

TEST(HandleList, UnlinkOfADetachedNodeDoesNothing)
{
    HandleList list;
    HandleNode linked, detached;
    list.link(&linked);
    LinkedNode::unlink(&detached);
    EXPECT_EQ(walk(list), std::vector<HandleNode*>{&linked});
    EXPECT_EQ(detached.list, nullptr);
}

TEST(HandleList, RelinkingMovesANodeBetweenLists)
{
    HandleList first, second;
    HandleNode a, b;
    first.link(&a);
    first.link(&b);
    // No unlink is needed first: linking takes the node out of its old list.
    second.link(&a);
    EXPECT_EQ(walk(first), std::vector<HandleNode*>{&b});
    EXPECT_EQ(walk(second), std::vector<HandleNode*>{&a});
    EXPECT_EQ(a.list, &second);
}

TEST(HandleList, DestroyedNodeLeavesTheList)
{
    HandleList list;
    HandleNode kept;
    list.link(&kept);
    {
        HandleNode temporary;
        list.link(&temporary);
    }
    EXPECT_EQ(walk(list), std::vector<HandleNode*>{&kept});
}

// A target with other members and a virtual table before its head, as game objects have.
class Target {
public:
    virtual ~Target() = default;
    int before = 1;
};

// HandleTarget is the second base, so the list head is not at the object's own address and
// target() has to get back from one to the other.
class Thing : public Target, public HandleTarget {
public:
    int id = 0;
};

TEST(WeakObjectRef, ResolvesToTheObjectThatHoldsTheHead)
{
    Thing one, two;
    WeakObjectRef<Thing> ref(&one);
    WeakObjectRef<Thing> other(&one);
    EXPECT_EQ(ref.target(), &one);
    EXPECT_FALSE(ref.isTargetGone());

    ref.set(&two);
    EXPECT_EQ(ref.target(), &two);
    EXPECT_EQ(other.target(), &one);
    // Setting ref to another target took it off this list and left the second reference in place.
    EXPECT_EQ(walk(one.handles).size(), 1u);

    ref.set(nullptr);
    // A reference set to null reads the same as one whose target was destroyed.
    EXPECT_TRUE(ref.isTargetGone());
    EXPECT_TRUE(two.handles.empty());
}

TEST(WeakObjectRef, ReadsAsGoneOnceTheTargetIsDestroyed)
{
    auto thing = std::make_unique<Thing>();
    WeakObjectRef<Thing> a(thing.get());
    WeakObjectRef<Thing> b(thing.get());
    // Both references outlive the object, so its destruction has to detach every node in the list
    // and not just the first.
    thing.reset();
    EXPECT_TRUE(a.isTargetGone());
    EXPECT_TRUE(b.isTargetGone());
}

TEST(WeakObjectRef, DestroyedReferenceLeavesTheTargetsList)
{
    Thing thing;
    WeakObjectRef<Thing> kept(&thing);
    {
        WeakObjectRef<Thing> temporary(&thing);
        EXPECT_EQ(walk(thing.handles).size(), 2u);
    }
    EXPECT_EQ(walk(thing.handles).size(), 1u);
    EXPECT_EQ(kept.target(), &thing);
}

} // namespace
