// STAND-INS for what the achievements and the end-of-level statistics ask of work not built yet:
// the HUD's notifications, and the game-object framework's registry of the level's
// placed objects. Each keeps its owner's interface with the simplest behaviour; the owners' own
// work replaces this pair.
#pragma once

#include "core/String.h"
#include "core/Types.h"

#include <string>
#include <vector>

namespace hudStub {
struct Message {
    s32 kind;
    s32 value;
};
// Posts a notification; kept in a list for tests, which empty it.
void addMessage(s32 kind, s32 value);
std::vector<Message>& messages();
} // namespace hudStub

namespace levelObjectsStub {
struct LevelObject {
    std::string typeName;
    s32 uniqueId; // the integer property "unique_ID"
};
// The level's placed objects, in registry order.
std::vector<LevelObject>& objects();
} // namespace levelObjectsStub
