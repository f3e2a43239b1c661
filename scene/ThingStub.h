// Stand-in for the scene object base (zym::Thing), until scene objects are built: what the game
// instance's deferred deletes rely on, deletion through the base. The scene's zym::Thing replaces
// this header; its users then name it.
#pragma once

namespace zym {

class ThingStub {
public:
    virtual ~ThingStub() = default;
};

} // namespace zym
