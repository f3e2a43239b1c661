#include "app/states/StatesStandIns.h"

#include "app/Application.h"
#include "app/FrameworkStandIns.h"
#include "app/GameApplication.h"
#include "app/World.h"
#include "app/level/LevelFlow.h"
#include "app/states/LoadingState.h"
#include "core/Quat.h"
#include "core/ReleaseHandle.h"
#include "core/ResourceManager.h"
#include "render/Device.h"
#include "render/Draw2D.h"
#include "scene/Node.h"
#include "script/ScriptCall.h"
#include "script/ScriptNumbers.h"

namespace gameAppStub {
void startGameScripts()
{
    standin::note("gameApp.startGameScripts");
    if (GameApplication* app = gameApplication())
        app->startGameScripts();
}
void applyVolumes(bool fromMenu)
{
    standin::note("gameApp.applyVolumes");
    if (GameApplication* app = gameApplication())
        app->applyVolumes(fromMenu);
}
namespace {
int levelGraphAnswer = -1;
} // namespace
void releaseLegalScreen()
{
    constexpr s32 kLegalScreenGroup = 2;
    if (!g_app)
        return;
    ResourceGroup* group = g_app->getResourceGroup(kLegalScreenGroup);
    const auto path = g_app->getLegalScreenPath();
    if (group && group->findRecord(path.c_str()))
        group->releaseFile(path.c_str(), kReleaseForce);
}
s32 levelMenuIndex()
{
    if (!g_app)
        return -1;
    const char* version = gameValues().levelVersion.c_str();
    const ScriptArgument fileArgs[2] = {scriptTextArgument(g_app->getLevelName()),
                                        scriptTextArgument(version)};
    ScriptResult place;
    if (!callOptionalGlobal("levelList_getData_FromLevelFile", fileArgs, 2, &place) || place.table.empty())
        return -1;
    const ScriptArgument indexArgs[2] = {
        scriptNumberArgument(scriptInteger(place.table.getFloat("chapterIndex", 0))),
        scriptNumberArgument(scriptInteger(place.table.getFloat("levelIndex", 0)))};
    ScriptResult index;
    if (!callOptionalGlobal("levelList_getMenuIndex_FromIndices", indexArgs, 2, &index))
        return -1;
    return scriptInteger(index.number);
}
bool hasLevelGraph()
{
    if (levelGraphAnswer >= 0)
        return levelGraphAnswer != 0;
    const fw::World* world = fw::gameInstance();
    return world && world->levelGraph;
}
void forceLevelGraph(int answer)
{
    levelGraphAnswer = answer;
}
} // namespace gameAppStub

namespace draw2DStub {
namespace {
bool recording = false;

void record(Draw2DCall call)
{
    if (recording) {
        calls().push_back(std::move(call));
    }
}

Draw2DCall bare(Draw2DCall::Kind kind)
{
    Draw2DCall call{};
    call.kind = kind;
    return call;
}
} // namespace

void setRecording(bool on)
{
    recording = on;
}
std::vector<Draw2DCall>& calls()
{
    static std::vector<Draw2DCall> list;
    return list;
}
void drawSprite2D(const void* texture, f32 x, f32 y, f32 halfX, f32 halfY, u32 flags, const f32 colour[4])
{
    Draw2DCall call = bare(Draw2DCall::SPRITE);
    call.texture = texture;
    call.x = x;
    call.y = y;
    call.halfX = halfX;
    call.halfY = halfY;
    call.flags = flags;
    for (int i = 0; i < 4; ++i) {
        call.colour[i] = colour[i];
    }
    record(std::move(call));
    if (gfx::g_device) {
        const f32 size[2] = {halfX, halfY};
        ::drawSprite2D(flags, size, static_cast<gfx::TextureRecord*>(const_cast<void*>(texture)), x, y,
                       colour);
    }
}
namespace {
void recordText(Draw2DCall::Kind kind, const void* font, const char* text, f32 x, f32 y, f32 size, u32 align,
                const f32 colour[4])
{
    Draw2DCall call = bare(kind);
    call.font = font;
    call.text = text ? text : "";
    call.x = x;
    call.y = y;
    call.size = size;
    call.flags = align;
    for (int i = 0; i < 4; ++i) {
        call.colour[i] = colour[i];
    }
    record(std::move(call));
}
} // namespace
void drawText2D(const void* font, const char* text, f32 x, f32 y, f32 size, u32 align, const f32 colour[4])
{
    recordText(Draw2DCall::TEXT, font, text, x, y, size, align, colour);
    if (gfx::g_device)
        ::drawText2D(static_cast<const Font*>(font), text, x, y, colour, size, align);
}
void drawButtonText(const void* font, const char* text, f32 x, f32 y, f32 size, const f32 colour[4])
{
    recordText(Draw2DCall::BUTTON_TEXT, font, text, x, y, size, 0, colour);
    if (gfx::g_device)
        ::drawText2D(static_cast<const Font*>(font), text, x, y, colour, size, 0);
}
void flush()
{
    record(bare(Draw2DCall::FLUSH));
    if (gfx::g_device)
        flush2D();
}
void setIdentityWorld()
{
    record(bare(Draw2DCall::IDENTITY));
}
void clearScreen()
{
    record(bare(Draw2DCall::CLEAR));
}
void releaseRenderTargets()
{
    record(bare(Draw2DCall::RELEASE_TARGETS));
}
f32 widgetScaleFactor()
{
    return 1.0f;
}
} // namespace draw2DStub

