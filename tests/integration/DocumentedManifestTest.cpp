// Every manifest entry the documentation shows is built with resbuild, and the file of them all is
// loaded by the game itself, so an example that stops working fails here and not in a modder's
// hands. The entries are read from the documents themselves: in the comments of tools/resbuild and
// in the READMEs, an entry starts at a line whose text (after "//") begins with "{ name =" and goes
// on until its braces close.
#include "render/ShaderProgram.h"
#include "tests/support/Program.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempDir.h"
#include "tests/support/WaveFile.h"
#include "tools/resbuild/Manifest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct DocumentedEntry {
    std::string place; // "tools/resbuild/Manifest.h:4"
    std::string text;
};

const fs::path kSourceFolder = fs::path(BROLKHAVEN_SAMPLE_DATA).parent_path().parent_path();

// The line's text without its indentation and comment marker.
std::string documentText(const std::string& line)
{
    std::size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos)
        return {};
    if (line.compare(start, 2, "//") == 0)
        start = line.find_first_not_of(" \t", start + 2);
    return start == std::string::npos ? std::string() : line.substr(start);
}

// Braces opened less those closed on a line of Lua, outside strings and comments.
int braceBalance(const std::string& text)
{
    int balance = 0;
    char quote = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quote) {
            if (c == '\\')
                ++i;
            else if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '-' && i + 1 < text.size() && text[i + 1] == '-') {
            break;
        } else {
            balance += c == '{' ? 1 : c == '}' ? -1 : 0;
        }
    }
    return balance;
}

void collectEntries(const fs::path& file, std::vector<DocumentedEntry>& entries)
{
    std::ifstream in(file);
    std::string line;
    const std::string name = fs::relative(file, kSourceFolder).string();
    for (int number = 1; std::getline(in, line); ++number) {
        std::string text = documentText(line);
        if (text.rfind("{ name =", 0) != 0)
            continue;
        DocumentedEntry entry{name + ":" + std::to_string(number), text};
        for (int balance = braceBalance(text); balance > 0 && std::getline(in, line);
             balance += braceBalance(text)) {
            ++number;
            text = documentText(line);
            entry.text += "\n" + text;
        }
        entries.push_back(entry);
    }
}

std::vector<DocumentedEntry> documentedEntries()
{
    std::vector<fs::path> files;
    for (const fs::directory_entry& file : fs::directory_iterator(kSourceFolder / "tools/resbuild"))
        files.push_back(file.path());
    std::sort(files.begin(), files.end());
    files.push_back(kSourceFolder / "README.md");
    files.push_back(kSourceFolder / "data/sample/README.md");
    std::vector<DocumentedEntry> entries;
    for (const fs::path& file : files)
        collectEntries(file, entries);
    return entries;
}

std::string manifestOf(const std::vector<DocumentedEntry>& entries)
{
    std::string manifest = "return {\n";
    for (const DocumentedEntry& entry : entries)
        manifest += "-- " + entry.place + "\n" + entry.text + "\n,\n"; // the text may end in a comment
    return manifest + "}\n";
}

// The files the entries name, beside the manifest: the script, a wave file, the vertex-program
// source (the game's own text, so that the game can compile it) and a note.
void writeNamedFiles(const fs::path& folder)
{
    fs::create_directories(folder);
    writeWholeFile((folder / "notes.txt").string(), "castle notes");
    writeWholeFile((folder / "init.lua").string(),
                   "local file = assert(io.open('user/Brolkhaven/init-ran.txt', 'w'))\n"
                   "file:write('ran')\n"
                   "file:close()\n");
    writeWholeFile((folder / "shader_full.fx").string(), gfx::builtInShaderSource());
    writeWholeFile((folder / "coin.wav").string(), waveFile(1, 11025, 16, std::string(64, '\x10')));
}

class DocumentedManifestEntry : public testing::TestWithParam<DocumentedEntry> {};

TEST_P(DocumentedManifestEntry, Builds)
{
    TempDir dir;
    writeNamedFiles(dir.path());
    writeWholeFile(dir.file("manifest.lua"), manifestOf({GetParam()}));
    resbuild::ResourceFileWriter writer;
    std::string error;
    EXPECT_TRUE(resbuild::readManifest(dir.file("manifest.lua"), writer, error)) << GetParam().place << ":\n"
                                                                                 << GetParam().text << "\n"
                                                                                 << error;
}

std::string entryName(const testing::TestParamInfo<DocumentedEntry>& info)
{
    std::string name = info.param.place.substr(info.param.place.rfind('/') + 1);
    std::replace_if(
        name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
    return name;
}

INSTANTIATE_TEST_SUITE_P(Documentation, DocumentedManifestEntry, testing::ValuesIn(documentedEntries()),
                         entryName);

// The documents the entries come from each still show some: a change in their form that the reading
// above missed would otherwise leave nothing to test.
TEST(DocumentedManifest, EntriesAreFoundInEachDocumentThatShowsThem)
{
    const std::vector<DocumentedEntry> entries = documentedEntries();
    for (const char* file : {"tools/resbuild/Manifest.h", "tools/resbuild/FontWriter.h",
                             "tools/resbuild/LevelManifest.cpp", "tools/resbuild/ListResourceWriter.h",
                             "tools/resbuild/PhysicsPackfileWriter.h", "tools/resbuild/SoundResourceWriter.h",
                             "tools/resbuild/SurfaceShaderWriter.h", "tools/resbuild/SurfaceWriter.h"}) {
        EXPECT_TRUE(std::any_of(entries.begin(), entries.end(), [&](const DocumentedEntry& e) {
            return e.place.rfind(file + std::string(":"), 0) == 0;
        })) << file;
    }
}

// The game loads the file of every entry as one of its resident files, its load hooks checking each
// resource, and runs the entries' start-up script once the loads are done.
TEST(DocumentedManifest, TheGameLoadsEveryEntry)
{
    TempDir dir;
    writeNamedFiles(dir.file("docs"));
    writeWholeFile(dir.file("docs/manifest.lua"), manifestOf(documentedEntries()));
    resbuild::ResourceFileWriter writer;
    std::string error;
    ASSERT_TRUE(resbuild::readManifest(dir.file("docs/manifest.lua"), writer, error)) << error;
    // The game runs in a folder of its own: a "shader_full.fx" beside it would take the place of
    // the 'raw ' resource.
    fs::create_directories(dir.file("game/user/Brolkhaven"));
    fs::current_path(dir.file("game"));
    ASSERT_TRUE(writer.write("interface.res", &error)) << error;
    const ScopedEnvironment dataHome("XDG_DATA_HOME", dir.file("game/user").c_str());
    int exitCode = -1;
    for (const char* frames : {"10", "40", "160"}) {
        exitCode = runProgram(BROLKHAVEN_PROGRAM, {"-headless", "-frames", frames});
        if (exitCode != 0 || fs::exists("user/Brolkhaven/init-ran.txt"))
            break;
    }
    EXPECT_EQ(exitCode, 0) << readWholeFile("crashlog.txt") << readWholeFile("stdout.txt");
    EXPECT_EQ(readWholeFile("user/Brolkhaven/init-ran.txt"), "ran") << "the loads ended and lua/init ran";
}

} // namespace
