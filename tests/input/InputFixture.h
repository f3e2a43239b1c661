// An input manager of its own per test, ticked on its own scheduler, in a fresh working folder
// (the joypad profiles are read from, and written to, its "joypads" folder). SDL's joystick
// subsystem stays up around the manager, so virtual controllers may be attached before init and
// outlive the manager's input kit.
#pragma once

#include "input/InputManager.h"
#include "render/Device.h"

#include "tests/support/InputEvents.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>

class InputFixture : public testing::Test {
protected:
    struct JoystickSubsystem {
        JoystickSubsystem() { SDL_InitSubSystem(SDL_INIT_JOYSTICK); }
        ~JoystickSubsystem() { SDL_QuitSubSystem(SDL_INIT_JOYSTICK); }
    };

    void SetUp() override
    {
        gfx::g_windowActive = true;
        gfx::g_windowHandle = nullptr;
    }

    // Makes and starts the manager; the task runs in the next tick.
    InputManager& start()
    {
        manager = std::make_unique<InputManager>(&scheduler);
        configure(*manager);
        manager->init();
        return *manager;
    }
    virtual void configure(InputManager&) {}

    void tick(int count = 1)
    {
        for (int i = 0; i < count; ++i)
            scheduler.run(scheduler.currentTick + 1, 1.0f);
    }

    // Press or release a key, then run one tick.
    void key(SDL_Scancode scancode, bool down)
    {
        pushKey(scancode, down);
        tick();
    }

    PadState& pad0() { return manager->pad(0); }

    JoystickSubsystem joysticks;
    TempDir folder;
    Scheduler scheduler;
    std::unique_ptr<InputManager> manager;
};
