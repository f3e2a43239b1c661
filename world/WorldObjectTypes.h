// The world-object type table: the create function of every type id that has one, the class
// records of the world-object classes, and their registration at the game's start-up. The game is
// linked from a static library, which drops registrars nothing names, so the start-up registers
// everything here explicitly rather than through static objects.
#pragma once

namespace worldObjectTypes {

// The types creatable from the game's start, and the class records of the world-object classes.
// The start-up calls it once, before anything asks a kind-of question (the first such question
// links the class records, and a record built after it stays unlinked).
void registerAll();

// The thirteen types that only become creatable during the script start-up, in its order: the
// start-up calls it after its subsystems are set up and before it runs "lua/init".
void registerStartUpTypes();

} // namespace worldObjectTypes
