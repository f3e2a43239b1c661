/*
 * Keeps one file-wide, non-owning pointer, null until the setter runs; both functions share it.
 */
#include "script/commands/ActorCommandStandIns.h"

namespace {

IceDragonControl* currentControl = nullptr;

} // namespace

IceDragonControl* currentIceDragonControl()
{
    return currentControl;
}

void setCurrentIceDragonControl(IceDragonControl* control)
{
    currentControl = control;
}
