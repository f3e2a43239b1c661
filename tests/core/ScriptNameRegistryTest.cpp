#include "core/ScriptNameRegistry.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

const ScriptNameRegistry::Messages kLocalMessages = {"id %d", "name %s", "/local.txt"};

TEST(ScriptNameRegistry, FirstRegistrationWinsAndAliasesFindTheirId)
{
    ScriptNameRegistry registry(kLocalMessages);
    registry.registerName(3, "Barrel", "rolls");
    registry.registerName(4, "Barrel", "floats"); // the name keeps id 3 and "rolls"; id 4 is new
    registry.registerName(3, "Keg", nullptr);     // an alias: found by name, not by id
    registry.registerName(5, std::string(50, 'x').c_str(), std::string(300, 'd').c_str());
    EXPECT_EQ(registry.idFromName("Barrel"), 3);
    EXPECT_EQ(registry.idFromName("Keg"), 3);
    EXPECT_STREQ(registry.nameFromId(3), "Barrel");
    EXPECT_STREQ(registry.nameFromId(4), "Barrel");
    EXPECT_EQ(registry.nameFromId(6), nullptr);
    EXPECT_EQ(std::string(registry.nameFromId(5)), std::string(39, 'x'));
    EXPECT_EQ(registry.idFromName(nullptr), -1); // the empty text

    TempDir dir;
    ASSERT_TRUE(registry.writeDocs());
    EXPECT_EQ(readWholeFile(dir.file("docs/scriptnames/local.txt")),
              "Barrel : rolls\nKeg\n" + std::string(39, 'x') + " : " + std::string(255, 'd') + "\n");
}

struct SimilarCase {
    const char* what;
    const char* registered;
    const char* query;
    bool exactOnly;
    s32 expected; // the registered name is id 1, -1 for no match
};

// Each registry below holds only the case's name as id 1 (and "zz" as id 2, far from every query).
const SimilarCase kSimilarCases[] = {
    {"case only", "smashable", "Smashable", false, 1},
    {"case only, exact asked", "smashable", "Smashable", true, -1},
    {"exactly 0.6 is refused", "abcdefXXXX", "abcdefghij", false, -1},
    {"0.7 is accepted", "abcdefgXXX", "abcdefghij", false, 1},
    {"45 characters, the first 39 equal", "abcdefghijklmnopqrstuvwxyz0123456789ABC",
     "abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHI", true, 1},
    // Cut to 39 it would score 38/39; scored whole it scores 38/79.
    {"the whole query is scored", "abcdefghijklmnopqrstuvwxyz0123456789ABC",
     "abcdefghijklmnopqrstuvwxyz0123456789ABX________________________________________", false, -1},
    {"far from everything", "smashable", "lever", false, -1},
};

class ScriptNameSimilarity : public testing::TestWithParam<SimilarCase> {};

TEST_P(ScriptNameSimilarity, AcceptsOnlyScoresAboveTheThreshold)
{
    const SimilarCase& c = GetParam();
    ScriptNameRegistry registry(kLocalMessages);
    registry.registerName(1, c.registered, nullptr);
    registry.registerName(2, "zz", nullptr);
    EXPECT_EQ(registry.idFromName(c.query, c.exactOnly), c.expected) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Cases, ScriptNameSimilarity, testing::ValuesIn(kSimilarCases));

TEST(ScriptNameRegistry, EqualScoresKeepTheEarlierNameInByteOrder)
{
    ScriptNameRegistry registry(kLocalMessages);
    registry.registerName(2, "abcY", nullptr);
    registry.registerName(1, "abcX", nullptr);
    EXPECT_EQ(registry.idFromName("abcZ"), 1); // 0.75 against both
}

TEST(ScriptNameRegistry, DocumentationThatCannotBeWrittenAnswersFalse)
{
    TempDir dir;
    std::filesystem::create_directories("docs/scriptnames/local.txt"); // a folder in the file's place
    EXPECT_FALSE(ScriptNameRegistry(kLocalMessages).writeDocs());
    std::filesystem::remove_all("docs");
    writeWholeFile("docs", "x"); // a file in the folder's place
    EXPECT_FALSE(ScriptNameRegistry(kLocalMessages).writeDocs());
}

} // namespace
