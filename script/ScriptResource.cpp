/*
 * Finds a script resource by name and points at the chunk inside its data without copying, so a
 * chunk is valid only as long as that data. The hook registers checkScriptResource for the tag,
 * and scriptChunkAt relies on that check, as it tests no bounds itself.
 */
#include "script/ScriptResource.h"

#include "core/ResourceFile.h"
#include "core/ResourceImage.h"
#include "core/ResourceManager.h"
#include "core/ResourceType.h"

#include <cstring>

namespace {

constexpr ResourceTag kScriptTag = makeResourceTag("lua!");
constexpr u32 kScriptHeaderSize = 8;

struct ChunkHeader {
    u32 length;
    u32 offset; // from this field, at byte 4
};

ChunkHeader headerOf(const void* data)
{
    ChunkHeader header;
    // Copied bytewise, so data need not be aligned for a u32.
    std::memcpy(&header, data, sizeof header);
    return header;
}

CheckedResourceLoadHook scriptResourceLoadHook(kScriptTag, "script resource", checkScriptResource);

} // namespace

const char* checkScriptResource(const void* data, u32 dataSize)
{
    if (dataSize < kScriptHeaderSize)
        return "shorter than its 8-byte header";
    const ChunkHeader header = headerOf(data);
    // Widened to u64 so that a huge offset cannot wrap round. Testing start first keeps the
    // subtraction from going below zero: in 20 bytes, offset 4 gives start 8 and leaves at most 12
    // for the length.
    const u64 start = 4 + u64(header.offset);
    if (start > dataSize || u64(header.length) > dataSize - start)
        return "chunk reaches outside the resource";
    return nullptr;
}

ScriptChunk scriptChunkAt(const void* data)
{
    const ChunkHeader header = headerOf(data);
    ScriptChunk chunk;
    chunk.bytes = static_cast<const char*>(data) + 4 + header.offset;
    chunk.size = header.length;
    return chunk;
}

ScriptChunk findScriptChunk(const char* name)
{
    const void* data = ResourceManager::find(name, kScriptTag);
    return data ? scriptChunkAt(data) : ScriptChunk{};
}
