/*
 * Keeps the links in one function-local vector, built on first use, and lends readers a const view
 * of it.
 */
#include "scene/ThingLinkList.h"

namespace {

std::vector<ThingLink>& list()
{
    static std::vector<ThingLink> links;
    return links;
}

} // namespace

namespace ThingLinkList {

void add(zym::Thing* from, zym::Thing* to)
{
    if (from && to)
        list().push_back({from, to});
}

const std::vector<ThingLink>& links()
{
    return list();
}

void clear()
{
    list().clear();
}

} // namespace ThingLinkList
