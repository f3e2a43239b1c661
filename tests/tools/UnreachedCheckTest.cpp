// The reach check's analysis (tools/unreached/analyse) on a small tree of its own: a link log that
// names removed function sections, the sources that define them, the kept list and the table of
// enforced folders. A function the game never calls fails the check in an enforced folder unless it
// is kept; a kept entry that the game calls again fails it too; the other folders are only counted.
#include "tests/support/Program.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

const char* const kAnalyse = BROLKHAVEN_UNREACHED_ANALYSE;

// Out-of-line definitions at the start of a line count; an indented call, a comment or a definition
// in another file does not. Swing::reach() is called by the game: the log does not name it.
const char* const kSwingSource = R"(#include "combat/Swing.h"

#include <vector>

void Swing::land(s32 count)
{
    // Swing::hint() is the header's, inline
    hits += count + hint();
}

Swing::~Swing() {}

void Swing::aim(const Vec3& at,
                f32 speed)
{
    target = at * speed;
}

s32 Swing::reach() const
{
    return 2;
}

static f32 clampSwingAngle(f32 angle)
{
    return angle > 1 ? 1 : angle;
}
)";

const char* const kGlowSource = R"(#include "render/Glow.h"

void Glow::fade()
{
    alpha = 0;
}
)";

// The linker's lines as ld prints them with --print-gc-sections, with the lines the check passes
// over: a data section, a section of the program's own object, a library function of the standard.
const char* const kLinkLog = R"([593/593] Linking CXX executable brolkhaven
/usr/bin/ld: removing unused section '.rodata._ZN5Swing4kMaxE' in file 'libgame.a(Swing.cpp.o)'
/usr/bin/ld: removing unused section '.text._ZN5Swing4landEi' in file 'libgame.a(Swing.cpp.o)'
/usr/bin/ld: removing unused section '.text._ZN5SwingD2Ev' in file 'libgame.a(Swing.cpp.o)'
/usr/bin/ld: removing unused section '.text._ZN5SwingD0Ev' in file 'libgame.a(Swing.cpp.o)'
/usr/bin/ld: removing unused section '.text._ZN5Swing3aimERK4Vec3f' in file 'libgame.a(Swing.cpp.o)'
/usr/bin/ld: removing unused section '.text._ZL15clampSwingAnglef' in file 'libgame.a(Swing.cpp.o)'
/usr/bin/ld: removing unused section '.text._ZN5Swing4hintEv' in file 'libgame.a(Swing.cpp.o)'
/usr/bin/ld: removing unused section '.text._ZNKSt6vectorIiSaIiEE4sizeEv' in file 'libgame.a(Swing.cpp.o)'
/usr/bin/ld: removing unused section '.text._ZN5Swing5throwEv' in file 'main.cpp.o'
/usr/bin/ld: removing unused section '.text._ZN4Glow4fadeEv' in file 'libgame.a(Glow.cpp.o)'
)";

// What the check finds unreached in kLinkLog: each of these, and nothing else.
const char* const kUnreachedSwing[] = {
    "combat/Swing.cpp\tSwing::aim(Vec3 const&, float)",
    "combat/Swing.cpp\tSwing::land(int)",
    "combat/Swing.cpp\tSwing::~Swing()",
    "combat/Swing.cpp\tclampSwingAngle(float)",
};

class UnreachedCheck : public testing::Test {
protected:
    void SetUp() override
    {
        write("combat/Swing.cpp", kSwingSource);
        write("render/Glow.cpp", kGlowSource);
        // A file of the tests with the object's name is not the game's, whatever it defines.
        write("tests/combat/Swing.cpp", "void Swing::hint()\n{\n}\n");
        write("sources.txt", "combat/Swing.cpp\nrender/Glow.cpp\ntests/combat/Swing.cpp\n");
        write("link.log", kLinkLog);
        write("folders.txt", "# enforced\ncombat\n");
        write("kept.txt", "# nothing kept\n");
    }

    void write(const std::string& file, const std::string& text)
    {
        const std::filesystem::path path = std::filesystem::path(dir.path()) / file;
        std::filesystem::create_directories(path.parent_path());
        writeWholeFile(path.string(), text);
    }

