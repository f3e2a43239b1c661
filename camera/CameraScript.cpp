/*
 * Lets Lua scripts tune the platformer camera and give it commands through two global functions.
 * One reads a table of numbers into the shared tuning record; the other picks a handler by the
 * table's classType. Most handlers act on the camera the installed query returns, packing the
 * parameters into a BehaviorCommand and starting it, while those for properties and targets act on
 * the platformer camera at the top of the scene's stack. A handler that finds no camera does
 * nothing, so the query has to be installed before the first kind has any effect.
 */
#include "camera/CameraScript.h"

#include "camera/CameraBehaviors.h"
#include "camera/CameraData.h"
#include "camera/ZUvoCam_3Platformer.h"
#include "core/Truncate.h"
#include "core/Tween.h"
#include "gameobject/GameObjectBase.h"
#include "gameobject/behavior/BehaviorCommand.h"
#include "scene/CameraStack.h"
#include "scene/SceneContext.h"
#include "script/LuaRef.h"
#include "script/ScriptCommand.h"

#include <lua.hpp>
#include <strings.h>

#include <string>

namespace {

constexpr f32 kDegToRad = 0.017453292f;
constexpr f32 kRadToDeg = 57.29578f;

// Null until setCurrentCameraQuery is called; applicationCamera answers null for as long.
CurrentCameraQuery installedCurrentCamera = nullptr;

// The keys of the tuning record that scripts set, in the record's order.
struct FloatKey {
    const char* key;
    // A pointer to member names the field without an object, so the same table can fill a working
    // copy of the record.
    f32 CameraData::*field;
    bool degrees; // given in degrees, kept in radians
};
constexpr FloatKey kFloatKeys[] = {
    {"rotSpeedFactor", &CameraData::rotSpeedFactor, false},
    {"pitchDefault", &CameraData::pitchDefault, true},
    {"pitchSpeed", &CameraData::pitchSpeed, true},
    {"pitchReturnSpeed", &CameraData::pitchReturnSpeed, true},
    {"rotationSpeed", &CameraData::rotationSpeed, true},
    {"pitchMin", &CameraData::pitchMin, true},
    {"pitchMax", &CameraData::pitchMax, true},
    {"followDistance", &CameraData::followDistance, false},
    {"distanceToStartAlpha", &CameraData::distanceToStartAlpha, false},
    {"lookAheadOfTargDst", &CameraData::lookAheadOfTargDst, false},
    {"leashSpeed", &CameraData::leashSpeed, false},
    {"maxTargetZ", &CameraData::maxTargetZ, false},
    {"minTargetZ", &CameraData::minTargetZ, false},
    {"combatOffsetMagnitude", &CameraData::combatOffsetMagnitude, false},
    {"lagFactor", &CameraData::lagFactor, false},
    {"maxOneFrameDeltaV", &CameraData::maxOneFrameDeltaV, false},
    {"rayCastSpacing", &CameraData::rayCastSpacing, false},
    {"obstacleAdjust", &CameraData::obstacleAdjust, true},
    {"correctionThreshold", &CameraData::correctionThreshold, false},
    {"baseCorrectionExponent", &CameraData::baseCorrectionExponent, false},
};

// Takes the factor from the shared record, so it has to run after a new record is stored; run
// earlier, it would pick up the old factor.
void settleRotationSpeedScale()
{
    CameraData& data = cameraData();
    Tween::setFloat(data.rotationSpeedScale, data.rotSpeedFactor);
}

// Every key defaults to its field's current value (a degree key to it in degrees). The record
// changes only once the whole table has been read: a read that raises leaves it as it was.
void setCameraDataFromTable(const LuaRef& table)
{
    CameraData data = cameraData();
    // A key that is absent reads back its own default and leaves the field as it was, so a
    // degree field makes no round trip through degrees. Not-a-number would spread through every
    // camera placement: it is not taken.
    for (const FloatKey& entry : kFloatKeys) {
        f32& field = data.*entry.field;
        const f32 current = entry.degrees ? field * kRadToDeg : field;
        const f32 read = table.getFloat(entry.key, current);
        // For a degree key both sides are in degrees: a pitchMax of 45 is stored as 45 *
        // 0.017453292, about 0.785. The second test fails only for not-a-number, which is never
        // equal to itself.
        if (read != current && read == read)
            field = entry.degrees ? read * kDegToRad : read;
    }
    const f32 rays = f32(data.rayCasts);
    // The count is read as a float. An absent key gives back the very same float, so the integer
    // isn't rewritten.
    const f32 readRays = table.getFloat("rayCasts", rays);
    if (readRays != rays)
        data.rayCasts = truncateToS32(readRays);
    cameraData() = data;
    settleRotationSpeedScale();
}

int setCameraData(lua_State*, const LuaRef& params)
{
    setCameraDataFromTable(params);
    return 0;
}

int w_cSetCameraData(lua_State* L)
{
    // Without a table nothing is read; the turn-rate scale still comes to rest.
    if (!lua_istable(L, 1)) {
        settleRotationSpeedScale();
        return 0;
    }
    // Drops any further arguments, so the table is the only value on the stack when the command
    // runs.
    lua_settop(L, 1);
    return runScriptCommand(L, setCameraData);
}

// ---- the camera commands of "zuvoCam_3Platformer_ExecBeh" ----

fw::GameObjectBase* applicationCamera()
{
    return installedCurrentCamera ? installedCurrentCamera() : nullptr;
}

// Asks the scene's camera stack, not the installed query, so setProp and setTarget work without
// one.
ZUvoCam_3Platformer* topPlatformerCamera()
{
    const SceneContext* scene = sceneContext();
    return scene && scene->cameraStack ? ZUvoCam_3Platformer::fromCamera(scene->cameraStack->top()) : nullptr;
}

// The texts a camera command reads, in runScriptCommandInto's frame: reads that can raise follow
// each of them.
struct CameraCommandTexts {
    std::string classType;
    std::string text[3];
};

// Copies the text, so out doesn't depend on Lua keeping its string alive. A null becomes an empty
// text, because a std::string can't be assigned from a null pointer.
void readText(const LuaRef& params, const char* key, const char* fallback, std::string& out)
{
    const char* text = params.getString(key, fallback);
    out = text ? text : "";
}

void toPoint(const LuaRef& params, std::string* texts)
{
    fw::GameObjectBase* camera = applicationCamera();
    if (!camera)
        return;
    // These references are bound while the texts are still unread and see whatever readText stores
    // in them afterwards.
    const std::string& marker = texts[0];
    const std::string& trackTarget = texts[1];
    const std::string& onArrive = texts[2];
    readText(params, "marker", "", texts[0]);
    readText(params, "trackTarget", "", texts[1]);
    const f32 maxDistance = params.getFloat("maxDistance", 15.0f);
    const f32 transitionTime = params.getFloat("transitionTime", 1.0f);
    readText(params, "onArrive", "", texts[2]);
    // Built only after the last read, so a read that raises starts no behaviour.
    BehaviorCommand command(kCameraToPointBehavior, nullptr, 1);
    command.addString(marker.c_str());
    command.addString(trackTarget.c_str());
    command.addFloat(maxDistance);
    command.addFloat(transitionTime);
    command.addString(onArrive.c_str());
    camera->startBehavior(command);
}

void toRail(const LuaRef& params, std::string* texts)
{
    fw::GameObjectBase* camera = applicationCamera();
    if (!camera)
        return;
    const std::string& markerGroup = texts[0];
    const std::string& trackTarget = texts[1];
    const std::string& interpType = texts[2];
    readText(params, "markerGroup", "", texts[0]);
    const f32 maxDistance = params.getFloat("maxDistance", 15.0f);
    readText(params, "trackTarget", "", texts[1]);
    const f32 transitionTime = params.getFloat("transitionTime", 1.0f);
    const f32 trailDistance = params.getFloat("trailDistance", 0.0f);
    const f32 verticalOffset = params.getFloat("verticalOffset", 0.0f);
    const f32 horizontalOffset = params.getFloat("horizontalOffset", 0.0f);
    readText(params, "interpType", "linear", texts[2]);
    // ZUvoBeh_Cam_ToRail turns this vector by the direction of the current rail segment, so the
    // two offsets are relative to the rail and not to the world's axes.
    const f32 offset[3] = {horizontalOffset, 0.0f, verticalOffset};
    BehaviorCommand command(kCameraToRailBehavior, nullptr, 1);
    // The parameters carry no names, so these calls keep to the order in which the behaviour's
    // constructor reads them. A transitionTime of 0 makes the camera jump to the rail.
    command.addString(markerGroup.c_str());
    command.addFloat(maxDistance);
    command.addString(trackTarget.c_str());
    command.addFloat(transitionTime);
    command.addFloat(trailDistance);
    command.addVector(offset);
    command.addString(interpType.c_str());
    camera->startBehavior(command);
}

void doOrient(const LuaRef& params, std::string* texts)
{
    fw::GameObjectBase* camera = applicationCamera();
    if (!camera)
        return;
    readText(params, "marker", "", texts[0]);
    const f32 transitionTime = params.getFloat("transitionTime", 1.0f);
    BehaviorCommand command(kCameraDoOrientBehavior, nullptr, 1);
    command.addString(texts[0].c_str());
    command.addFloat(transitionTime);
    camera->startBehavior(command);
}

void travelRail(const LuaRef& params, std::string* texts)
{
    fw::GameObjectBase* camera = applicationCamera();
    if (!camera)
        return;
    const std::string& railStart = texts[0];
    const std::string& trackTarget = texts[1];
    readText(params, "railStart", "", texts[0]);
    const bool forwardOnRail = params.getBool("forwardOnRail", true);
    readText(params, "trackTarget", "", texts[1]);
    const f32 timeToRail = params.getFloat("timeToRail", 1.0f);
    const f32 timeTravelOnRail = params.getFloat("timeTravelOnRail", 1.0f);
    BehaviorCommand command(kCameraTravelRailBehavior, nullptr, 1);
    // An empty railStart is still sent; the behaviour then has no rail and finishes in its
    // constructor.
    command.addString(railStart.c_str());
    command.addBool(forwardOnRail);
    command.addString(trackTarget.c_str());
    command.addFloat(timeToRail);
    command.addFloat(timeTravelOnRail);
    camera->startBehavior(command);
}

// The rail travel (34) keeps running: only the return to the follow camera is asked for.
void toDefault(const LuaRef& params, std::string*)
{
    fw::GameObjectBase* camera = applicationCamera();
    if (!camera)
        return;
    const bool snap = params.getBool("snap", false);
    for (const s32 id :
         {kCameraToPointBehavior, kCameraToRailBehavior, kCameraDoOrientBehavior, kCameraMoveBehavior})
        camera->killById(id);
    // The snap comes last, after the behaviours that place the camera have been told to end. It is
    // left out when the current camera is no platformer camera.
    if (ZUvoCam_3Platformer* platformer = snap ? ZUvoCam_3Platformer::of(camera) : nullptr)
        platformer->snapToDefault();
}

void setProp(const LuaRef& params, std::string* texts)
{
    ZUvoCam_3Platformer* camera = topPlatformerCamera();
    if (!camera)
        return;
    readText(params, "propName", nullptr, texts[0]);
    const f32 value = params.getFloat("propVal_Float", 0.0f);
    // A missing propName reads as empty and sets nothing, while a missing value sets the named
    // property to 0.
    if (!texts[0].empty())
        camera->setProperty(texts[0].c_str(), value);
}

void setTarget(const LuaRef& params, std::string* texts)
{
    ZUvoCam_3Platformer* camera = topPlatformerCamera();
    if (!camera)
        return;
    const f32 transitionTime = params.getFloat("transitionTime", 1.0f);
    readText(params, "target", "", texts[0]);
    // Unlike the property name above, an empty target name is passed on, and setTargetByName
    // decides what it means.
    camera->setTargetByName(texts[0].c_str(), transitionTime);
}

struct CameraCommand {
    const char* classType;
    // texts points at the array in CameraCommandTexts, so a handler has slots 0 to 2; a fourth
    // text needs a larger array.
    void (*run)(const LuaRef& params, std::string* texts);
};
constexpr CameraCommand kCameraCommands[] = {
    {"Camera_ToPoint_ZUvo", toPoint},     {"Camera_ToRail_ZUvo", toRail},
    {"Camera_DoOrient_ZUvo", doOrient},   {"Camera_Rail_Travel_Independantly_ZUvo", travelRail},
    {"Camera_ToDefault_ZUvo", toDefault}, {"Camera_SetProp_ZUvo", setProp},
    {"Camera_SetTarget_ZUvo", setTarget},
};

int execBehavior(lua_State*, const LuaRef& params, CameraCommandTexts& texts)
{
    readText(params, "classType", nullptr, texts.classType);
    for (const CameraCommand& entry : kCameraCommands) {
        // Upper and lower case don't matter here. An empty or unknown classType matches no entry,
        // and the call ends quietly with nothing done.
        if (!texts.classType.empty() && strcasecmp(texts.classType.c_str(), entry.classType) == 0) {
            entry.run(params, texts.text);
            break;
        }
    }
    return 0;
}

int w_zuvoCam_3Platformer_ExecBeh(lua_State* L)
{
    if (!lua_istable(L, 1))
        return 0;
    lua_settop(L, 1);
    runScriptCommandInto(L, execBehavior);
    // The script gets no result, so it can't tell whether a handler ran.
    return 0;
}

} // namespace

void setCurrentCameraQuery(CurrentCameraQuery query)
{
    // Only the pointer is kept. The query runs anew for each command, so it may name a different
    // camera every time; null turns those commands off again.
    installedCurrentCamera = query;
}

CurrentCameraQuery currentCameraQuery()
{
    return installedCurrentCamera;
}

void registerCameraLuaFunctions(lua_State* L)
{
    // lua_register creates globals, so scripts call the functions by exactly these names.
    lua_register(L, "cSetCameraData", w_cSetCameraData);
    lua_register(L, "zuvoCam_3Platformer_ExecBeh", w_zuvoCam_3Platformer_ExecBeh);
}
