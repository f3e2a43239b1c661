#include "app/level/LevelStandIns.h"

namespace hudStub {

void addMessage(s32 kind, s32 value)
{
    messages().push_back({kind, value});
}

std::vector<Message>& messages()
{
    static std::vector<Message> posted;
    return posted;
}

} // namespace hudStub
