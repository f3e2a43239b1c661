/*
 * Prepares a folder for the program to run in, with links to built data and with resource files
 * built from Lua manifests or written directly. writeRoomLevel writes a manifest and hands it to
 * buildResourceFile, and the text from levelLeadingTo can serve as its script. Output goes to the
 * current folder, so a test enters its own folder first.
 */
#include "tests/support/SampleLevels.h"

#include "tests/support/TempDir.h"
#include "tools/resbuild/Manifest.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

void linkBuiltData(const std::string& folder, bool withLevels)
{
    // A relative folder works too: a link's target is resolved from the link's own folder, here
    // the current one. An entry already there under the same name makes create_symlink throw.
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        if (withLevels || entry.path().filename() != "levels")
            fs::create_symlink(entry.path(), entry.path().filename());
}

void buildResourceFile(const std::string& manifest, const std::string& output)
{
    resbuild::ResourceFileWriter writer;
    std::string error;
    // A failure returns from this function only, before any output is written; the caller goes on.
    ASSERT_TRUE(resbuild::readManifest(fs::absolute(manifest).string(), writer, error)) << error;
    ASSERT_TRUE(writer.write(output, &error)) << error;
}

void writeRoomLevel(const std::string& name, const std::string& script, const std::string& extraNodes)
{
    // The long bracket lets the script hold quotes, line breaks and "]]" unescaped, but it must
    // not contain "]==]". The name stands in a plain quoted string, so it must need no escaping.
    const std::string manifest = "local name, script = \"" + name + "\", [==[" + script + "]==]\n" + R"(
return {
    { name = name, type = "levl", graph = name .. "/graph",
      cells = { { name = "room", colour = { 0.2, 0.2, 0.2, 1 } } } },
    { name = name .. "/graph", type = "node", graph = "graph",
      nodes = {
          { name = "rig", type = "transform", values = { translateY = -10, rotateX = math.pi / 2 } },
          { name = "eye", type = "camera", parent = "rig", cells = { 0 }, values = { enable = 1 } },
          { name = "startspot", type = "locator", cells = { 0 }, values = { localPositionY = -5 } },
)" + extraNodes + R"(
      } },
    { name = name .. "/levelscript", type = "lua!", text = script },
}
)";
    writeWholeFile(name + ".lua", manifest);
    buildResourceFile(name + ".lua", name + ".res");
}

void writeEndGameMenuFile()
{
    resbuild::ResourceFileWriter endGame;
    endGame.add("menu/placeholder", makeResourceTag("note"), resbuild::ResourceData());
    std::string error;
    ASSERT_TRUE(endGame.write("menu_end_game.res", &error)) << error;
}

std::string levelLeadingTo(const std::string& next)
{
    // Both functions ignore their arguments, so any chapter and level lead to the same next file.
    return "function levelList_getData_FromLevelFile(path, version)\n"
           "    return { chapterIndex = 1, levelIndex = 1 }\n"
           "end\n"
           "function levelList_getNextLevel_FromIndex(chapter, level)\n"
           "    return { levelFile = \"" +
           next + "\", levelVersion = \"default\" }\nend\n";
}
