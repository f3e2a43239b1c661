#include "ai/navigation/LevelNavMesh.h"

#include "ai/navigation/NavMesh.h"
#include "core/ResourceFile.h"
#include "scene/draw/LevelRecord.h"

#include <cstddef>
#include <cstdio>
#include <string>

namespace {

constexpr std::size_t kFieldEnd = offsetof(LevelRecord, navMesh) + sizeof(LevelRecord::navMesh);

enum class BlockPlace { None, Inside, Outside };

// Where the field at 0x04 puts the block, found without forming a pointer outside the record.
BlockPlace placeBlock(const void* record, std::size_t recordSize, std::size_t& start)
{
    if (!record || recordSize < kFieldEnd)
        return BlockPlace::None;
    const auto& level = *static_cast<const LevelRecord*>(record);
    if (level.navMesh.offset == 0 || level.navMesh.isNone())
        return BlockPlace::None;
    const s64 at = s64(offsetof(LevelRecord, navMesh)) + level.navMesh.offset;
    if (at < 0 || u64(at) >= recordSize)
        return BlockPlace::Outside;
    start = std::size_t(at);
    return BlockPlace::Inside;
}

} // namespace

bool findLevelNavMeshBlock(const void* record, std::size_t recordSize, const u8*& block, std::size_t& size)
{
    std::size_t start = 0;
    if (placeBlock(record, recordSize, start) != BlockPlace::Inside)
        return false;
    block = static_cast<const u8*>(record) + start;
    size = recordSize - start;
    return true;
}

const char* checkLevelNavMesh(const void* record, u32 recordSize)
{
    static std::string reason;
    std::size_t start = 0;
    switch (placeBlock(record, recordSize, start)) {
    case BlockPlace::None:
        return nullptr;
    case BlockPlace::Outside:
        return "the block lies outside the level record";
    case BlockPlace::Inside:
        break;
    }
    if (NavMesh::checkBlock(static_cast<const u8*>(record) + start, recordSize - start, reason))
        return nullptr;
    return reason.c_str();
}

void installLevelNavMeshCheck()
{
    // Made on the first call and linked at the head of the hook list, so it runs before the level
    // record's own hook; a record too short for 0x04 passes here and is refused there.
    static CheckedResourceLoadHook hook(makeResourceTag("levl"), "navigation mesh", checkLevelNavMesh);
    (void)hook;
}
