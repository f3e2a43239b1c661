// Nodes through which a graph acts on the running game: "playerLocation" warps the player to
// itself behind a fade out and in; "levelSwitch" asks for a level change, optionally after a fade;
// "worldLocator" publishes its world position; "puppetMaster" offers its position to the game
// while walkThisWay is on; "rumble" drives a controller rumble and camera shake source; and
// "elemOptions" sets the level's glow and depth-of-field settings. The warp and the level switch
// go into the scene context's level request, which the application takes on its next update.
// Fade countdowns count passes of the graph, one per tick of its scheduler.
#pragma once

#include "input/RumbleSource.h"
#include "scene/LevelRequest.h"
#include "scene/Node.h"
#include "scene/SceneContext.h"

// A fade: seconds (<= 0: none) and colour.
struct NodeFadeRecord {
    f32 seconds;
    f32 colour[4];
};
static_assert(sizeof(NodeFadeRecord) == 0x14);

struct PlayerLocationDefinition {
    LocatorDefinition locator;
    NodeFadeRecord fadeOut;
    NodeFadeRecord fadeIn; // a negative time fades in at once
};
static_assert(sizeof(PlayerLocationDefinition) == 0x50);

struct LevelSwitchDefinition {
    NodeDefinition node;
    RelPtr<const char> cutScenePath; // none or empty: an empty text
    RelPtr<const char> levelPath;
    RelPtr<const char> startSpotName;
    NodeFadeRecord fadeOut;
};
static_assert(sizeof(LevelSwitchDefinition) == 0x3c);

// The record check of the resource check: null when the record is sound.
const char* checkLevelSwitchDefinition(const NodeDefinition& definition, const NodeResourceBounds& bounds);

// The one warp target and the one level-switch request the nodes hand to the level request.
fw::PlayerPlacement& levelWarpTarget();
fw::LevelChangeRequest& levelSwitchRequest();

class PlayerLocationNode : public Locator {
public:
    enum : u32 { TELEPORT = 4, TELEPORTED, CLEAR_TELEPORTED };

    void evaluate(u32 dirtyMask) override;
    PlayerLocationNode* asPlayerLocation() override { return this; }
    // Hands the node's world position, its parent's rotation and its first cell to the level
    // request's warp slot, raises teleported and fades in.
    virtual void warp();

    const PlayerLocationDefinition& playerLocationDefinition() const
    {
        return *reinterpret_cast<const PlayerLocationDefinition*>(definition);
    }

    u32 countdown = 0; // passes left of a running fade out; 0: idle
};

class LevelSwitchNode : public Node {
public:
    enum : u32 { ACTIVATE };

    void evaluate(u32 dirtyMask) override;
    // Fills the level-switch request from the definition's texts and hands it to the level request.
    void switchLevel();

    const LevelSwitchDefinition& levelSwitchDefinition() const
    {
        return *reinterpret_cast<const LevelSwitchDefinition*>(definition);
    }

    u32 countdown = 0;
};

class WorldLocatorNode : public Locator {
public:
    enum : u32 { WORLD_POS_X = 4, WORLD_POS_Y, WORLD_POS_Z };

    void evaluate(u32 dirtyMask) override;
};

class PuppetMasterNode : public Locator {
public:
    enum : u32 { WALK_THIS_WAY = 4 };

    PuppetMasterNode() { link.node = this; } // the link leaves its ring with the node
    void evaluate(u32 dirtyMask) override;

    bool isListed() const { return link.next != &link; }

    PuppetMasterLink link;
    Vec3 worldPosition = {0.0f, 0.0f, 0.0f};
};

class RumbleNode : public Locator {
public:
    enum : u32 {
        RUMBLE_SCALE = 4,
        BIG_RUMBLE,
        LITTLE_RUMBLE,
        SHAKE_VERTICAL,
        SHAKE_HORIZONTAL,
        DISTANCE_ATTENUATION,
        INNER_DISTANCE,
        OUTER_DISTANCE
    };

    void evaluate(u32 dirtyMask) override;

    RumbleSource source; // leaves the game's rumble sources with the node
};

class ElemOptionsNode : public Locator {
public:
    enum : u32 { GLOW_MODE = 4, GLOW_AMOUNT, GLOW_IRIS, DOF_MODE, DOF_AMOUNT, DOF_FOCAL_DIST };

    bool init(NodeBuildContext& context) override; // then evaluates once
    void evaluate(u32 dirtyMask) override;         // into levelGlowSettings
    Node* asElemOptions() override { return this; }
};
