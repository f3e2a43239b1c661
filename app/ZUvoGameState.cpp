#include "app/ZUvoGameState.h"

#include "core/DebugMemoryPages.h"
#include "core/DebugMenu.h"
#include "core/Memory.h"

namespace zuvo {

void* GameStateRoot::operator new(std::size_t size)
{
    return memAllocZeroed(u32(size));
}

void GameStateRoot::operator delete(void* block)
{
    memFree(block);
}

void ZUvoGameState::renderPass3(bool)
{
    if (DebugMenuCanvas* canvas = DebugModeController::instance().menu.canvas)
        drawHeapOverlay(*canvas);
}

const fw::RTTI& ZUvoGameState::getRTTI() const
{
    return classRecord();
}

// Made on first use, so a static initialiser elsewhere may ask for it; registered before main.
const fw::RTTI& ZUvoGameState::classRecord()
{
    static const fw::RTTI record("zuvo::ZUvoGameState", nullptr);
    return record;
}

namespace {

[[maybe_unused]] const fw::RTTI& registered = ZUvoGameState::classRecord();

} // namespace

} // namespace zuvo
