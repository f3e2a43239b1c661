/*
 * Frames a string's bytes with two leading words, their count and a fixed offset of 4; nothing is
 * appended after them.
 */
#include "tools/resbuild/ScriptResourceWriter.h"

namespace resbuild {

ResourceData writeScriptResource(const std::string& chunk)
{
    ResourceData data;
    data.appendU32(u32(chunk.size()));
    data.appendU32(4);
    data.append(chunk.data(), u32(chunk.size()));
    return data;
}

ResourceData writeRawResource(const std::string& bytes)
{
    return writeScriptResource(bytes);
}

} // namespace resbuild
