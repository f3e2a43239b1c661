/*
 * Checks how Path splits a text into drive, directories, name and extension, and how the results
 * print, combine and compare. The parameterised cases look straight at the parsed fields. The
 * later tests mostly build a path, apply one operation and compare the printed text, so they rest
 * on parsing and printing both being right. No state is shared between tests.
 */
#include "core/Path.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One input text and the fields expected from it. A drive of 0 means the text names none, and the
// directories are those left after "." and ".." are worked out.
struct ParseCase {
    const char* text;
    char drive;
    bool absolute;
    std::vector<std::string> directories;
    const char* name;
    const char* extension;
};

// In the first case the drive becomes lower case, "Data" is removed by "..", "." vanishes, and the
// extension starts at the last dot, so "a.b" is the name. "a/b/../../.." removes both folders and
// keeps the third ".." because the path is relative; below an absolute root it is dropped.
const ParseCase kParseCases[] = {
    {"D:\\Data/../levels/./a.b.res", 'd', true, {"levels"}, "a.b", ".res"},
    {"../x", 0, false, {".."}, "x", ""},
    {"/../x", 0, true, {}, "x", ""},
    {"a/b/../../..", 0, false, {".."}, "", ""},
    {"cfg/.cfg", 0, false, {"cfg"}, ".cfg", ""},
    {"a//b\\\\c.txt", 0, false, {"a", "b"}, "c", ".txt"},
    {"x:", 'x', false, {}, "", ""},
    {"", 0, false, {}, "", ""},
    {"dir/", 0, false, {"dir"}, "", ""},
};

class PathParse : public testing::TestWithParam<ParseCase> {};

TEST_P(PathParse, Splits)
{
    const ParseCase& c = GetParam();
    const Path path(c.text);
    EXPECT_EQ(path.drive, c.drive) << c.text;
    EXPECT_EQ(path.absolute != 0, c.absolute) << c.text;
    EXPECT_EQ(path.directories, c.directories) << c.text;
    EXPECT_EQ(path.name, c.name) << c.text;
    EXPECT_EQ(path.extension, c.extension) << c.text;
}

// Cases are named by index, since the texts hold characters that a test name may not contain.
INSTANTIATE_TEST_SUITE_P(Texts, PathParse, testing::ValuesIn(kParseCases),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(Path, PrintsBothWays)
{
    const Path path("C:\\data\\levels\\castle.res");
    EXPECT_EQ(path.toString(), "c:/data/levels/castle.res");
    EXPECT_EQ(path.toNativeString(), "c:\\data\\levels\\castle.res");
    EXPECT_EQ(Path("rel/dir/").toString(), "rel/dir/");
}

TEST(Path, ResolvesAgainstABase)
{
    EXPECT_EQ(Path("../b/c.txt").resolve(Path("/root/dir/")).toString(), "/root/b/c.txt");
    // A base that names a file contributes it as a folder.
    EXPECT_EQ(Path("x.txt").resolve(Path("/root/sub")).toString(), "/root/sub/x.txt");
    EXPECT_EQ(Path("/abs/y").resolve(Path("/root/")).toString(), "/abs/y");
    // A drive of its own keeps the path from being resolved, even though "e:z" is not absolute.
    EXPECT_EQ(Path("e:z").resolve(Path("c:/root/")).toString(), "e:z");
    EXPECT_EQ(Path("z").resolve(Path("c:/root/")).toString(), "c:/root/z");
}

TEST(Path, DirectoryForms)
{
    EXPECT_EQ(Path("/a/b/file.txt").asDirectory().toString(), "/a/b/file.txt/");
    EXPECT_EQ(Path("/a/b/file.txt").parentDirectory().toString(), "/a/b/");
    EXPECT_EQ(Path("/a/b/").parentDirectory().toString(), "/a/");
    EXPECT_EQ(Path("rel").parentDirectory().toString(), "");
}

TEST(Path, MakesRelative)
{
    const Path file("/Data/Levels/castle.res");
    EXPECT_EQ(file.makeRelative(Path("/data/"), false).toString(), "Levels/castle.res");
    // The folders match without case up to "data". With true, one ".." climbs out of "sounds";
    // with false, the shared part is only cut off. The result keeps the file's own spelling.
    EXPECT_EQ(file.makeRelative(Path("/data/sounds/"), true).toString(), "../Levels/castle.res");
    EXPECT_EQ(file.makeRelative(Path("/data/sounds/"), false).toString(), "Levels/castle.res");
    EXPECT_EQ(Path("rel/x").makeRelative(Path("/data/"), true).toString(), "rel/x");
    // Different drives share no root, so the path comes back unchanged.
    EXPECT_EQ(Path("c:/a/x").makeRelative(Path("d:/a/"), true).toString(), "c:/a/x");
}

TEST(Path, OrdersWithoutCase)
{
    EXPECT_TRUE(Path("/a/B.txt").less(Path("/A/c.txt")));
    // Paths equal but for case are not less than each other, as a strict ordering needs.
    EXPECT_FALSE(Path("/A/c.txt").less(Path("/a/C.txt")));
}

TEST(Path, AppendDirectoryRules)
{
    std::vector<std::string> dirs = {"a"};
    Path::appendDirectory(dirs, false, ".");
    Path::appendDirectory(dirs, false, "..");
    Path::appendDirectory(dirs, false, "..");
    // The first ".." removed "a"; the second found nothing to remove and was kept. A kept ".." is
    // not removed by the next one, so they pile up.
    EXPECT_EQ(dirs, std::vector<std::string>{".."});
    Path::appendDirectory(dirs, false, "..");
    EXPECT_EQ(dirs, (std::vector<std::string>{"..", ".."}));
    std::vector<std::string> absolute;
    Path::appendDirectory(absolute, true, "..");
    EXPECT_TRUE(absolute.empty());
}

} // namespace