    // The analysis's exit code; its standard output is then in `output`.
    int check()
    {
        const int code = runProgram(kAnalyse, {"link.log", ".", "sources.txt", "kept.txt", "folders.txt"});
        output = readWholeFile("stdout.txt");
        return code;
    }
    bool lists(const std::string& line) const { return output.find(line + "\n") != std::string::npos; }

    TempDir dir;
    std::string output;
};

TEST_F(UnreachedCheck, ListsEachUnkeptFunctionThatTheFileDefines)
{
    ASSERT_EQ(check(), 1) << output;
    for (const char* line : kUnreachedSwing)
        EXPECT_TRUE(lists(line)) << line << "\n" << output;
    EXPECT_EQ(output.find("Swing::hint"), std::string::npos) << "defined in the header only\n" << output;
    EXPECT_EQ(output.find("Swing::reach"), std::string::npos) << output;
    EXPECT_EQ(output.find("Swing::throw"), std::string::npos) << "the program's own object\n" << output;
    EXPECT_EQ(output.find("std::"), std::string::npos) << output;
    EXPECT_EQ(output.find("Glow::fade"), std::string::npos) << "render is not enforced\n" << output;
    EXPECT_TRUE(lists("Not yet checked: render 1")) << output;
    EXPECT_NE(output.find("FAILED: 4 unreached functions not kept, 0 stale"), std::string::npos) << output;
}

TEST_F(UnreachedCheck, PassesWhenEveryUnreachedFunctionIsKept)
{
    std::string kept = "# file\tfunction\twhy\n";
    for (const char* line : kUnreachedSwing)
        kept += std::string(line) + "\t\ta test seam\n"; // a run of tabs is one separator
    write("kept.txt", kept);
    EXPECT_EQ(check(), 0) << output;
    EXPECT_NE(output.find("passed"), std::string::npos) << output;

    // Kept in a folder not yet enforced: no longer counted.
    write("kept.txt", kept + "render/Glow.cpp\tGlow::fade()\ta hook only an embedding program sets\n");
    EXPECT_EQ(check(), 0) << output;
    EXPECT_EQ(output.find("Not yet checked"), std::string::npos) << output;
}

TEST_F(UnreachedCheck, EnforcingAFolderIsItsLine)
{
    write("folders.txt", "combat\nrender   # now checked\n");
    ASSERT_EQ(check(), 1) << output;
    EXPECT_TRUE(lists("render/Glow.cpp\tGlow::fade()")) << output;
    EXPECT_EQ(output.find("Not yet checked"), std::string::npos) << output;

    // A folder is a whole name: "comb" is not combat.
    write("folders.txt", "comb\n");
    EXPECT_EQ(check(), 0) << output;
    EXPECT_TRUE(lists("Not yet checked: combat 4, render 1")) << output;
}

// A kept function the game calls now, or one that is gone, fails until its entry goes.
TEST_F(UnreachedCheck, FailsOnAStaleKeptEntry)
{
    std::string kept;
    for (const char* line : kUnreachedSwing)
        kept += std::string(line) + "\ta test seam\n";
    write("kept.txt", kept + "combat/Swing.cpp\tSwing::reach() const\ta helper nothing calls\n"
                             "render/Glow.cpp\tGlow::brighten()\tgone\n");
    ASSERT_EQ(check(), 1) << output;
    EXPECT_TRUE(lists("combat/Swing.cpp\tSwing::reach() const")) << output;
    EXPECT_TRUE(lists("render/Glow.cpp\tGlow::brighten()")) << output;
    EXPECT_NE(output.find("FAILED: 0 unreached functions not kept, 2 stale"), std::string::npos) << output;
}

// The check cannot pass on what it cannot read: a log of a link without the removed sections
// (flags lost), or a kept entry without its reason.
TEST_F(UnreachedCheck, RefusesALogWithoutRemovedSectionsAndAnEntryWithoutAReason)
{
    write("link.log", "[593/593] Linking CXX executable brolkhaven\n");
    EXPECT_EQ(check(), 2);
    write("link.log", kLinkLog);
    write("kept.txt", "combat/Swing.cpp\tSwing::land(int)\n");
    EXPECT_EQ(check(), 2);
    write("kept.txt", "combat/Swing.cpp Swing::land(int) a test seam\n");
    EXPECT_EQ(check(), 2);
}

} // namespace
