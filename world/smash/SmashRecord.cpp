/*
 * Holds the castle-smash mode's two shared stores, the match record and a table of function
 * pointers, and looks up player markers by set and index. Both stores are function-local statics
 * built on first use, so a caller in another translation unit can't reach them too early. The
 * smashHost functions go through the table with a null check at each call, so a row may be
 * installed or replaced while the game runs.
 */
#include "world/smash/SmashRecord.h"

#include "gameobject/GameObjTempl.h"

#include <cstdio>

namespace smash {

bool isPlayState(u32 state)
{
    return state == MS_PLAY || state == MS_SHOT || state == MS_TURN_PRESS || state == MS_TURN_RELEASE;
}

bool SmashRecord::isPlaying() const
{
    return active && isPlayState(state);
}

SmashRecord& smashRecord()
{
    static SmashRecord record;
    return record;
}

bool findPlayerByIndex(s32 markerSet, s32 index, Vec3& position, Quat* orientation)
{
    // Sixteen bytes leave room for eight characters after "player_" and the end mark. snprintf
    // cuts a longer number short instead of overrunning, and the search would then use the
    // shortened name.
    char name[16];
    std::snprintf(name, sizeof name, "player_%d", markerSet);
    MarkerManager& markers = MarkerManager::instance();
    const MarkerGroup* set = markers.findGroupByName(name);
    if (!set || index < 0 || std::size_t(index) >= set->ids.size())
        return false;
    const Marker* marker = markers.findById(set->ids[std::size_t(index)]);
    if (!marker)
        return false;
    // Both outputs are written after the last failure test, so a false return leaves the caller's
    // values untouched.
    if (orientation)
        getObjectOrientationQuat(*orientation, marker->transform);
    position = marker->getPosition();
    return true;
}

} // namespace smash

namespace smashHost {

Rows& rows()
{
    static Rows installed;
    return installed;
}

void raiseGameEvent(const GameEventArgs& args)
{
    if (rows().raiseGameEvent)
        rows().raiseGameEvent(args);
}

void raiseWeaponEvent(bool isCatapult, s32 side, s32 action, f32 power, const Quat& rotation)
{
    if (rows().raiseWeaponEvent)
        rows().raiseWeaponEvent(isCatapult, side, action, power, rotation);
}

void raisePowerupEvent(s32 side, s32 flag, s32 kind)
{
    if (rows().raisePowerupEvent)
        rows().raisePowerupEvent(side, flag, kind);
}

void onWeaponFired(fw::GameObjectBase* weapon)
{
    if (rows().onWeaponFired)
        rows().onWeaponFired(weapon);
}

bool isSideTrailing(s32 side)
{
    return rows().isSideTrailing && rows().isSideTrailing(side);
}

const char* getNarrationPath(s32 character, const char* line)
{
    return rows().getNarrationPath ? rows().getNarrationPath(character, line) : "";
}

f32 cameraBlendTime(s32 side)
{
    return rows().cameraBlendTime ? rows().cameraBlendTime(side) : 1.0f;
}

void setFollowedObject(s32 side, fw::GameObjectBase* object)
{
    if (rows().setFollowedObject)
        rows().setFollowedObject(side, object);
}

bool pauseMenuShown()
{
    return rows().pauseMenuShown && rows().pauseMenuShown();
}

} // namespace smashHost
