// Writes 'lua!' resources: a script's source chunk behind its length and offset words.
#pragma once

#include "tools/resbuild/ResourceFileWriter.h"

#include <string>

namespace resbuild {

// The chunk follows the two header words directly (offset 4, counted from the offset field).
ResourceData writeScriptResource(const std::string& chunk);

// 'raw ' resources (the vertex-program source "system/dx9Shaders/shader_full") have the same layout.
ResourceData writeRawResource(const std::string& bytes);

} // namespace resbuild
