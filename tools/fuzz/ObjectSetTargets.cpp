/*
 * Provides the small objects that an object-set stream is written from and rebuilt into.
 * FuzzObjectSet owns them through unique_ptr, so the plain pointers kept in groups stay valid
 * while the vector grows.
 */
#include "tools/fuzz/ObjectSetTargets.h"

#include "core/ByteBuffer.h"
#include "core/ByteReader.h"

bool FuzzCargo::save(ByteBuffer& buffer)
{
    const u32 count = u32(cargo.size());
    const u8 word[4] = {u8(count), u8(count >> 8), u8(count >> 16), u8(count >> 24)};
    buffer.write(word, 4);
    buffer.write(cargo.data(), count);
    return true;
}

bool FuzzCargo::load(ByteReader& reader)
{
    u32 count = 0;
    // The limit is tested before the resize, so a count of 65 or more allocates nothing.
    if (!reader.readU32(count) || count > kCargoLimit)
        return false;
    cargo.resize(count);
    return reader.read(cargo.data(), count) == count;
}

FuzzCargo& FuzzObjectSet::add(u32 typeId, std::vector<u8> cargo)
{
    objects.push_back(std::make_unique<FuzzCargo>(typeId));
    objects.back()->cargo = std::move(cargo);
    return *objects.back();
}

void FuzzObjectSet::objectSetGroups(u32 index, std::vector<u32>& out) const
{
    // The map runs in ascending group number, so equal memberships are listed in the same order on
    // every write.
    for (const auto& [number, members] : groups)
        for (const FuzzCargo* member : members)
            if (member == objects[index].get())
                out.push_back(number);
}

SerializableObject* FuzzObjectSet::createForObjectSet(u32 typeId)
{
    if (typeId < 1 || typeId > 3)
        return nullptr;
    return &add(typeId, {});
}

void FuzzObjectSet::joinGroupFromObjectSet(SerializableObject& object, u32 group)
{
    FuzzCargo& cargo = static_cast<FuzzCargo&>(object);
    if (cargo.typeId != 3)
        groups[group].push_back(&cargo);
}
