// How objects track who refers to them: a referenced object owns a list head, each reference is a
// two-word node linked into it, and clearing the list detaches every reference at once, so each
// reads as having no target. Weak references to game objects are built on it.
#pragma once

#include <type_traits>

struct HandleList;

// One reference. Usually a member of the referring object; unlinks itself when destroyed.
struct HandleNode {
    HandleNode() = default;
    ~HandleNode();
    HandleNode(const HandleNode&) = delete;
    HandleNode& operator=(const HandleNode&) = delete;

    HandleList* list = nullptr; // the head this node is linked into; null when detached
    HandleNode* next = nullptr;
};

struct LinkedNode {
    // Makes the link that points at node point at node's next. A detached node is left alone;
    // the node's own fields are left as they are for the caller to clear or relink.
    static void unlink(HandleNode* node);
};

// The head: the first node or null. Destroying it detaches every node still linked.
struct HandleList {
    HandleList() = default;
    ~HandleList() { clear(); }
    HandleList(const HandleList&) = delete;
    HandleList& operator=(const HandleList&) = delete;

    // Links a node at the front, first taking it out of any list it is in.
    void link(HandleNode* node);
    // Detaches every node, each with its list and next set to null.
    void clear();
    bool empty() const { return first == nullptr; }

    HandleNode* first = nullptr;
};

// The place of the list head in every object that weak references can point at: a base holding
// only the head, so the head's address is the base's address.
struct HandleTarget {
    HandleList handles;
};
static_assert(std::is_standard_layout_v<HandleTarget>);

// A weak reference to a T (derived from HandleTarget) through a node of its own.
template <typename T> class WeakObjectRef {
public:
    static_assert(std::is_base_of_v<HandleTarget, T>);

    WeakObjectRef() = default;
    explicit WeakObjectRef(T* object) { set(object); }

    // The object whose head the node is linked into; null when there is none or it is gone.
    T* target() const
    {
        return node.list ? static_cast<T*>(reinterpret_cast<HandleTarget*>(node.list)) : nullptr;
    }
    bool isTargetGone() const { return target() == nullptr; }

    void set(T* object)
    {
        reset();
        if (object)
            static_cast<HandleTarget*>(object)->handles.link(&node);
    }
    void reset()
    {
        LinkedNode::unlink(&node);
        node.list = nullptr;
        node.next = nullptr;
    }

private:
    HandleNode node;
};
