// The navigation mesh block of a 'levl' record, and the load check that refuses a record whose
// block `NavMesh::build` would not accept (installed for 'levl' beside the level record's own).
#pragma once

#include "core/Types.h"

#include <cstddef>

// The block of a level record of `recordSize` bytes: it starts at the record's offset at 0x04 and
// runs to the record's end. False when the record names none or the offset leaves the record.
bool findLevelNavMeshBlock(const void* record, std::size_t recordSize, const u8*& block, std::size_t& size);

// Registers the 'levl' load check of the navigation block (idempotent).
void installLevelNavMeshCheck();
