/*
 * Saves a set as self-delimiting records and rebuilds one by creating each object, joining its
 * groups and letting it load its own data. Writing leaves a gap for each record's size and fills
 * it in once the object has saved. Reading tells two failures apart: a failed load that still
 * consumed its whole record lets the walk go on, while a broken record ends it.
 */
#include "gameobject/ObjectSetStream.h"

#include "core/ByteBuffer.h"
#include "core/ByteReader.h"
#include "gameobject/SerializableObject.h"

#include <algorithm>
#include <cstring>

namespace {

const char kMagic[4] = {'g', 'o', 'm', 'l'};

void writeU32(ByteBuffer& buffer, u32 value)
{
    const u8 bytes[4] = {u8(value), u8(value >> 8), u8(value >> 16), u8(value >> 24)};
    buffer.write(bytes, 4);
}

// Overwrites a word written earlier; false when the buffer lost it to an overflow.
bool patchU32(ByteBuffer& buffer, u32 offset, u32 value)
{
    // The room is tested by subtraction because offset + 4 could wrap around.
    if (buffer.overflow || offset > buffer.size() || buffer.size() - offset < 4)
        return false;
    const u8 bytes[4] = {u8(value), u8(value >> 8), u8(value >> 16), u8(value >> 24)};
    std::memcpy(buffer.begin + offset, bytes, 4);
    return true;
}

bool writeRecord(const ObjectSetHost& set, u32 index, ByteBuffer& buffer, std::vector<u32>& groups)
{
    writeU32(buffer, set.objectSetTypeId(index));
    const u32 sizeAt = buffer.size();
    writeU32(buffer, 0);
    // One vector serves all the records and the host appends to it, so the previous object's
    // groups must go first.
    groups.clear();
    set.objectSetGroups(index, groups);
    // Sorting comes first because unique drops only neighbouring repeats: 7, 3, 7 becomes 3, 7.
    std::sort(groups.begin(), groups.end());
    groups.erase(std::unique(groups.begin(), groups.end()), groups.end());
    for (u32 group : groups)
        writeU32(buffer, group);
    writeU32(buffer, kObjectSetEnd);
    const bool saved = set.objectSetObject(index).save(buffer);
    // The size leaves out its own word: two groups, the end marker and 10 bytes of data give 4 + 4
    // + 4 + 10 = 22.
    const bool patched = patchU32(buffer, sizeAt, buffer.size() - sizeAt - 4);
    return saved && patched;
}

enum class RecordRead { Ok, LoadFailed, Broken };

RecordRead readRecord(ObjectSetHost& set, u32 typeId, ByteReader& reader)
{
    SerializableObject* object = set.createForObjectSet(typeId);
    if (!object)
        return RecordRead::Broken;
    u32 size = 0;
    if (!reader.readU32(size))
        return RecordRead::Broken;
    const u8* start = reader.position;
    for (;;) {
        u32 group = 0;
        if (!reader.readU32(group))
            return RecordRead::Broken;
        if (group == kObjectSetEnd)
            break;
        set.joinGroupFromObjectSet(*object, group);
    }
    const bool loaded = object->load(reader);
    // Checked before the load result, since the next record can be read only from exactly this
    // one's end.
    if (u32(reader.position - start) != size)
        return RecordRead::Broken;
    return loaded ? RecordRead::Ok : RecordRead::LoadFailed;
}

} // namespace

bool writeObjectSet(const ObjectSetHost& set, u32 version, ByteBuffer& buffer)
{
    buffer.write(kMagic, 4);
    writeU32(buffer, version);
    bool ok = true;
    std::vector<u32> groups;
    const u32 count = set.objectSetCount();
    for (u32 i = 0; i < count; ++i)
        if (set.objectSetObject(i).isSaveable())
            ok &= writeRecord(set, i, buffer, groups);
    writeU32(buffer, kObjectSetEnd);
    return ok && !buffer.overflow;
}

bool readObjectSet(ObjectSetHost& set, u32 version, ByteReader& reader)
{
    char magic[4];
    u32 streamVersion = 0;
    if (reader.read(magic, 4) != 4 || std::memcmp(magic, kMagic, 4) != 0)
        return false;
    if (!reader.readU32(streamVersion) || streamVersion != version)
        return false;
    bool ok = true;
    for (;;) {
        u32 typeId = 0;
        if (!reader.readU32(typeId))
            return false; // the data ended before the end marker
        if (typeId == kObjectSetEnd)
            return ok;
        const RecordRead result = readRecord(set, typeId, reader);
        if (result == RecordRead::Broken)
            return false;
        ok &= result == RecordRead::Ok;
    }
}
