// Behaviour 17: plays one animation on channel 0 of its object's character, optionally moving the
// character by the animation's anchor marker, until something else takes the channel or, for a
// one-shot animation, until it has played through; a one-shot may hand the channel on to an end
// animation that loops after it.
#pragma once

#include "core/String.h"
#include "core/Types.h"
#include "gameobject/behavior/Behavior.h"
#include "gameobject/behavior/BehaviorFactory.h"

#include <cstddef>
#include <new>

class LuaRef;
class ZUvoCritter;
struct Animation;

class PlayAnim final : public ObjectBehavior {
public:
    static constexpr s32 kBehaviorId = 17;
    // A positional fade-in counts fixed steps; without one the animation blends in over this.
    static constexpr f32 kDefaultFadeIn = 0.25f; // seconds

    // The command holds one script table, or the values in order: the animation name (required),
    // loop, fade-in (fixed steps), rootMotion, ignoreCollisions, startTime, animRate and the end
    // animation name. An object without a character, a missing name or an animation the character
    // lacks ends it.
    PlayAnim(fw::GameObjectBase* owner, BehaviorCommand& command);

    const char* getName() const override { return "PlayAnim"; }
    void update(f32 elapsed) override;
    // "animLoop", "rootMotion", "ignoreCollisions", "startTime", "animRate", "animName",
    // "animFadeInTime" (seconds) and "endAnim".
    void readParams(const LuaRef& table);

    static void* operator new(std::size_t) = delete; // instances come from the pool only
    static void operator delete(PlayAnim* instance, std::destroying_delete_t) { pool.destroy(instance); }
    static PooledBehaviorFactory<PlayAnim> pool;
    int poolSlot = -1;

    bool loop = false;                    // never ends by itself while the animation keeps channel 0
    bool rootMotion = false;              // move the character by the anchor marker's motion
    bool ignoreCollisions = false;        // root motion places the character instead of moving it
    f32 startTime = 0.0f;                 // seconds into the animation
    f32 animRate = 1.0f;                  // playback speed factor
    const Animation* animation = nullptr; // on channel 0 of the character; not owned
    FixedString<64> endAnimation;         // looped after a one-shot; empty: none

private:
    // The positional values; false without an animation name.
    bool readValues(BehaviorCommand& command);
    // The animation of that name on the character, or null after the warning.
    static const Animation* findOn(ZUvoCritter& character, const char* name);
    void start(ZUvoCritter& character);
    void applyRootMotion(ZUvoCritter& character, f32 elapsed) const;

    FixedString<260> animName; // as read; a character's animation path is no longer
    f32 fadeIn = 0.0f;         // seconds; 0 or less starts the animation without blending
};
