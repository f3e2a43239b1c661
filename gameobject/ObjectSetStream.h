// The object-set stream "goml": the live objects of a set with their group memberships and what
// each saveable object writes, and the rebuilding of such a set from a stream. The game-object
// manager is its set (ObjectSetHost) and calls these from its save and load.
//
// Layout, every integer a 32-bit little-endian word:
//   "goml", version, records ..., 0xFFFFFFFF
//   record: type id (never 0xFFFFFFFF), size (bytes after this word to the record's end),
//           group numbers ascending and each once, 0xFFFFFFFF, the object's own data.
#pragma once

#include "core/Types.h"

#include <vector>

class ByteBuffer;
struct ByteReader;
class SerializableObject;

constexpr u32 kObjectSetEnd = 0xFFFFFFFFu; // ends the record list and each group list

// The set the stream walks when saving and fills when loading.
class ObjectSetHost {
public:
    virtual ~ObjectSetHost() = default;

    // Saving: the objects in creation order.
    virtual u32 objectSetCount() const = 0;
    virtual SerializableObject& objectSetObject(u32 index) const = 0;
    virtual u32 objectSetTypeId(u32 index) const = 0;
    // Appends the number of every group whose list holds the object, in any order, repeats allowed.
    virtual void objectSetGroups(u32 index, std::vector<u32>& groups) const = 0;

    // Loading: creates an object of the type from a creation record that names only the type (no
    // second id, unit scale, no cell, node, template or name); null when the type has no factory.
    virtual SerializableObject* createForObjectSet(u32 typeId) = 0;
    // Puts a created object in a group, creating the group when missing; an object pending
    // deletion joins none.
    virtual void joinGroupFromObjectSet(SerializableObject& object, u32 group) = 0;
};

// Writes the set; false when an object's save answered false (the walk goes on) or when the buffer
// could not hold everything.
bool writeObjectSet(const ObjectSetHost& set, u32 version, ByteBuffer& buffer);

// Adds the stream's objects to the set. False on a wrong magic or version (before anything is
// created), on a type without a factory, on a record whose consumed length differs from its size,
// on data that ends early, and after an object's load answered false. Objects created before a
// failure stay in the set.
bool readObjectSet(ObjectSetHost& set, u32 version, ByteReader& reader);
