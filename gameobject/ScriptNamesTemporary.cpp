// TEMPORARY until the names branch lands
#include "gameobject/ScriptNames.h"

const char* BehaviorNames::nameFromId(s32)
{
    return nullptr;
}
