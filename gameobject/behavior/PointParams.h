// The parameters the point walkers share: the point they head for, read from a command's next
// value (a vector, the name of a locator of the running level, or a script node value), and the
// speed that may follow it, or both from a script table.
#pragma once

#include "core/Types.h"
#include "core/Vector.h"

class BehaviorCommand;
class LuaRef;

enum class PointRead {
    kNone,     // no value of a point's kind under the cursor
    kRead,     // out holds the point
    kNotFound, // a name or node that gives no place; the value was taken, out is untouched
};

// A locator name that finds no locator formats "Locator Node %s not found" and drops it, as the
// game's warnings are.
PointRead readPoint(BehaviorCommand& command, Vec3& out);
// The optional number after the point: a negative one becomes 0, none gives 1.
f32 readPositionalSpeed(BehaviorCommand& command);
// "targetVector" (a table; the origin without one) and "speed" (1 without one, kept as given).
void readPointTable(const LuaRef& table, Vec3& target, f32& speed);
// A walker's whole command: a script table as its first value, else the point and the speed. False
// when the point names no place.
bool readPointCommand(BehaviorCommand& command, Vec3& target, f32& speed);
