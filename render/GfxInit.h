// Graphics start-up: the processor check, the renderer's copy of the display settings, the device,
// the screen size, the global scheduler's rate, the window's message pump and the glow chain's
// render targets. Shutdown is gfx::shutdown (render/Frame.h).
#pragma once

#include "core/Scheduler.h"
#include "core/Types.h"

struct DisplaySettings;

namespace gfx {

struct TextureRecord;

// Ends the program when the processor check fails. The second argument is not read.
void init(const DisplaySettings& settings, f32 unused);

// Pumps the window's messages once per tick of the global scheduler, in group SCHED_INPUT.
class MessagePumpTask final : public Task {
public:
    MessagePumpTask() : Task(nullptr, SCHED_INPUT) {}
    void run() override;
    void cancel() override {}
};
MessagePumpTask& messagePumpTask(); // the one task, made on first use

// Two fixed 4 x 4 surfaces of kind 0x13: opaque white, which glow capture draws with, and
// transparent black.
TextureRecord& solidWhiteSurface();
TextureRecord& solidBlackTransparentSurface();

// Whether graphics start-up made the glow source target (application flag 5).
extern bool g_glowSourceWanted;

} // namespace gfx
