// The navigation mesh block of a 'levl' record, and the load check that refuses a record whose
// block `NavMesh::build` would not accept (installed for 'levl' beside the level record's own).
#pragma once

#include "core/Types.h"

#include <cstddef>

// The block of a level record of `recordSize` bytes: it starts at the record's offset at 0x04 and
// runs to the record's end. False when the record names none or the offset leaves the record.
bool findLevelNavMeshBlock(const void* record, std::size_t recordSize, const u8*& block, std::size_t& size);

// Null when the record names no block, or names one inside it that NavMesh::checkBlock accepts;
// else what is wrong (text that lasts until the next call). A record too short for the field at
// 0x04 is left to the level record's own check.
const char* checkLevelNavMesh(const void* record, u32 recordSize);

// Registers the 'levl' load check of the navigation block (idempotent).
void installLevelNavMeshCheck();
