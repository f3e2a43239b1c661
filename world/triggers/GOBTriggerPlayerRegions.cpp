/*
 * Moves the player when he stands in a box-shaped region, under cover of a screen fade. fire only
 * arms fadeOut; update counts it down in unscaled time, makes the move when it runs out and then
 * counts fadeIn up while the colour clears. The retry region keeps its destination from
 * construction or setNewLocation and also restores hit points, while the teleport region looks its
 * marker up at the moment of the move. While a move is pending and no player exists, update
 * returns early and the countdown stands still.
 */
#include "world/triggers/GOBTriggerPlayerRegions.h"

#include "combat/Combat.h"
#include "combat/CombatControl.h"
#include "combat/CombatHost.h"
#include "gameobject/GameObjTempl.h"
#include "gameobject/GameObjectManager.h"
#include "gameobject/ObjectMessage.h"
#include "scene/CellLookup.h"
#include "scene/Fader.h"
#include "scene/SceneContext.h"

#include <strings.h>

#include <algorithm>
#include <cmath>

namespace {

struct FadeColour {
    const char* name;
    f32 rgb[3];
};

// By colour number.
const FadeColour kFadeColours[kNoFade] = {
    {"black", {0.0f, 0.0f, 0.0f}},
    {"white", {1.0f, 1.0f, 1.0f}},
    {"blue", {0.0f, 0.0f, 1.0f}},
    {"green", {0.2f, 0.7f, 0.2f}},
};

// The frame time unscaled by slow motion.
f32 realTime(f32 dt)
{
    // At half speed a dt of 0.01 becomes 0.02, so fades keep their length in slow motion. The
    // floor of 0.01 avoids dividing by zero when the speed is 0.
    return dt / std::max(combatHost::gameSpeed(), 0.01f);
}

// The placement's scale; (1, 1, 1) without a placement.
Vec3 regionSizeOf(const fw::GameObjectInitData& record)
{
    return axisLengthsOf(triggerPlacementOf(record));
}

// The player when he stands in the region's box.
Combat* playerInside(const zuvo::ZUvoGameObject& region, const Vec3& size)
{
    Combat* player = Combat::findPlayerCombat();
    if (!player || !region.location)
        return nullptr;
    Vec3 at;
    region.getPosition(at);
    return insideRegionBox(player->position(), at, region.getOrientation(), size) ? player : nullptr;
}

void warpPlayer(Combat& player, const Vec3& position, const Quat& rotation)
{
    TeleportMessage message;
    message.position = position;
    message.orientation = rotation;
    // The message carries the cell of the destination, looked up from the new position, not the
    // one the player is leaving.
    message.cell = zym::findCellAt(position);
    player.gameObject()->handleMessage(message);
}

void returnToNeutral(Combat& player)
{
    if (CombatControl* control = player.control())
        control->returnToNeutral();
}

} // namespace

// kNoFade is both the table's size and the answer for a null or unknown name, so a colour is
// usable only while it is below kNoFade.
s32 fadeColourOf(const char* name)
{
    for (s32 colour = 0; colour < kNoFade; ++colour)
        if (name && strcasecmp(name, kFadeColours[colour].name) == 0)
            return colour;
    return kNoFade;
}

// Does nothing without a fader or for a colour outside the table, kNoFade included.
void showRegionFade(s32 colour, f32 opacity)
{
    SceneContext* context = sceneContext();
    if (!context || !context->screenFader || colour < 0 || colour >= kNoFade)
        return;
    const f32* rgb = kFadeColours[colour].rgb;
    const f32 shown[4] = {rgb[0], rgb[1], rgb[2], opacity};
    context->screenFader->hold(shown);
}

// Projects the offset on each turned axis. Here size is the half extent: a size of 2 reaches 2
// units to either side, 4 across. The negated comparison puts a point that is not a number
// outside.
bool insideRegionBox(const Vec3& point, const Vec3& position, const Quat& rotation, const Vec3& size)
{
    const Vec3 d = point - position;
    for (int axis = 0; axis < 3; ++axis) {
        Vec3 direction;
        quatAxis(direction, axis, rotation);
        if (!(std::fabs(vec3Dot(d, direction)) <= size[axis]))
            return false;
    }
    return true;
}

void clearPendingPlayerMove(fw::GameObjectBase* object)
{
    if (GOBTriggerPlayerRetry* retry = GOBTriggerPlayerRetry::of(object))
        retry->clearPendingMove();
    else if (GOBTriggerPlayerTeleport* teleport = GOBTriggerPlayerTeleport::of(object))
        teleport->clearPendingMove();
}

// ---- the retry region ----

fw::GameObjectBase* GOBTriggerPlayerRetry::create(const fw::GameObjectInitData* record)
{
    if (!record)
        return nullptr;
    return new GOBTriggerPlayerRetry(ZUvoGameObjectInit(*record, nullptr));
}

GOBTriggerPlayerRetry* GOBTriggerPlayerRetry::of(fw::GameObjectBase* object)
{
    return dynamic_cast<GOBTriggerPlayerRetry*>(object);
}

GOBTriggerPlayerRetry::GOBTriggerPlayerRetry(const ZUvoGameObjectInit& init) : ZUvoGOBTriggerThing(init)
{
    regionSize = regionSizeOf(init.data);
    fadeTime = getPropFloat("fadeTime", 1.0f);
    // Not a number counts as no time, as 0 does.
    if (!(fadeTime > kMinFadeTime))
        fadeTime = kMinFadeTime;
    fadeColor = fadeColourOf(getPropString("fadeColor", nullptr));
    const MarkerManager& markers = MarkerManager::instance();
    // The marker is looked up only here. If it is not found, the region has no destination until
    // setNewLocation gives it one.
    if (markers.isActive()) {
        if (const Marker* marker = markers.findByQualifiedName(getPropString("teleportLoc", nullptr))) {
            retryPosition = marker->getPosition();
            quatFromMatrix(retryRotation, marker->transform);
            hasRetryLocation = true;
        }
    }
    if (!pendingDelete)
        GameObjectManager::instance().addToGroup(kGroup, this);
}

