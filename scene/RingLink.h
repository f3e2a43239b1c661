// Circular doubly linked rings through a sentinel, for link records with next and prev of their
// own type (cell memberships, light links). An unlinked record points at itself.
#pragma once

template <typename Link> void ringInit(Link* head)
{
    head->next = head;
    head->prev = head;
}

template <typename Link> void ringUnlink(Link* link)
{
    link->prev->next = link->next;
    link->next->prev = link->prev;
    link->next = link;
    link->prev = link;
}

template <typename Link> void ringInsertAfter(Link* position, Link* link)
{
    link->prev = position;
    link->next = position->next;
    position->next->prev = link;
    position->next = link;
}

template <typename Link> void ringAppend(Link* head, Link* link)
{
    ringInsertAfter(head->prev, link);
}

template <typename Link> bool ringEmpty(const Link* head)
{
    return head->next == head;
}
