// The world-object type table: the create function of every type id that has one, the class
// records of the world-object classes, and their registration at the game's start-up.
#pragma once

namespace worldObjectTypes {

// Every world-object create function and class record; the game's start-up calls it once.
void registerAll();

} // namespace worldObjectTypes
