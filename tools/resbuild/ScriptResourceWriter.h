// Writes 'lua!' resources: a script's source chunk behind its length and offset words.
#pragma once

#include "tools/resbuild/ResourceFileWriter.h"

#include <string>

namespace resbuild {

// The chunk follows the two header words directly (offset 4, counted from the offset field).
ResourceData writeScriptResource(const std::string& chunk);

} // namespace resbuild
