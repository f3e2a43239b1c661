// The intrusive doubly linked lists of the sound code: pools hand out records by moving their
// links between a free list and the lists of their users, so nothing is allocated while sounds
// play. A node knows its owner; a list is a sentinel node. An unlinked node points at itself.
#pragma once

template <typename T> struct AudioLink {
    AudioLink() = default;
    explicit AudioLink(T* owner) : owner(owner) {}
    ~AudioLink() { unlink(); }
    AudioLink(const AudioLink&) = delete;
    AudioLink& operator=(const AudioLink&) = delete;

    bool isLinked() const { return next != this; }
    // Joins the neighbours and links the node to itself; nothing when it is not in a list.
    void unlink()
    {
        next->prev = prev;
        prev->next = next;
        next = prev = this;
    }

    AudioLink* next = this;
    AudioLink* prev = this;
    T* owner = nullptr; // null for a list's sentinel
};

template <typename T> class AudioList {
public:
    AudioList() = default;
    AudioList(const AudioList&) = delete;
    AudioList& operator=(const AudioList&) = delete;

    bool empty() const { return head.next == &head; }
    T* first() const { return head.next->owner; } // null when empty
    T* last() const { return head.prev->owner; }
    // The owner after node's, or null at the end.
    T* after(const AudioLink<T>& node) const { return node.next->owner; }

    // Takes the node out of whatever list holds it and links it at the tail.
    void append(AudioLink<T>& node)
    {
        node.unlink();
        node.prev = head.prev;
        node.next = &head;
        head.prev->next = &node;
        head.prev = &node;
    }
    void prepend(AudioLink<T>& node)
    {
        node.unlink();
        node.next = head.next;
        node.prev = &head;
        head.next->prev = &node;
        head.next = &node;
    }
    // Unlinks every node, each left pointing at itself.
    void clear()
    {
        while (!empty())
            head.next->unlink();
    }
    int count() const
    {
        int n = 0;
        for (const AudioLink<T>* node = head.next; node != &head; node = node->next)
            n += 1;
        return n;
    }
    bool contains(const AudioLink<T>& node) const
    {
        for (const AudioLink<T>* at = head.next; at != &head; at = at->next)
            if (at == &node)
                return true;
        return false;
    }

    AudioLink<T> head;
};
