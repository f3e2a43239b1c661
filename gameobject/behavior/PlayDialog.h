// Behaviour 16: plays one spoken line on the dialogue bus and opens and closes the character's jaw
// with the line's loudness, read from the lip data of its 'wave' resource.
#pragma once

#include "core/Types.h"
#include "core/Vector.h"
#include "gameobject/behavior/Behavior.h"
#include "gameobject/behavior/BehaviorFactory.h"

#include <cstddef>
#include <new>
#include <string>

class SoundVoice;
class ZUvoCritter;
struct BonePose;
struct SoundDefinition;

// The jaw's opening over a line's lip data, apart from the bone it turns.
struct JawMotion {
    static constexpr f32 kOpenDegrees = 40.0f; // the opening at a value of 1
    static constexpr f32 kSnap = 0.001f;       // closer than this, the value takes the target

    // Advances by dt and moves the value half way to the loudness there (value / peak x factor).
    // False, leaving the value as it is, without lip data or once elapsed is past their duration.
    bool advance(const SoundDefinition& sound, f32 dt, f32 muteFactor);

    f32 elapsed = 0.0f; // seconds since the line started
    f32 value = 0.0f;   // 0 closed; 1 opened by kOpenDegrees
};

class PlayDialog final : public ObjectBehavior {
public:
    static constexpr s32 kBehaviorId = 16;
    static constexpr const char* kDefaultJawBone = "head_jaw";

    // Positional values: the sound's name (required), a script function called once with it, the
    // jaw flag (default false) and the jaw bone's name. Ends at once when no voice plays.
    PlayDialog(fw::GameObjectBase* owner, BehaviorCommand& command);
    // Gives the jaw back to the animation, its rotation reset, and stops and releases the voice.
    ~PlayDialog() override;

    const char* getName() const override { return "PlayDialog"; }
    void update(f32 elapsed) override;

    static void* operator new(std::size_t) = delete; // instances come from the pool only
    static void operator delete(PlayDialog* instance, std::destroying_delete_t) { pool.destroy(instance); }
    static PooledBehaviorFactory<PlayDialog> pool;
    int poolSlot = -1;

    const SoundDefinition* sound = nullptr; // the line's 'wave' resource; not owned
    // The playing voice's handle (SoundVoices::handleOf): owned, stopped and released on
    // destruction. A handle, not a pointer, so that a sound system shut down first is noticed.
    void* voice = nullptr;
    std::string jawBoneName; // empty: kDefaultJawBone
    JawMotion jaw;
    s32 jawAxis = 0;                  // the row of the jaw bone's local matrix it turns about
    ZUvoCritter* character = nullptr; // the owner's, when the jaw moves; not owned
    s32 jawBone = -1;                 // the bone's index in the primary body instance; -1: none
    bool animateJaw = false;
    bool reverseAxis = false;
    Vec3 turnAxis{}; // the axis row as the first turn found it, negated when reversed
    bool turnAxisKnown = false;

private:
    void startVoice(const char* soundName);
    void findJaw();
    // The jaw bone's pose while the owner still has the character it had: null otherwise.
    BonePose* heldJaw() const;
    void turnJaw(BonePose& pose);
};
