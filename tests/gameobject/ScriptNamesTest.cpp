/*
 * Tests the registries that turn script names into ids and back, and the text files that document
 * them. The fixture runs the registrations the start-up would; the tests then look names up in the
 * separate registries for types, behaviours, queries, properties and categories. Lookup by name is
 * lenient unless an exact match is asked for, and several names may share one id. Ids without a
 * name give null, and unknown names give -1.
 */
#include "gameobject/ScriptNames.h"

#include "gameobject/GameObjectManager.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

struct GameNameCase {
    const char* what;
    // A function and not a reference, so that building the table touches no registry; each is
    // fetched when its test runs, after the registrations.
    ScriptNameRegistry& (*registry)();
    const char* name;
    s32 id;
};

// NoTarget appears twice on purpose: it is a query with id 2, but the property registry does not
// know it and answers -1, so the registries do not share names.
const GameNameCase kGameNameCases[] = {
    {"type by similarity", gameObjectTypeNames, "Smashable", 17},
    {"type alias", gameObjectTypeNames, "pester_fairy", 22},
    {"type name", gameObjectTypeNames, "PesterFairy", 22},
    {"type with description", gameObjectTypeNames, "trigger_plane_zuvo", 7},
    {"the physics chain's type", gameObjectTypeNames, "effect_physics_chain", 31},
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

// The start-up's registrations; they may run any number of times, the first one counts. The
// object manager, which the start-up makes first, adds the camera-man's type and category.
class StartUpNames : public testing::Test {
protected:
    // GoogleTest runs this once for each suite, and two suites use this fixture, so every
    // registration here happens twice in a full run.
    static void SetUpTestSuite()
    {
        GameObjectManager::instance();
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
    // Id 22 has two names, PesterFairy and pester_fairy; the way back from the id gives the first
    // one registered.
    EXPECT_STREQ(GameObjectTypeNames::nameFromId(22), "PesterFairy");
    EXPECT_EQ(GameObjectTypeNames::nameFromId(14), nullptr);
    EXPECT_STREQ(GameObjectTypeNames::nameFromId(1), "Cameraman"); // the object manager's own
    // The same name gives 17 in the table above. With the second argument true a merely similar
    // name no longer counts.
    EXPECT_EQ(GameObjectTypeNames::idFromName("Smashable", true), -1);
    // Both 57 and 58 carry this name: asking by name gives 57, while asking for 58 still finds its
    // text.
    EXPECT_STREQ(BehaviorNames::nameFromId(58), "projectile_sunwand");
    EXPECT_EQ(BehaviorNames::nameFromId(42), nullptr);
    EXPECT_STREQ(QueryRegistry::findById(0), "Invalid");
    EXPECT_EQ(QueryRegistry::findById(9), nullptr);
    EXPECT_STREQ(categoryNames().nameFromId(0), "CategoryCameraman");
    EXPECT_EQ(propertyNames().nameFromId(0), nullptr);
}

// The line of the name, alone or with its description; "" when the name has none.
std::string lineOf(const std::string& text, const std::string& name)
{
    std::istringstream lines(text);
    // The name must be the whole line or be followed by " : ", so a longer name that begins the
    // same way is not taken for it.
    for (std::string line; std::getline(lines, line);)
        if (line == name || line.rfind(name + " : ", 0) == 0)
            return line;
    return "";
}

TEST_F(StartUpNames, DocumentationListsEveryNameInByteOrder)
{
    // writeDocs is given no path, and its files are read back from under this directory, so it
    // must exist before the first call.
    TempDir dir;
    ASSERT_TRUE(gameObjectTypeNames().writeDocs());
    const std::string types = readWholeFile(dir.file("docs/scriptnames/gameobjects.txt"));
    EXPECT_EQ(types.substr(0, types.find('\n')), "Cameraman"); // capitals sort first
    EXPECT_EQ(lineOf(types, "CombatRing"), "CombatRing");
    EXPECT_EQ(lineOf(types, "pester_fairy"), "pester_fairy");
    EXPECT_EQ(lineOf(types, "PesterFairy"), "PesterFairy");
    EXPECT_EQ(lineOf(types, "pickup_base_zuvo"), "pickup_base_zuvo : Basic pickup gameobject.");
    // Byte order puts Z (0x5A) before a (0x61), where an order that ignores case would put actor
    // first.
    EXPECT_LT(types.find("ZUvoTrigger"), types.find("actor"));

    ASSERT_TRUE(BehaviorNames::writeDocs());
    const std::string behaviors = readWholeFile(dir.file("docs/scriptnames/behaviors.txt"));
    EXPECT_EQ(lineOf(behaviors, "projectile_sunwand"), "projectile_sunwand");
    EXPECT_EQ(lineOf(behaviors, "FollowPathOnce"),
              "FollowPathOnce : Follows an AIPath. Required Parameter: Name of path");
    const std::string touch = lineOf(behaviors, "DetectTouch");
    // The 14 characters of the name and separator are not part of the limit: the whole line has 14
    // + 255 = 269.
    EXPECT_EQ(touch.size(), std::string("DetectTouch : ").size() + 255) << "the description is cut";
    EXPECT_EQ(touch.substr(0, 60), "DetectTouch : Detect when a game object touches a trigger (o");

    ASSERT_TRUE(propertyNames().writeDocs());
    EXPECT_EQ(readWholeFile(dir.file("docs/scriptnames/properties.txt")), "");
}

} // namespace
