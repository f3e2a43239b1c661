/*
 * Runs one animation on a character's channel and watches it to its end. The constructor fills the
 * settings from a script table or from positional values, resolves the name to an animation and
 * starts it; a failure on the way ends the behaviour before the channel is touched. Each update
 * then applies root motion if asked, and compares the channel's current animation with the stored
 * pointer to learn whether it still holds the channel.
 */
#include "gameobject/behavior/PlayAnim.h"

#include "body/AnimChannel.h"
#include "body/CharacterKind.h"
#include "body/Critter.h"
#include "core/Quat.h"
#include "core/Scheduler.h"
#include "gameobject/GameObjectBase.h"
#include "gameobject/behavior/BehaviorCommand.h"
#include "physics/PhysicsFrame.h"
#include "script/LuaRef.h"

#include <string>

namespace {

constexpr int kChannel = 0;
constexpr const char* kAnchorMarker = "m_anchor";
// The frame loop's step before its first pass has set the frame scheduler's.
constexpr f32 kDefaultFixedStep = 1.0f / 60.0f;

// Seconds of one fixed step of the frame loop, which sets it on the frame scheduler every pass.
f32 fixedStepLength()
{
    // Without a scheduler, or with a step of 0 or less, the default step stands in, so a fade
    // counted in steps does not shrink to nothing.
    const Scheduler* frame = Scheduler::instance();
    return frame && frame->secondsPerTick > 0.0f ? frame->secondsPerTick : kDefaultFixedStep;
}

const char* speciesName(const ZUvoCritter& character)
{
    return character.species ? character.species->name : "";
}

// Straight to the point: the body traces its cell along the portals, then the physics frame and
// its proxy follow.
void placeDirectly(ZUvoCritter& character, const Vec3& at, const Quat& orientation)
{
    // The body moves first because the frame below is given currentCell, which this move brings up
    // to date; in the other order the frame would get the old cell.
    character.AnimatedThing::setPositionOrientation(at, orientation);
    if (PhysicsFrame* frame = character.getPhysicsFrame())
        frame->setTransform(at, orientation, character.currentCell);
}

} // namespace

PooledBehaviorFactory<PlayAnim> PlayAnim::pool("PlayAnim", 8);

PlayAnim::PlayAnim(fw::GameObjectBase* owner, BehaviorCommand& command) : ObjectBehavior(command, owner)
{
    ZUvoCritter* character = owner ? owner->getCritter() : nullptr;
    if (!character) {
        finish();
        return;
    }
    LuaRef table;
    if (command.peekTag() == kParamTable && command.readTable(table)) {
        readParams(table);
    } else if (!readValues(command)) {
        finish();
        return;
    }
    animation = findOn(*character, animName.c_str());
    if (!animation) {
        finish();
        return;
    }
    start(*character);
}

void PlayAnim::readParams(const LuaRef& table)
{
    loop = table.getBool("animLoop", false);
    rootMotion = table.getBool("rootMotion", false);
    ignoreCollisions = table.getBool("ignoreCollisions", false);
    startTime = table.getFloat("startTime", 0.0f);
    animRate = table.getFloat("animRate", 1.0f);
    animName.assign(table.getString("animName", ""));
    // Already in seconds, and 0 when missing, so a table without it starts unblended, whereas a
    // positional command without a fade-in blends over kDefaultFadeIn.
    fadeIn = table.getFloat("animFadeInTime", 0.0f);
    endAnimation.assign(table.getString("endAnim", ""));
}

bool PlayAnim::readValues(BehaviorCommand& command)
{
    std::string text;
    if (!command.readString(text))
        return false;
    animName.assign(text.c_str());
    command.readBool(loop);
    f32 steps = 0.0f;
    // Steps become seconds here: 15 steps of 1/60 s give 0.25 s. An explicit 0 stays 0 and starts
    // the animation without blending.
    fadeIn = command.readFloat(steps) ? steps * fixedStepLength() : kDefaultFadeIn;
    command.readBool(rootMotion);
    command.readBool(ignoreCollisions);
    command.readFloat(startTime);
    command.readFloat(animRate);
    if (command.readString(text))
        endAnimation.assign(text.c_str());
    return true;
}

const Animation* PlayAnim::findOn(ZUvoCritter& character, const char* name)
{
    const Animation* found = character.findAnimation(name);
    if (!found) {
        FixedString<512> warning;
        warning.format("PlayAnim couldn't find anim (%s) for character (%s)", name, speciesName(character));
    }
    return found;
}

void PlayAnim::start(ZUvoCritter& character)
{
    const u32 flags = loop ? PLAY_LOOP : PLAY_RESTART;
    if (fadeIn > 0.0f) {
        character.playAnim(animation, flags, kChannel);
        character.setFadeTime(fadeIn); // not below 1/4096 s
    } else {
        character.playAnim(animation, flags | PLAY_IMMEDIATE, kChannel);
    }
    character.setChannelSpeedAll(kChannel, animRate);
    character.setTimeAll(kChannel, startTime);
    character.setAnimScriptByName(animName.c_str(), animation);
}

void PlayAnim::applyRootMotion(ZUvoCritter& character, f32 elapsed) const
{
    f32 moved[3] = {0.0f, 0.0f, 0.0f};
    f32 turned[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    character.getRootMotion(kAnchorMarker, elapsed, moved, turned, animation);
    const Quat orientation = character.getOrientation();
    Vec3 offset;
    // The marker's movement is relative to the character, so it is turned into world space before
    // being added: for a character turned half round about z, (0, 2, 0) becomes (0, -2, 0). The
    // orientation itself is passed on unchanged.
    quatRotateVector(offset, orientation, {moved[0], moved[1], moved[2]});
    const Vec3 target = character.getPosition() + offset;
    PhysicsFrame* frame = character.getPhysicsFrame();
    // Without a frame nothing collides: the move is a placement.
    if (ignoreCollisions || !frame)
        placeDirectly(character, target, orientation);
    else
        frame->moveTo(target, orientation);
}

void PlayAnim::update(f32 elapsed)
{
    fw::GameObjectBase* owner = object.target();
    ZUvoCritter* character = owner ? owner->getCritter() : nullptr;
    if (!character) {
        finish();
        return;
    }
    // Done ahead of the end checks, so the update that ends the behaviour still moves the
    // character by its share.
    if (rootMotion)
        applyRootMotion(*character, elapsed);
    // Must precede the isAnimDone test, which looks at the channel and would otherwise report on
    // whatever animation has replaced this one.
    if (character->currentAnim[kChannel] != animation) {
        finish();
        return;
    }
    if (loop || !character->isAnimDone(kChannel))
        return;
    // Looked up only now, so a wrong name shows up at the end of the one-shot, not at its start;
    // the channel is then left as it is. Either way the behaviour ends, and an end animation loops
    // on without it.
    if (!endAnimation.empty()) {
        const Animation* next = findOn(*character, endAnimation.c_str());
        if (next)
            character->playAnim(next, PLAY_LOOP, kChannel);
    }
    finish();
}
