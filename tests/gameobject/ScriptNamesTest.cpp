#include "gameobject/ScriptNames.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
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

struct GameNameCase {
    const char* what;
    ScriptNameRegistry& (*registry)();
    const char* name;
    s32 id;
};

const GameNameCase kGameNameCases[] = {
    {"type by similarity", gameObjectTypeNames, "Smashable", 17},
    {"type alias", gameObjectTypeNames, "pester_fairy", 22},
    {"type name", gameObjectTypeNames, "PesterFairy", 22},
    {"type with description", gameObjectTypeNames, "trigger_plane_zuvo", 7},
    {"behaviour", behaviorNames, "PlayAnim", 17},
    {"behaviour in lower case", behaviorNames, "playanim", 17},
    {"behaviour name of two ids", behaviorNames, "projectile_sunwand", 57},
    {"behaviour of the first list", behaviorNames, "Idle", 24},
    {"behaviour of the second list", behaviorNames, "CallCndScr_OnDone_Beh", 55},
    {"behaviour of the third list", behaviorNames, "ListenFromTarget", 20},
    {"query", queryNames, "NoTarget", 2},
    {"last query", queryNames, "PlayerFacing", 8},
    {"no properties", propertyNames, "NoTarget", -1},
};

// The start-up's registrations; they may run any number of times, the first one counts.
class StartUpNames : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        registerBehaviorNames();
        registerQueryNames();
        registerGameObjectTypeNames();
    }
};

class GameScriptNames : public StartUpNames, public testing::WithParamInterface<GameNameCase> {};

TEST_P(GameScriptNames, FindTheStartUpRegistrations)
{
    const GameNameCase& c = GetParam();
    EXPECT_EQ(c.registry().idFromName(c.name), c.id) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Names, GameScriptNames, testing::ValuesIn(kGameNameCases));

TEST_F(StartUpNames, IdsGiveTheFirstNameOrNone)
{
    EXPECT_STREQ(GameObjectTypeNames::nameFromId(22), "PesterFairy");
    EXPECT_EQ(GameObjectTypeNames::nameFromId(14), nullptr);
    EXPECT_EQ(GameObjectTypeNames::nameFromId(1), nullptr); // the object manager's own
    EXPECT_EQ(GameObjectTypeNames::idFromName("Smashable", true), -1);
    EXPECT_STREQ(BehaviorNames::nameFromId(58), "projectile_sunwand");
    EXPECT_EQ(BehaviorNames::nameFromId(42), nullptr);
    EXPECT_STREQ(QueryRegistry::findById(0), "Invalid");
    EXPECT_EQ(QueryRegistry::findById(9), nullptr);
    EXPECT_EQ(categoryNames().nameFromId(0), nullptr);
    EXPECT_EQ(propertyNames().nameFromId(0), nullptr);
}

// The line of the name, alone or with its description; "" when the name has none.
std::string lineOf(const std::string& text, const std::string& name)
{
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (line == name || line.rfind(name + " : ", 0) == 0)
            return line;
    return "";
}

TEST_F(StartUpNames, DocumentationListsEveryNameInByteOrder)
{
    TempDir dir;
    ASSERT_TRUE(gameObjectTypeNames().writeDocs());
    const std::string types = readWholeFile(dir.file("docs/scriptnames/gameobjects.txt"));
    EXPECT_EQ(types.substr(0, types.find('\n')), "CombatRing"); // capitals sort first
    EXPECT_EQ(lineOf(types, "pester_fairy"), "pester_fairy");
    EXPECT_EQ(lineOf(types, "PesterFairy"), "PesterFairy");
    EXPECT_EQ(lineOf(types, "pickup_base_zuvo"), "pickup_base_zuvo : Basic pickup gameobject.");
    EXPECT_LT(types.find("ZUvoTrigger"), types.find("actor"));

    ASSERT_TRUE(BehaviorNames::writeDocs());
    const std::string behaviors = readWholeFile(dir.file("docs/scriptnames/behaviors.txt"));
    EXPECT_EQ(lineOf(behaviors, "projectile_sunwand"), "projectile_sunwand");
    EXPECT_EQ(lineOf(behaviors, "FollowPathOnce"),
              "FollowPathOnce : Follows an AIPath. Required Parameter: Name of path");
    const std::string touch = lineOf(behaviors, "DetectTouch");
    EXPECT_EQ(touch.size(), std::string("DetectTouch : ").size() + 255) << "the description is cut";
    EXPECT_EQ(touch.substr(0, 60), "DetectTouch : Detect when a game object touches a trigger (o");

    ASSERT_TRUE(propertyNames().writeDocs());
    EXPECT_EQ(readWholeFile(dir.file("docs/scriptnames/properties.txt")), "");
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
