// What the scene, the renderer and the game objects read of the running game: the collision
// tree, the cell table, the level graph and its dynamic instances, the camera stack, the update
// list, the help display, the restore point, the screen fader, the level request and the
// puppet-master list. None of it is owned here. The game instance is the running game's context:
// setting it publishes it. Its level pointers (cell table, level graph) are set as a level is
// built and are null outside a level; the camera stack and the lists are the application's from
// start-up to exit. Code below the game instance reads this and never
// the game instance itself; tests publish a context of their own.
#pragma once

#include "core/Allocator.h"
#include "core/String.h"
#include "core/Types.h"
#include "scene/CellIdList.h"

#include <set>
#include <vector>

class AabbTree;
class CameraStack;
class Fader;
class HelpTextDisplay;
class NodeGraph;
class NodeGraphInstance;
class PuppetMasterNode;

namespace fw {
struct LevelRequestHolder;
}

namespace zym {
class Cell;
class Thing;
class World;
} // namespace zym

// A link of the puppet-master ring, linked to itself while in no ring. It leaves its ring when
// destroyed, so a node or a head that outlives the other keeps no dangling link.
struct PuppetMasterLink {
    PuppetMasterLink() = default;
    ~PuppetMasterLink()
    {
        prev->next = next;
        next->prev = prev;
    }
    PuppetMasterLink(const PuppetMasterLink&) = delete;
    PuppetMasterLink& operator=(const PuppetMasterLink&) = delete;

    PuppetMasterLink* next = this;
    PuppetMasterLink* prev = this;
    PuppetMasterNode* node = nullptr; // null for the head; not owned
};

struct SceneContext {
    // 0 .. static count - 1: the static cells; then the dynamic cells; null for the no-cell id, for
    // ids past the last dynamic cell and while there is no cell table.
    zym::Cell* getCellById(u16 cellId) const;
    // The inverse: the no-cell id for null, for a cell of no table and while there is none.
    u16 getCellId(const zym::Cell* cell) const;
    // Brings the context's per-frame caches up to date; run once a frame after the frame's
    // deletions and again as a level's contents are torn down. The context keeps no cache yet.
    void updateCaches() {}

    CameraStack* cameraStack = nullptr; // set and owned by the application
    AabbTree* collisionTree = nullptr;  // the world box tree of every scene object; owned by the application
    zym::World* cellTable = nullptr;    // the level's cells and portals; owned by the renderer
    NodeGraph* levelGraph = nullptr;    // null while no level is loaded
    HelpTextDisplay* helpDisplay = nullptr; // null when the game has none
    FixedString<260> restorePointName;      // the save point the next level start restores at
    Fader* screenFader = nullptr;           // the game's fader; set and owned by the application
    // Where the scene leaves the warp and the level switch for the application's next update; set
    // and owned by the game instance.
    fw::LevelRequestHolder* levelRequest = nullptr;
    // The "puppetMaster" nodes whose walkThisWay is on, newest first (a ring through this head).
    PuppetMasterLink puppetMasters;
    // The level allocator and the effect allocator: where level graphs and effect graphs take
    // their memory.
    Allocator* allocators[2] = {&defaultHeapAllocators[0], &defaultHeapAllocators[1]};
    // The game's current cell: where parked effect instances wait and where effect emitters play
    // when their node lists no cell. kNoCellId: none.
    u16 currentCellId = kNoCellId;
    // The graph instances in creation order, owned through this list (every instance joins it when
    // made and leaves it when deleted), and the scene objects registered for update; null for none.
    std::vector<NodeGraphInstance*>* instanceList = nullptr;
    std::vector<zym::Thing*>* updateList = nullptr;
    // The live animated things, and the scene objects whose delete waits for the next purge; null
    // for none.
    std::set<zym::Thing*>* liveAnimatedThings = nullptr;
    std::vector<zym::Thing*>* deferredDeleteList = nullptr;
};

// The published context; null when there is none.
SceneContext* sceneContext();
void setSceneContext(SceneContext* context);
