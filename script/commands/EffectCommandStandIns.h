// STAND-INS for the world objects the effect animation commands reach beyond their message: the
// breakable prop's own shake and the animated effect's state number, through the game object's
// answers for the Smashable and EffectAnimated kinds. The world-object issue's smashable and
// animated-effect classes replace these views. No object of the game answers those kinds yet, so
// both views answer none today.
#pragma once

#include "core/Types.h"

namespace fw {
class GameObjectBase;
}

namespace effectViewStandIns {

// What a breakable prop answers for GameObjectKind::Smashable.
class SmashableView {
public:
    virtual ~SmashableView() = default;
    // Remaining and total time of the shake and its strength; a time of 0 only sets the values.
    virtual void startShake(f32 remaining, f32 total, f32 strength) = 0;
};

// What an animated effect answers for GameObjectKind::EffectAnimated.
class AnimatedEffectView {
public:
    virtual ~AnimatedEffectView() = default;
    virtual void setState(s32 state) = 0;
};

// Each null for an object that is not of the kind.
SmashableView* smashableView(fw::GameObjectBase* object);
AnimatedEffectView* animatedEffectView(fw::GameObjectBase* object);

} // namespace effectViewStandIns
