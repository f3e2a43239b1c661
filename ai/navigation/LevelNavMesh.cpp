#include "ai/navigation/LevelNavMesh.h"

bool findLevelNavMeshBlock(const void*, std::size_t, const u8*&, std::size_t&)
{
    return false;
}

void installLevelNavMeshCheck() {}
