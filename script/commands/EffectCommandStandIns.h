// STAND-IN for the world object the effect animation commands reach beyond their message: the
// breakable prop's own shake, through the game object's answer for the Smashable kind. The
// world-object issue's smashable class replaces this view. No object of the game answers that
// kind yet, so the view answers none today.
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

// Null for an object that is not of the kind.
SmashableView* smashableView(fw::GameObjectBase* object);

} // namespace effectViewStandIns
