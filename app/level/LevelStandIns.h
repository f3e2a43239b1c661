// STAND-IN for what the achievements and the end-of-level statistics ask of work not built yet:
// the HUD's notifications. It keeps its owner's interface with the simplest behaviour; the HUD's
// own work replaces it.
#pragma once

#include "core/String.h"
#include "core/Types.h"

#include <vector>

namespace hudStub {
struct Message {
    s32 kind;
    s32 value;
};
// The notification the ice dragon posts every frame its meter is shown.
constexpr s32 kBossMeterMessage = 2;
// Posts a notification; kept in a list for tests, which empty it. A boss-meter notification equal
// to the last one kept is not kept again.
void addMessage(s32 kind, s32 value);
std::vector<Message>& messages();
} // namespace hudStub
