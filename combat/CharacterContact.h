// What a fighting character's body is told of one contact: where it touched, along which normal,
// and what the other body carries, a list of typed entries. Type 0 names a game object by its id
// (the object whose own contact hit applies); type 9 an attacker whose body strikes by touching.
#pragma once

#include "core/Types.h"
#include "core/Vector.h"

class AttackerObject;

constexpr s32 kContactEntryObject = 0;
constexpr s32 kContactEntryAttacker = 9;

struct CharacterContactEntry {
    s32 type = kContactEntryObject;
    s32 objectId = -1;                  // type 0
    AttackerObject* attacker = nullptr; // type 9; not owned
};

struct CharacterContact {
    Vec3 position = {0.0f, 0.0f, 0.0f};
    Vec3 normal = {0.0f, 0.0f, 0.0f};               // not necessarily unit; may be zero
    const CharacterContactEntry* entries = nullptr; // not owned
    s32 entryCount = 0;
};
