// The behaviour pools of the game: one factory per pooled behaviour class, made before the entry
// point runs and filled when a level starts, and the creation chain of the root game-object class,
// which makes the common behaviours from those pools and every other id from the registry of
// create functions.
#pragma once

class BehaviorBase;
class BehaviorCommand;
namespace fw {
class GameObjectBase;
}

// What the root game-object class makes for the command: ids 10 to 17 from their pools, built
// with (object, command); 18 refused, as the classes that support it make it themselves; any
// other id through BehaviorFactory::registry, which holds the character behaviours 24 to 28 from
// before the entry point runs. An id none of them makes formats its warning and drops it. True only together
// with a behaviour, which out then holds; out is left alone otherwise.
bool createRootBehavior(fw::GameObjectBase& object, BehaviorCommand& command, BehaviorBase*& out);
