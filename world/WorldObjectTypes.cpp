#include "world/WorldObjectTypes.h"

// Placeholder body: the type table is being written.

namespace worldObjectTypes {
void registerAll() {}
} // namespace worldObjectTypes
