// Objects for the combat tests: one that answers a fighting control through interface 10.
#pragma once

#include "combat/CombatControl.h"
#include "combat/CombatTarget.h"
#include "tests/support/GameObjects.h"

class FighterControlObject : public objecttest::PlainObject {
public:
    bool queryInterface(s32 id, void*& out) override
    {
        out = id == kInterfaceCombatControl ? static_cast<ZUvoCritterControl*>(&control) : nullptr;
        return out != nullptr;
    }
    CombatControl control;
};