namespace padActionsStub {
namespace {
u32 held[5] = {};
} // namespace
bool isHeld(int player, int action)
{
    return player >= 0 && player < 5 && action >= 0 && action < 32 && (held[player] & (1u << action)) != 0;
}
void setHeld(int player, int action, bool on)
{
    if (player < 0 || player >= 5 || action < 0 || action >= 32)
        return;
    if (on)
        held[player] |= 1u << action;
    else
        held[player] &= ~(1u << action);
}
} // namespace padActionsStub

namespace combatStub {
namespace {
u32 pendingHudPresses = 0; // bit per slot
} // namespace

void setTablesLoaded()
{
    standin::note("combat.setTablesLoaded");
}
void readSpinSettings()
{
    standin::note("combat.readSpinSettings");
}
void reloadSharedCombatData()
{
    standin::note("combat.reloadSharedCombatData");
}
void resetFairyDustCooldowns()
{
    standin::note("pickups.resetFairyDustCooldowns");
}
bool hudButtonPressedOnce(int slot)
{
    const u32 bit = 1u << slot;
    const bool pressed = (pendingHudPresses & bit) != 0;
    pendingHudPresses &= ~bit;
    return pressed;
}
void setHudButtonPress(int slot)
{
    pendingHudPresses |= 1u << slot;
}
void removeLevelCharacters()
{
    standin::note("combat.removeLevelCharacters");
}
void updateStyleMeter(f32)
{
    standin::note("combat.updateStyleMeter");
}
} // namespace combatStub

namespace hudStubs {
namespace {
bool hud = false;
bool multiplayerHud = false;
} // namespace

bool hudActive()
{
    return hud;
}
bool multiplayerHudActive()
{
    return multiplayerHud;
}
void hudBegin()
{
    hud = true;
    standin::note("hud.begin");
}
void hudEnd()
{
    hud = false;
    standin::note("hud.end");
}
void hudUpdate(f32)
{
    standin::note("hud.update");
}
void hudDraw()
{
    standin::note("hud.draw");
}
void multiplayerHudBegin()
{
    multiplayerHud = true;
    standin::note("multiplayerHud.begin");
}
void multiplayerHudEnd()
{
    multiplayerHud = false;
    standin::note("multiplayerHud.end");
}
void multiplayerHudUpdate(f32)
{
    standin::note("multiplayerHud.update");
}
void multiplayerHudDraw()
{
    standin::note("multiplayerHud.draw");
}
void multiplayerHudDrawView()
{
    standin::note("multiplayerHud.drawView");
}
bool pauseMenuOpen()
{
    return false;
}
bool errorMessageBusy()
{
    return false;
}
void pauseMenuDraw() {}
void clearHudTextKey()
{
    standin::note("hud.clearTextKey");
}
void contactListenerUpdate(f32)
{
    standin::note("contacts.update");
}
void contactListenerClear()
{
    standin::note("contacts.clear");
}
void drawPhysicsTimers() {}
bool castleSmashActive()
{
    return false;
}
void castleSmashDraw() {}
void castleSmashReset()
{
    standin::note("castleSmash.reset");
}
void castleSmashStart()
{
    standin::note("castleSmash.start");
}
void drawInViewObjects()
{
    standin::note("objects.drawInView");
}
} // namespace hudStubs

namespace cameraStub {
namespace {
bool current = false;
f32 fov = 60.0f;
} // namespace
bool hasCurrentCamera()
{
    return current;
}
void setHasCurrentCamera(bool on)
{
    current = on;
}
bool currentHasCameraInterface()
{
    return current;
}
void setFieldOfView(f32 degrees)
{
    fov = degrees;
}
f32 fieldOfView()
{
    return fov;
}
} // namespace cameraStub

namespace worldObjectsStub {
bool hasLinkedPart(fw::GameObjectBase*)
{
    return false;
}
bool hasSecondLink(fw::GameObjectBase*)
{
    return false;
}
void rearmForRespawn(fw::GameObjectBase*)
{
    standin::note("worldObjects.rearmForRespawn");
}
} // namespace worldObjectsStub

namespace levelObjectsFlowStub {
namespace {
bool spotsForced = false;
bool spot0 = false;
bool spot = false;

const Locator* startSpotLocator(const char* name)
{
    const fw::World* world = fw::gameInstance();
    return world && world->levelGraph ? world->findLocator(name) : nullptr;
}
} // namespace
bool hasStartSpot(const char* name)
{
    const std::string n = name ? name : "";
    if (spotsForced)
        return (n == "startspot0" && spot0) || (n == "startspot" && spot);
    return startSpotLocator(name) != nullptr;
}
void setStartSpots(bool startspot0, bool startspot)
{
    spotsForced = true;
    spot0 = startspot0;
    spot = startspot;
}
void clearStartSpotOverride()
{
    spotsForced = false;
}
void startSpotTransform(const char* name, f32 position[3], f32 orientation[4])
{
    Vec3 p = {0.0f, 0.0f, 0.0f};
    Quat q = {0.0f, 0.0f, 0.0f, 1.0f};
    if (const Locator* locator = spotsForced ? nullptr : startSpotLocator(name)) {
        locator->getWorldPosition(p);
        quatFromMatrix(q, locator->getParentMatrix()); // a locator is a point in its parent frame
    }
    position[0] = p.x;
    position[1] = p.y;
    position[2] = p.z;
    for (int i = 0; i < 4; ++i)
        orientation[i] = q[i];
}
void runAutoSpawns()
{
    standin::note("objects.runAutoSpawns");
}
void setCastleSmashPhysics(bool)
{
    standin::note("physics.setCastleSmash");
}
std::vector<std::string>& scriptLog()
{
    static std::vector<std::string> log;
    return log;
}
} // namespace levelObjectsFlowStub
