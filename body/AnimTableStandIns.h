// STAND-IN until the standard animation table exists: the names of the standard animation ids that
// a species loads, with only the first fixed names filled in; the others stay unnamed until set.
#pragma once

namespace animTableStub {

constexpr int kStandardAnimCount = 169;

// The name of the id, or null (no name, or an id out of range).
const char* standardAnimName(int id);
// Names an id (null: no name); ids out of range are ignored. The text is not copied.
void setStandardAnimName(int id, const char* name);

} // namespace animTableStub
