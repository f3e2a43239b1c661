#include "app/level/LevelStandIns.h"

namespace hudStub {

void addMessage(s32 kind, s32 value)
{
    std::vector<Message>& posted = messages();
    // The boss meter's notification (kind 2) comes every frame of a battle: one entry stands for
    // a run of them, so the list does not grow for as long as the battle lasts.
    if (kind == kBossMeterMessage && !posted.empty() && posted.back().kind == kind && posted.back().value == value)
        return;
    posted.push_back({kind, value});
}

std::vector<Message>& messages()
{
    static std::vector<Message> posted;
    return posted;
}

} // namespace hudStub
