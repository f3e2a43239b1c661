#include "ui/HudStandIns.h"

namespace hudPromptStub {

HelpPromptStub& prompt()
{
    static HelpPromptStub record;
    return record;
}

void drawStep()
{
    HelpPromptStub& record = prompt();
    record.current = record.requested;
    record.requested = 0;
}

void reset()
{
    prompt() = HelpPromptStub{};
}

} // namespace hudPromptStub

namespace Hud {

void setHelpPrompt(s32 icon, const char* text, bool first, bool second)
{
    HelpPromptStub& record = hudPromptStub::prompt();
    record.requested = icon;
    record.text.assign(text ? text : "");
    record.mash = first;
    record.passThrough = second;
}

bool isPromptActive()
{
    const HelpPromptStub& record = hudPromptStub::prompt();
    return (record.requested != 0 || record.current != 0) && !record.passThrough;
}

} // namespace Hud
