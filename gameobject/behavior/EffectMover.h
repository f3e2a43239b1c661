// What the effect mover (behaviour 62) moves: the face an effect object or a breakable prop
// answers, so that the behaviour needs neither. Its placement, its keyframed switch and the node
// that defines it.
#pragma once

#include "core/Quat.h"
#include "core/Types.h"
#include "core/Vector.h"

class Node;

class EffectMover {
public:
    virtual ~EffectMover() = default;
};
