// The object set of the "goml" fuzz target and its seeds: objects of types 1 to 3 whose saved
// state is a byte count (at most kCargoLimit) and that many bytes; type 3 objects are pending
// deletion as soon as they exist, so they join no group.
#pragma once

#include "core/Types.h"
#include "gameobject/ObjectSetStream.h"
#include "gameobject/SerializableObject.h"

#include <map>
#include <memory>
#include <vector>

class FuzzCargo : public SerializableObject {
public:
    static constexpr u32 kCargoLimit = 64;

    explicit FuzzCargo(u32 typeId) : typeId(typeId) {}
    bool save(ByteBuffer& buffer) override;
    bool load(ByteReader& reader) override;
    bool isSaveable() const override { return true; }

    u32 typeId;
    std::vector<u8> cargo;
};

class FuzzObjectSet : public ObjectSetHost {
public:
    FuzzCargo& add(u32 typeId, std::vector<u8> cargo);

    u32 objectSetCount() const override { return u32(objects.size()); }
    SerializableObject& objectSetObject(u32 index) const override { return *objects[index]; }
    u32 objectSetTypeId(u32 index) const override { return objects[index]->typeId; }
    void objectSetGroups(u32 index, std::vector<u32>& groups) const override;
    SerializableObject* createForObjectSet(u32 typeId) override;
    void joinGroupFromObjectSet(SerializableObject& object, u32 group) override;

    std::vector<std::unique_ptr<FuzzCargo>> objects;
    std::map<u32, std::vector<const FuzzCargo*>> groups;
};
