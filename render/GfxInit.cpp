/*
 * Brings graphics up in a fixed order: checks the processor, copies the settings, builds the
 * device, sets the global scheduler's rate, queues the message pump and makes the glow targets the
 * settings ask for. The pump is a single static task that empties the window's queue and then
 * books itself for the next tick. Two small solid surfaces are built in static storage on first
 * request.
 */
#include "render/GfxInit.h"

#include "core/Hash.h"
#include "core/Log.h"
#include "core/Memory.h"
#include "platform/os/Cpu.h"
#include "platform/window/Window.h"
#include "render/Device.h"
#include "render/DisplaySettings.h"
#include "render/Frame.h"
#include "render/Material.h"
#include "render/RenderTarget.h"
#include "render/Texture.h"

#include <new>

namespace gfx {

bool g_glowSourceWanted = false;

namespace {

// A record with its level-0 texels right behind it, at offset 0x20.
struct SolidSurface {
    TextureRecord record;
    u32 padding;
    u32 texels[16];
};
static_assert(offsetof(SolidSurface, texels) == 0x20);

void buildSolidSurface(SolidSurface& surface, u32 texel, const char* name)
{
    surface.record.kind = kTexelArgb8888;
    surface.record.frameCount = surface.record.faceCount = surface.record.levelCount = 1;
    surface.record.width = surface.record.height = 4;
    surface.record.rowLength = 4;
    surface.record.palette.offset = RelPtr<const u8>::kNone;
    // Offsets count from their own field: level0 lies at 0x18, so 8 more bytes reach the texels at
    // 0x20.
    surface.record.level0.offset = 0x20 - 0x18;
    // The distance from this field to the string is stored, so the surface must stay at its
    // address once built; a byte copy elsewhere would point at the wrong place.
    surface.record.name.offset =
        s32(reinterpret_cast<std::intptr_t>(name) - reinterpret_cast<std::intptr_t>(&surface.record.name));
    for (u32& t : surface.texels)
        t = texel;
}

} // namespace

TextureRecord& solidWhiteSurface()
{
    static SolidSurface surface = {};
    // The comma expression runs the builder inside a static's initialiser, so it happens once and
    // later calls only return the record.
    static const bool built =
        (buildSolidSurface(surface, 0xFFFFFFFF, "SolidWhiteSurface::SolidWhiteSurface"), true);
    (void)built;
    return surface.record;
}

TextureRecord& solidBlackTransparentSurface()
{
    static SolidSurface surface = {};
    static const bool built =
        (buildSolidSurface(surface, 0x00000000, "SolidBlackTransparentSurface::SolidBlackTransparentSurface"),
         true);
    (void)built;
    return surface.record;
}

MessagePumpTask& messagePumpTask()
{
    static MessagePumpTask task;
    return task;
}

void MessagePumpTask::run()
{
    win::Message message;
    // The peek leaves the message queued and getMessage takes it off, so the loop ends when
    // nothing is left for the window. A result of 0 means a quit message; a negative result is an
    // error and is neither dispatched nor taken as a quit.
    while (win::peekMessage(&message, g_windowHandle, 0, 0, false)) {
        const int got = win::getMessage(&message, nullptr, 0, 0);
        if (got > 0) {
            win::translateMessage(&message);
            win::dispatchMessage(&message);
        } else if (got == 0) {
            g_quitFlag = true;
        }
    }
    // A run is booked for one tick only, so without this line the pump would stop after its first
    // run.
    if (scheduler)
        scheduleAt(scheduler->currentTick + 1);
}

void init(const DisplaySettings& settings, f32)
{
    initCrc32Table();
    if (!os::processorIdentifies()) {
        win::messageBox("Can only run on processors that identify themselves", "Error",
                        win::MB_OK | win::MB_ICONERROR);
        fatalError("Can only run on a processor that identifies itself");
    }
    g_displaySettings = settings;
    g_frame.inFrame = false;
    g_device = new (memAllocZeroed(sizeof(Device))) Device();
    setScreenSize(s32(g_displaySettings.bufferWidth), s32(g_displaySettings.visibleHeight));
    Scheduler* global = Scheduler::instance();
    global->secondsPerTick = g_framePeriod;
    global->tickRate = g_frameRate;
    MessagePumpTask& pump = messagePumpTask();
    // The task is static and may still be queued from an earlier init, so it is unlinked before it
    // gets a scheduler and a tick.
    pump.unlink();
    pump.setScheduler(global);
    pump.scheduleAt(global->currentTick + 1);
    g_frame.flaggedFrame = false;
    g_glowSourceWanted = g_displaySettings.appFlag(kAppFlagGlowSource);
    const u16 baseHeight = bloomBaseHeight(g_displaySettings);
    // Existing targets are kept. The glow source has half the base size, and level k of the chain
    // is the base shifted right by k, so level 0 is full size and level 2 a quarter in each
    // direction.
    if (g_glowSourceWanted && !g_glowSource)
        g_glowSource = createRenderTarget(u16(kBloomBaseWidth >> 1), u16(baseHeight >> 1));
    if (g_displaySettings.appFlag(kAppFlagDownsampleChain))
        for (int k = 0; k < kDownsampleLevels; ++k)
            if (!g_downsampleChain[k])
                g_downsampleChain[k] = createRenderTarget(u16(kBloomBaseWidth >> k), u16(baseHeight >> k));
    // Called for its side effect: the binding is allocated now instead of at the first bind.
    g_particleMaterial.getStageBinding();
    g_deviceReady = true;
}

} // namespace gfx
