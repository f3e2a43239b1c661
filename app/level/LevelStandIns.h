// STAND-INS for what the achievements and the end-of-level statistics ask of work not built yet:
// the level flow's menu index of the running level and the next-level names (the game flow's
// level Parts), the HUD's notifications, and the game-object framework's registry of the level's
// placed objects. Each keeps its owner's interface with the simplest behaviour; the owners' own
// work replaces this pair.
#pragma once

#include "core/String.h"
#include "core/Types.h"

#include <string>
#include <vector>

namespace levelFlowStub {
// The running level's index in the level list's menu; -1 before a level is placed.
extern s32 levelMenuIndex;
// The next-level names: the level's path and version, 63 characters each.
extern FixedString<64> nextLevelPath;
extern FixedString<64> nextLevelVersion;
} // namespace levelFlowStub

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
