// The game instance: the one object that holds the running level's physics world, game scheduler,
// collision tree, cells, level node graph and dynamic node-graph instances. Dynamic instances run
// on definitions inside loaded resource data, so the World watches every release of resource
// memory and holds a release back until the instances on that memory have ended.
#pragma once

#include "core/Allocator.h"
#include "core/IntrusiveList.h"
#include "core/Quat.h"
#include "core/ReleaseHandle.h"
#include "core/String.h"
#include "core/Types.h"
#include "physics/PhysicsWorld.h"
#include "render/Frame.h"
#include "scene/CellLookup.h"
#include "scene/LevelRequest.h"
#include "scene/SceneContext.h"
#include "scene/Thing.h"
#include "scene/World.h"

#include <cstddef>
#include <set>
#include <vector>

class AabbTree;
class CameraObject;
class CameraStack;
class EnvironmentVolumeTree;
class Locator;
class Node;
class NodeGraph;
class NodeGraphInstance;
class Renderer;
class ScreenFader;
class Scheduler;
class TextBoxManager;
struct Vec3;

namespace zym {
class Thing;
}

namespace fw {

// A ring link, linked to itself while in no ring.
struct WorldLink {
    WorldLink* next = this;
    WorldLink* prev = this;
};

using zym::kNoCell;

// The game instance is the scene's context: the camera stack, collision tree, cell table, level
// graph, help display, restore point, screen fader, level request and puppet-master list are the
// fields of that base, and its instance and update lists point at the World's own lists.
class World final : public ReleaseObserver, public SceneContext {
public:
    // Creates the level request holder and the physics world and joins the global release
    // observers. The application makes one World at start-up and keeps it until exit.
    World();
    // Frees what the World made itself and the help text box; the application destroys the fields
    // it owns first (camera stack, cell table, screen fader, scheduler, collision tree, its words).
    ~World() override;
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The World lives on the process heap, zero-filled; exhaustion is fatal.
    static void* operator new(std::size_t size);
    static void operator delete(void* block);

    // A release may begin, and finish, only when no dynamic instance runs on the area.
    bool mayBeginRelease(ReleaseHandle& handle) override;
    bool mayFinishRelease(ReleaseHandle& handle) override;
    // Marks the area's instances dead and deletes them at once.
    void onReleased(ReleaseHandle& handle) override;

    // Deletes the dead dynamic instances (the live ones keep their order) and then the deferred
    // deletes queued so far; a delete queued by one of those destructors waits for the next purge.
    void purgeDeadObjects();
    // Asks every dynamic instance whose definition lies in the area to end (force: marks it dead at
    // once). True when there was none; instances stay listed until a purge deletes them.
    bool endInstancesInArea(const ReleaseHandle& handle, bool force);

    // Puts the player at the player location of that name in the level graph; false, moving
    // nothing, for an empty name, no level graph, or no such player location.
    bool teleportPlayerTo(const char* name);

    // The node of that name, or its locator view, in the level graph or a dynamic instance.
    Node* findNode(const char* name) const;
    Locator* findLocator(const char* name) const;

    void setLevelName(const char* name); // at most 79 characters are kept
    // The closest hit the mask admits, passing over the ignored objects' bodies (ignore may be null).
    bool castRay(const Vec3& from, const Vec3& to, u32 mask, const std::vector<const GameObject*>* ignore,
                 RayHit* hit) const;

    FixedString<80> levelName;
    PhysicsWorld* physicsWorld = nullptr; // owned, for the World's whole life; also the current one
    Scheduler* scheduler = nullptr;       // the game scheduler; set and owned by the application
    Renderer* renderer = nullptr;         // the frame renderer; set and owned by the application
    // The camera's frustum planes in world space as the render hook last set the camera: copied
    // there each frame a level is drawn with a camera present.
    gfx::PlaneSet frustumPlanes{};
    // The player's animated body (a Critter), as the player code stores it; null once it is deleted.
    WeakObjectRef<zym::Thing> playerWords[2];
    WorldLink link;
    // The text boxes, also published as the scene's help display; made by the game's start-up.
    TextBoxManager* helpTextBox = nullptr; // owned
    // The environment volumes of the level, in a box tree; set and owned by the application.
    EnvironmentVolumeTree* environmentVolumes = nullptr;
    // The overlay object's draw operation, drawn over the scene before the HUD; null: none.
    void (*overlay)() = nullptr;
    std::vector<zym::Thing*> deferredDeletes;
    // The level's "cell_spawn_indicator" volumes, collected when the level starts.
    zym::CellSpawnVolumes cellSpawnVolumes;
    std::vector<NodeGraphInstance*> dynamicInstances; // in creation order; owned
    std::vector<zym::Thing*> sceneThings;             // registered for update; not owned
    std::set<zym::Thing*> animatedThings;             // the live animated things; not owned
};

// The process-wide game instance; null before start-up and after exit. Setting it publishes it as
// the scene context too (null: none).
World* gameInstance();
void setGameInstance(World* world);

// The frame loop's timing pair (g_frameTiming), written from outside the loop: both values, and
// the in-update flag raised; the next pass of the loop writes them again.
void setFrameTiming(f32 secondsPerTick, f32 tickRate);
void clearFrameTimingFlag();

// The game instance's screen fader; null without a game instance or before its fader is made.
Fader* gameScreenFader();
// The top of the game instance's camera stack: the current camera; null without a game instance,
// a stack or a camera on it.
CameraObject* topCamera();
// The game instance's physics world; null without a game instance.
PhysicsWorld* gamePhysicsWorld();

// A screen fader on the scheduler, zero-filled from the process heap (exhaustion is fatal); owned
// by the caller, who deletes it. The application makes the game instance's own fader itself.
ScreenFader* createScreenFader(Scheduler* scheduler);

} // namespace fw
