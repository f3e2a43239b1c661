// Script resources ('lua!'): the chunk of one script, found by name in the loaded resource files.
// Layout of the resource data: u32 chunk length in bytes; u32 offset of the chunk's first byte,
// counted from the start of this offset field; the chunk bytes. Every script resource is checked
// as its file loads: a chunk reaching outside its resource ends the load through the fatal-error
// routine, so a found chunk can be read as it stands.
#pragma once

#include "core/Types.h"

struct ScriptChunk {
    const char* bytes = nullptr; // null when there is no such resource
    u32 size = 0;
};

// Why the resource of dataSize bytes at data is no script resource; null when it is one.
const char* checkScriptResource(const void* data, u32 dataSize);

// The chunk of a checked resource.
ScriptChunk scriptChunkAt(const void* data);

// The 'lua!' resource of that name in any group; bytes null when there is none (null and empty
// names find nothing).
ScriptChunk findScriptChunk(const char* name);
