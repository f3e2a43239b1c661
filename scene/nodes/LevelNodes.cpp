#include "scene/nodes/LevelNodes.h"

#include "core/Quat.h"
#include "scene/Fader.h"
#include "scene/NodeGraph.h"
#include "scene/RingLink.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr u32 kBitsOfPosition = 0xEu | kDirtyParentMatrix; // localPosition X, Y, Z or the parent moved

fw::PlayerPlacement g_warpTarget = {{0.0f, 0.0f, 0.0f}, kQuatIdentity, kNoCellId};
fw::LevelChangeRequest g_levelSwitch = {};

Fader* gameFader()
{
    const SceneContext* scene = sceneContext();
    return scene ? scene->screenFader : nullptr;
}

fw::LevelRequestHolder* levelRequest()
{
    const SceneContext* scene = sceneContext();
    return scene ? scene->levelRequest : nullptr;
}

// The fades pass these flags: a fade out lowers the sound with the picture, a fade in brings the
// picture back only. Both show their colour, so that the definition's colour is what the player sees.
void fadeOut(const NodeFadeRecord& fade)
{
    if (Fader* fader = gameFader())
        fader->fadeOut(fade.seconds, fade.colour, true, true);
}

void fadeIn(const NodeFadeRecord& fade)
{
    if (Fader* fader = gameFader())
        fader->fadeIn(std::max(0.0f, fade.seconds), fade.colour, false, true);
}

// Passes of the graph a fade of that many seconds lasts: at least one, and a time from the file too
// long to count (or not a number) stops at the largest count.
u32 passesOf(const Node& node, f32 seconds)
{
    const f32 rate = node.graph && node.graph->scheduler ? node.graph->scheduler->tickRate : 0.0f;
    const double passes = std::ceil(double(rate) * double(seconds));
    if (!(passes < double(0xFFFFFFFFu)))
        return 0xFFFFFFFFu;
    return std::max(1u, u32(std::max(0.0, passes)));
}

// What "playerLocation" and "levelSwitch" share: the switch's rise starts the action, at once
// without a fade time, else behind a fade out that keeps the node running each pass until its
// countdown ends; a rise during the countdown is ignored. True when the action is due now.
bool actionDue(Node& node, u32& countdown, u32 dirtyMask, u32 switchIndex, const NodeFadeRecord& fade)
{
    if (countdown == 0) {
        if (!(dirtyMask & dirtyBitOf(switchIndex)) || node.values[switchIndex] == 0.0f)
            return false;
        if (!(fade.seconds > 0.0f))
            return true;
        fadeOut(fade);
        countdown = passesOf(node, fade.seconds);
    } else if (--countdown == 0) {
        return true;
    }
    node.rearm();
    return false;
}

// A definition text into a 260-character array: cut to 259 characters, terminated; none is empty.
void copyText(char (&out)[fw::kLevelChangePathCapacity], const RelPtr<const char>& field)
{
    const char* text = field.get();
    std::strncpy(out, text ? text : "", sizeof out - 1);
    out[sizeof out - 1] = '\0';
}

// A mode truncated to a whole number the renderer can take as an s32; not a number: 0.
f32 wholeMode(f32 value)
{
    if (!(value == value))
        return 0.0f;
    return std::trunc(std::clamp(value, -2147483520.0f, 2147483520.0f));
}

} // namespace

const char* checkLevelSwitchDefinition(const NodeDefinition& definition, const NodeResourceBounds& bounds)
{
    const auto& record = reinterpret_cast<const LevelSwitchDefinition&>(definition);
    for (const RelPtr<const char>* text : {&record.cutScenePath, &record.levelPath, &record.startSpotName})
        if (!bounds.holdsTextOrNone(text->get()))
            return "a level-switch text lies outside the graph or is not terminated";
    return nullptr;
}

fw::PlayerPlacement& levelWarpTarget()
{
    return g_warpTarget;
}

fw::LevelChangeRequest& levelSwitchRequest()
{
    return g_levelSwitch;
}