GOBTriggerPlayerRetry::~GOBTriggerPlayerRetry()
{
    GameObjectManager::instance().removeFromGroup(kGroup, this);
}

void GOBTriggerPlayerRetry::setNewLocation(const Vec3& position, const Quat& orientation)
{
    retryPosition = position;
    retryRotation = orientation;
    hasRetryLocation = true;
}

void GOBTriggerPlayerRetry::fire(fw::GameObjectBase*)
{
    // Refuses while a fade-out is running and until fadeIn has passed kRefireDelay since the last
    // return, so standing in the box does not restart the fade.
    if (!triggered && fadeOut == 0.0f && fadeIn > kRefireDelay && playerInside(*this, regionSize))
        fadeOut = fadeTime;
}

// The timers are cleared first, which ends the fade-out and starts the fade back. Without a retry
// location the player is still healed and made neutral, but he is not moved, no retry is counted
// and no script starts.
void GOBTriggerPlayerRetry::putPlayerBack(Combat& player)
{
    fadeOut = 0.0f;
    fadeIn = 0.0f;
    returnToNeutral(player);
    player.hitPoints = player.maxHitPoints;
    player.setAttackLevel(0);
    if (!hasRetryLocation)
        return;
    combatHost::countPlayerRetry();
    warpPlayer(player, retryPosition, retryRotation);
    startTriggerScript(getPropString("onTriggered", nullptr));
}

void GOBTriggerPlayerRetry::update(f32 dt)
{
    const f32 t = realTime(dt);
    if (fadeOut != 0.0f) {
        Combat* player = Combat::findPlayerCombat();
        if (!player)
            return;
        // The way out is always black, colour 0; fadeColor serves only the way back. With fadeTime
        // 2 and fadeOut 0.5 the opacity is 1 - 0.25 = 0.75.
        showRegionFade(0, std::clamp(1.0f - fadeOut / fadeTime, 0.0f, 1.0f));
        fadeOut -= t;
        if (fadeOut <= 0.0f)
            putPlayerBack(*player);
    }
    fadeIn += t;
    if (fadeIn < fadeTime && fadeColor != kNoFade)
        showRegionFade(fadeColor, std::clamp(1.0f - fadeIn / fadeTime, 0.0f, 1.0f));
    ZUvoGOBTriggerThing::update(dt);
}

// ---- the teleport region ----

fw::GameObjectBase* GOBTriggerPlayerTeleport::create(const fw::GameObjectInitData* record)
{
    if (!record)
        return nullptr;
    return new GOBTriggerPlayerTeleport(ZUvoGameObjectInit(*record, nullptr));
}

GOBTriggerPlayerTeleport* GOBTriggerPlayerTeleport::of(fw::GameObjectBase* object)
{
    return dynamic_cast<GOBTriggerPlayerTeleport*>(object);
}

GOBTriggerPlayerTeleport::GOBTriggerPlayerTeleport(const ZUvoGameObjectInit& init) : ZUvoGOBTriggerThing(init)
{
    regionSize = regionSizeOf(init.data);
    fadeType = fadeColourOf(getPropString("fadeType", nullptr));
    if (!pendingDelete)
        GameObjectManager::instance().addToGroup(kGroup, this);
}

GOBTriggerPlayerTeleport::~GOBTriggerPlayerTeleport()
{
    GameObjectManager::instance().removeFromGroup(kGroup, this);
}

void GOBTriggerPlayerTeleport::fire(fw::GameObjectBase*)
{
    if (triggered || movedThisUpdate || !playerInside(*this, regionSize))
        return;
    // A colour has no gradual fade-out: the tiny value is nonzero, so the next update shows nearly
    // full opacity and, with any ordinary frame time, moves the player at once.
    if (fadeType < kNoFade)
        fadeOut = 0.000001f;
    else if (fadeOut == 0.0f)
        fadeOut = kPlainDelay; // started once, at entry: not restarted while he stays inside
}

void GOBTriggerPlayerTeleport::update(f32 dt)
{
    const f32 t = realTime(dt);
    const bool coloured = fadeType < kNoFade;
    // Cleared at each update, so fire is refused only between a move and the following update.
    movedThisUpdate = false;
    if (fadeOut != 0.0f) {
        Combat* player = Combat::findPlayerCombat();
        if (!player)
            return;
        if (coloured)
            showRegionFade(fadeType, 1.0f - fadeOut);
        fadeOut -= t;
        if (fadeOut <= 0.0f) {
            // Both timers are set before the marker is looked up, so a missing marker ends this
            // attempt instead of repeating it at every update.
            fadeOut = 0.0f;
            fadeIn = 0.0f;
            const Marker* destination =
                MarkerManager::instance().findByQualifiedName(getPropString("teleportLoc", nullptr));
            if (!destination)
                return;
            Quat rotation;
            quatFromMatrix(rotation, destination->transform);
            returnToNeutral(*player);
            warpPlayer(*player, destination->getPosition(), rotation);
            movedThisUpdate = true;
            startTriggerScript(getPropString("onTriggered", nullptr));
        }
    }
    fadeIn += t;
    // The colour clears over one second of real time: at fadeIn 0.25 the opacity is 0.75.
    if (fadeIn < 1.0f && coloured)
        showRegionFade(fadeType, 1.0f - fadeIn);
    ZUvoGOBTriggerThing::update(dt);
}
