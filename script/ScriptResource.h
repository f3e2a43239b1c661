// Script resources ('lua!'): the chunk of one script, found by name in the loaded resource files.
// Layout of the resource data: u32 chunk length in bytes; u32 offset of the chunk's first byte,
// counted from the start of this offset field; the chunk bytes.
#pragma once

#include "core/Types.h"

struct ScriptChunk {
    bool found = false; // a 'lua!' resource of that name is loaded
    bool valid = false; // its length and offset stay inside its data
    const char* bytes = nullptr;
    u32 size = 0;
};

// The chunk of a resource whose data starts at data and holds dataSize bytes.
ScriptChunk scriptChunkOf(const void* data, u32 dataSize);

// The 'lua!' resource of that name in any group; not found when the name is null or empty.
ScriptChunk findScriptChunk(const char* name);
