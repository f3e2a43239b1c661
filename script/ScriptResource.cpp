#include "script/ScriptResource.h"

#include <cstring>

ScriptChunk scriptChunkOf(const void* data, u32 dataSize)
{
    ScriptChunk chunk;
    if (!data)
        return chunk;
    chunk.found = true;
    if (dataSize < 8)
        return chunk;
    const u8* bytes = static_cast<const u8*>(data);
    u32 length;
    u32 offset;
    std::memcpy(&length, bytes, 4);
    std::memcpy(&offset, bytes + 4, 4);
    // The offset counts from the offset field itself, at byte 4.
    const u64 start = 4 + u64(offset);
    if (start > dataSize || u64(length) > dataSize - start)
        return chunk;
    chunk.valid = true;
    chunk.bytes = reinterpret_cast<const char*>(bytes + start);
    chunk.size = length;
    return chunk;
}

// PENDING MERGE: the resource manager's lookup.
ScriptChunk findScriptChunk(const char* name)
{
    (void)name;
    return ScriptChunk{};
}
