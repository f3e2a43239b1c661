// The fighting world of the movement-state tests: fighters that already stand on the floor, a
// state-machine step without the world's, and the shared input and game speed put back after
// each test.
#pragma once

#include "combat/CombatButtonState.h"
#include "combat/CombatControl.h"
#include "combat/CombatHost.h"

#include "tests/combat/ControlFixture.h"

#include <gtest/gtest.h>

namespace controltest {

class MovementWorld : public ControlWorld {
protected:
    void TearDown() override
    {
        combatButtonState().stickDir[0] = combatButtonState().stickDir[1] = 0.0f;
        combatHost::setGameSpeed(1.0f);
        ControlWorld::TearDown();
    }

    // A fighter that has stood on the floor long enough to be supported.
    Fighter& standing(f32 x = 0.0f, f32 y = 0.0f)
    {
        Fighter& f = fighter(x, y);
        run(10);
        EXPECT_TRUE(f.ctl().isSupported());
        return f;
    }
    // One state-machine step of the fighter without the world's step.
    void tickOnly(Fighter& f)
    {
        const f32 dt = kStep;
        f.ctl().tick(&dt);
    }
};

} // namespace controltest