void PlayerLocationNode::evaluate(u32 dirtyMask)
{
    if (actionDue(*this, countdown, dirtyMask, TELEPORT, playerLocationDefinition().fadeOut))
        warp();
    if (values[CLEAR_TELEPORTED] != 0.0f && values[TELEPORTED] != 0.0f) {
        values[TELEPORTED] = 0.0f;
        markDirty(dirtyBitOf(TELEPORTED));
    }
}

void PlayerLocationNode::warp()
{
    fw::PlayerPlacement& target = levelWarpTarget();
    getWorldPosition(target.position);
    quatFromMatrix(target.orientation, getParentMatrix()); // rows as they are: the identity without a parent
    target.cellId = cellId();
    if (fw::LevelRequestHolder* request = levelRequest())
        request->playerPlacement = &target;
    if (values[TELEPORTED] != 1.0f) {
        values[TELEPORTED] = 1.0f;
        markDirty(dirtyBitOf(TELEPORTED));
    }
    fadeIn(playerLocationDefinition().fadeIn);
    countdown = 0;
}

void LevelSwitchNode::evaluate(u32 dirtyMask)
{
    if (actionDue(*this, countdown, dirtyMask, ACTIVATE, levelSwitchDefinition().fadeOut))
        switchLevel();
}

void LevelSwitchNode::switchLevel()
{
    const LevelSwitchDefinition& record = levelSwitchDefinition();
    fw::LevelChangeRequest& change = levelSwitchRequest();
    copyText(change.cutScenePath, record.cutScenePath);
    copyText(change.levelPath, record.levelPath);
    copyText(change.startSpotName, record.startSpotName);
    if (fw::LevelRequestHolder* request = levelRequest())
        request->levelChange = &change;
    countdown = 0;
}

void WorldLocatorNode::evaluate(u32 dirtyMask)
{
    if (!(dirtyMask & kBitsOfPosition))
        return;
    Vec3 position;
    getWorldPosition(position);
    values[WORLD_POS_X] = position.x;
    values[WORLD_POS_Y] = position.y;
    values[WORLD_POS_Z] = position.z;
}

void PuppetMasterNode::evaluate(u32 dirtyMask)
{
    if (dirtyMask & kBitsOfPosition)
        getWorldPosition(worldPosition);
    if (!(dirtyMask & dirtyBitOf(WALK_THIS_WAY)))
        return;
    ringUnlink(&link);
    SceneContext* scene = sceneContext();
    if (values[WALK_THIS_WAY] != 0.0f && scene)
        ringInsertAfter(&scene->puppetMasters, &link);
}

void RumbleNode::evaluate(u32)
{
    const f32 scale = values[RUMBLE_SCALE];
    source.setFirstPair(scale * values[BIG_RUMBLE], scale * values[LITTLE_RUMBLE]);
    source.setSecondPair(scale * values[SHAKE_VERTICAL], scale * values[SHAKE_HORIZONTAL]);
    if (values[DISTANCE_ATTENUATION] == 0.0f) {
        source.makeGlobal();
        return;
    }
    Vec3 position;
    getWorldPosition(position);
    source.setPlacement(position, values[INNER_DISTANCE], values[OUTER_DISTANCE]);
}

bool ElemOptionsNode::init(NodeBuildContext& context)
{
    DagNode::init(context);
    evaluate(kDirtyAll);
    return true;
}

void ElemOptionsNode::evaluate(u32)
{
    levelGlowSettings.glowMode = wholeMode(values[GLOW_MODE]);
    levelGlowSettings.glowAmount = values[GLOW_AMOUNT];
    levelGlowSettings.glowIris = values[GLOW_IRIS];
    levelGlowSettings.dofMode = wholeMode(values[DOF_MODE]);
    levelGlowSettings.dofAmount = values[DOF_AMOUNT];
    levelGlowSettings.dofFocalDist = values[DOF_FOCAL_DIST];
}
