/*
 * Keeps references in singly linked lists, so unlinking walks from the head to the node.
 */
#include "core/IntrusiveList.h"

HandleNode::~HandleNode()
{
    LinkedNode::unlink(this);
}

void LinkedNode::unlink(HandleNode* node)
{
    if (!node->list)
        return;
    for (HandleNode** link = &node->list->first; *link; link = &(*link)->next) {
        if (*link == node) {
            *link = node->next;
            return;
        }
    }
}

void HandleList::link(HandleNode* node)
{
    // Must come before list is overwritten, because unlink searches the list that the node still
    // names.
    LinkedNode::unlink(node);
    node->list = this;
    node->next = first;
    first = node;
}

void HandleList::clear()
{
    while (HandleNode* node = first) {
        LinkedNode::unlink(node);
        node->list = nullptr;
        node->next = nullptr;
    }
}
