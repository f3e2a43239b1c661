/*
 * Lets Lua scripts fade the screen, shake the view, aim the platformer camera at the player and
 * set the camera's listen flag. Each handler reads its parameters, with defaults for the numbers
 * and flags, before it acts on the level flow, the application, the camera or the sound host.
 * Apart from the fade, a handler does nothing when the object it needs is absent.
 */
#include "script/commands/CameraCommands.h"

#include "app/Application.h"
#include "app/World.h"
#include "app/level/LevelFlow.h"
#include "audio/SoundVoicesScript.h"
#include "camera/ZUvoCam_3Platformer.h"
#include "gameobject/GameObjectManager.h"
#include "scene/CameraStack.h"
#include "script/LuaRef.h"
#include "script/ScriptCommand.h"
#include "script/commands/ScriptCommands.h"

#include <strings.h>

namespace {

// Both are scaled by shakeFactor: a factor of 2 gives 0.006 and 0.012.
constexpr f32 kShakeAmplitudeA = 0.003f;
constexpr f32 kShakeAmplitudeB = 0.006f;

int cameraFade(lua_State*, const LuaRef& params)
{
    const u32 colour = cameraFadeColour(params.getString("fadeType", nullptr));
    const f32 outTime = params.getFloat("time_FadeOut", 1.0f);
    const f32 inTime = params.getFloat("time_FadeIn", 1.5f);
    // The level flow keeps 47 characters of each name; a running fade is replaced. A fixed copy:
    // the read after it may raise, which unwinds past this frame.
    const FixedString<kLevelFlowNameCapacity> onFadedOut(params.getString("onFadedOut", nullptr));
    // Read last, with no further parameter read before it is used, so the plain pointer needs no
    // copy.
    const char* onFadedBackIn = params.getString("onFadedBackIn", nullptr);
    LevelFlow::instance().startFade(outTime, inTime, colour, onFadedOut.c_str(), onFadedBackIn);
    return 0;
}

int cameraShake(lua_State*, const LuaRef& params)
{
    const f32 length = params.getFloat("timeLength", 1.0f);
    const f32 factor = params.getFloat("shakeFactor", 1.0f);
    if (g_app)
        g_app->rumble.start(length, kShakeAmplitudeA * factor, kShakeAmplitudeB * factor, 0.0f, 0.0f, 0.0f);
    return 0;
}

int cameraTargetPlayer(lua_State*, const LuaRef& params)
{
    const f32 blendTime = params.getFloat("transitionTime", 1.0f);
    // Null for a current camera that is not of this type, which then keeps its target.
    if (ZUvoCam_3Platformer* camera = ZUvoCam_3Platformer::fromCamera(currentCamera()))
        camera->setTarget(GameObjectManager::instance().player.target(), blendTime);
    return 0;
}

int listenFromCamera(lua_State*, const LuaRef& params)
{
    const bool listen = params.getBool("listen", false);
    // The sound host's entry reaches the current camera's flag; null while there is no camera.
    if (!currentCamera() || !soundScriptHost().cameraListenFlag)
        return 0;
    if (u8* flag = soundScriptHost().cameraListenFlag())
        *flag = listen ? 1 : 0;
    return 0;
}

} // namespace

// Letter case is ignored; null, "black" and unknown names all give black.
u32 cameraFadeColour(const char* fadeType)
{
    if (!fadeType)
        return FADE_BLACK;
    if (strcasecmp(fadeType, "white") == 0)
        return FADE_WHITE;
    if (strcasecmp(fadeType, "blue") == 0)
        return FADE_BLUE;
    if (strcasecmp(fadeType, "green") == 0)
        return FADE_GREEN;
    return FADE_BLACK;
}

// Null when the world or its camera stack is missing, so callers must test the result.
CameraObject* currentCamera()
{
    const fw::World* world = fw::gameInstance();
    return world && world->cameraStack ? world->cameraStack->top() : nullptr;
}

int Game_ScriptCommands::cmd_Camera_Fade(lua_State* L)
{
    return runScriptCommand(L, cameraFade);
}
int Game_ScriptCommands::cmd_Camera_Shake(lua_State* L)
{
    return runScriptCommand(L, cameraShake);
}
int Game_ScriptCommands::cmd_Camera_SetTarget_Player(lua_State* L)
{
    return runScriptCommand(L, cameraTargetPlayer);
}
int Game_ScriptCommands::cmd_ForceListenFromCamera(lua_State* L)
{
    return runScriptCommand(L, listenFromCamera);
}
