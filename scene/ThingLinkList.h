// The process-wide list of links between scene objects: each link names the object it starts from
// and the object it leads to, and owns neither. The level's teardown empties the list before the
// level's objects go, so no link outlives its level.
#pragma once

#include <vector>

namespace zym {
class Thing;
}

struct ThingLink {
    zym::Thing* from;
    zym::Thing* to;
};

namespace ThingLinkList {

void add(zym::Thing* from, zym::Thing* to); // nothing when either is null
const std::vector<ThingLink>& links();      // in the order they were added
void clear();

} // namespace ThingLinkList
