// The regions that move the player: GOBTriggerPlayerRetry (type 26, "region_player_retry")
// catches a player who has fallen or strayed, fades to black, puts him back at the retry
// location with full health and clears from "fadeColor"; GOBTriggerPlayerTeleport (type 27,
// "region_player_teleport") moves him to "teleportLoc", under a "fadeType" colour or after a
// second. Both are volume triggers whose fire starts the move; their fades run in real time.
#pragma once

#include "core/Quat.h"
#include "core/Types.h"
#include "core/Vector.h"
#include "world/triggers/ZUvoGOBTriggerThing.h"

class Combat;

// The fade colours by number: 0 black, 1 white, 2 blue, 3 green; kNoFade shows none.
constexpr s32 kNoFade = 4;
// "white", "black", "blue" or "green", without case; anything else (or null) kNoFade.
s32 fadeColourOf(const char* name);
// Writes the colour at that opacity (0 clear .. 1 covered) to the scene context's screen fader.
void showRegionFade(s32 colour, f32 opacity);

// The region box: centred on the position, turned by the rotation, half extents size.
bool insideRegionBox(const Vec3& point, const Vec3& position, const Quat& rotation, const Vec3& size);

class GOBTriggerPlayerRetry : public ZUvoGOBTriggerThing {
public:
    static constexpr s32 kTypeId = 26;
    static constexpr s32 kGroup = 19;
    static constexpr f32 kMinFadeTime = 0.00001f;
    static constexpr f32 kRefireDelay = 0.5f; // seconds after a retry before it fires again

    static fw::GameObjectBase* create(const fw::GameObjectInitData* record);
    // The fade, the retry location ("teleportLoc", resolved now while the marker registry is
    // active) and the region's size; joins group 19.
    explicit GOBTriggerPlayerRetry(const ZUvoGameObjectInit& init);
    ~GOBTriggerPlayerRetry() override;

    const char* getTypeName() const override { return "GOBTriggerPlayerRetry"; }
    // The retry region of the object; null for any other object.
    static GOBTriggerPlayerRetry* of(fw::GameObjectBase* object);

    // Starts the fade out when none runs, half a second has passed since the last retry and the
    // player stands in the region box.
    void fire(fw::GameObjectBase* other) override;
    // The fade out and the move, the fade in, then the volume trigger's update.
    void update(f32 dt) override;

    // "cRegion_Teleport_NewLoc": the retry location from now on.
    void setNewLocation(const Vec3& position, const Quat& orientation);
    // The death clean-up: no retry pending.
    void clearPendingMove() { fadeOut = 0.0f; }

    bool hasRetryLocation = false;
    s32 fadeColor = kNoFade;
    Vec3 retryPosition = {0.0f, 0.0f, 0.0f};
    Quat retryRotation = kQuatIdentity;
    Vec3 regionSize = {1.0f, 1.0f, 1.0f};
    f32 fadeTime = 1.0f;   // seconds
    f32 fadeOut = 0.0f;    // seconds left before the move; 0: no retry running
    f32 fadeIn = 10000.0f; // seconds since the last retry

private:
    void putPlayerBack(Combat& player);
};

class GOBTriggerPlayerTeleport : public ZUvoGOBTriggerThing {
public:
    static constexpr s32 kTypeId = 27;
    static constexpr s32 kGroup = 20;
    static constexpr f32 kPlainDelay = 1.0f; // seconds before a move without a fade colour

    static fw::GameObjectBase* create(const fw::GameObjectInitData* record);
    explicit GOBTriggerPlayerTeleport(const ZUvoGameObjectInit& init); // joins group 20
    ~GOBTriggerPlayerTeleport() override;

    const char* getTypeName() const override { return "GOBTriggerPlayerTeleport"; }
    static GOBTriggerPlayerTeleport* of(fw::GameObjectBase* object);

    // With the player in the region box: under a fade colour the move comes in the next update;
    // without one a one-second countdown starts, unless one is running already. Nothing in the
    // update that moved him: the warp reaches him only in his own next update.
    void fire(fw::GameObjectBase* other) override;
    void update(f32 dt) override;

    // The death clean-up: no move pending.
    void clearPendingMove() { fadeOut = 0.0f; }

    s32 fadeType = kNoFade;
    Vec3 regionSize = {1.0f, 1.0f, 1.0f};
    f32 fadeOut = 0.0f;    // seconds left before the move; 0: none pending
    f32 fadeIn = 10000.0f; // seconds since the last move
    bool movedThisUpdate = false;
};

// The death clean-up of the objects in groups 19 and 20: a region's pending move is dropped.
// Nothing for any other object.
void clearPendingPlayerMove(fw::GameObjectBase* object);
