/*
 * Builds the root menu's pages without a running game and presses their rows, then writes and
 * reads the camera file through temporary streams. Opening a page fills its children and closing
 * it empties them, so the teleport page shows the level as it was when opened. It takes its rows
 * from the current level's node graph and refuses a press once that graph has changed.
 */
#include "app/DebugRootPage.h"

#include "app/World.h"
#include "core/DebugOption.h"
#include "core/Euler.h"
#include "core/Heading.h"
#include "tests/support/MenuRows.h"
#include "tests/support/NodeGraphs.h"
#include "tests/support/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Rewinds first, because the stream stands at the end after writing; it is left at the end again,
// so a later reader must rewind.
std::string readAll(std::FILE* file)
{
    std::rewind(file);
    std::string text;
    for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file))
        text.push_back(char(c));
    return text;
}

// Gives a stream positioned at its start, ready for the reader; the caller closes it, which also
// deletes the temporary file.
std::FILE* fileWith(const char* text)
{
    std::FILE* file = std::tmpfile();
    std::fputs(text, file);
    std::rewind(file);
    return file;
}

TEST(DebugRootPage, GameRootListsItsPagesFirst)
{
    Held<GameRootDebugWindow> root(new GameRootDebugWindow);
    root->populate();
    EXPECT_STREQ(root->label.c_str(), "Template build Apr  9 2007 (Template Release)");
    EXPECT_EQ(labelsOf(root.item),
              (std::vector<std::string>{"Cheats...", "AI...", "Change level...", "Teleport player...",
                                        "Character preview...", "GameState variables...", "Debug options...",
                                        "Memory usage info...", "Level NodeGraph debug...",
                                        "Dynamic NodeGraph debug...", "Change font...",
                                        "Save out camera info", "Read camera [into current cell]"}));
    ASSERT_NE(root->dynamicGraphEntry, nullptr);
    EXPECT_STREQ(root->dynamicGraphEntry->label.c_str(), "Dynamic NodeGraph debug...");

    root->dynamicGraphEntry->activate();
    // Besides asking the root to close, this folds the dynamic graph entry, which the root keeps a
    // pointer to, so no rows are left on it.
    RootDebugWindow::closeRootPage(root.item, 0);
    EXPECT_TRUE(root->closeRequest);
    EXPECT_TRUE(root->dynamicGraphEntry->children.empty());
    EXPECT_FALSE(root->dynamicGraphEntry->expanded);
}

TEST(DebugRootPage, TeleportWithoutALevelStaysEmptyAndFontClosesBackToItsLabel)
{
    Held<TeleportPage> teleport(new TeleportPage);
    DebugMenuItem::toggleExpand(teleport.item, 0);
    EXPECT_TRUE(teleport->children.empty());

    Held<FontPage> font(new FontPage);
    DebugMenuItem::toggleExpand(font.item, 0);
    // A different label while the page is open shows that closing restores the text rather than
    // leaving it alone.
    font->setLabel("something else");
    DebugMenuItem::toggleExpand(font.item, 0);
    EXPECT_STREQ(font->label.c_str(), "Change font...");
    EXPECT_TRUE(font->children.empty());
}

TEST(DebugRootPage, TeleportListsThePlayerLocationsOfTheLevelItWasBuiltFor)
{
    fw::World world;
    fw::setGameInstance(&world);
    resbuild::NodeGraphDescription plain;
    plain.nodes = {graphNode("latch", "not a spot")};
    resbuild::NodeGraphDescription spots;
    // The graph lists tower before Bridge with a latch between them, so the expected rows show
    // both the filter on playerLocation and the sorting by name.
    spots.nodes = {graphNode("playerLocation", "tower"), graphNode("latch", "x"),
                   graphNode("playerLocation", "Bridge")};
    BuiltGraph empty(plain);
    BuiltGraph level(spots);
    ASSERT_TRUE(empty.built && level.built);
    DebugMenu menu;
    auto* root = new DebugMenuWindow;
    menu.push(root);
    auto* page = new TeleportPage;
    DebugMenu::addItem(root, page);

    world.levelGraph = &empty.graph;
    page->activate();
    EXPECT_EQ(labelsOf(page), std::vector<std::string>{"No PlayerLocation nodes in level"});
    // Closes the page, so the next press rebuilds the rows from the new graph.
    page->activate();

    world.levelGraph = &level.graph;
    page->activate();
    ASSERT_EQ(labelsOf(page), (std::vector<std::string>{"Bridge", "tower"}));
    page->children[1]->activate();
    EXPECT_NE(world.levelRequest->playerPlacement, nullptr) << "the location warps the player";
    EXPECT_TRUE(root->closeRequest);

    world.levelRequest->playerPlacement = nullptr;
    root->closeRequest = false;
    world.levelGraph = &empty.graph; // the level changed under the open page
    // The page still shows Bridge and tower, but they belong to a graph that is no longer current.
    // The press must neither place the player nor close the menu, as the node behind the row may
    // no longer exist.
    page->children[0]->activate();
    EXPECT_EQ(world.levelRequest->playerPlacement, nullptr);
    EXPECT_FALSE(root->closeRequest);
    // The world was declared before the graphs and is destroyed after them, so its pointer is
    // cleared here.
    world.levelGraph = nullptr;
    fw::setGameInstance(nullptr);
}

TEST(DebugRootPage, OptionsPageListsListedOptionsSortedWithoutCase)
{
    DebugOption* upper = nullptr;
    DebugOption* lower = nullptr;
    DebugOption* hidden = nullptr;
    // Plain character order would put Upper first, since capital Z sorts before small z. Ignoring
    // case, the names first differ at l and u, so lower leads. The hidden option leaves the last
    // arguments at their defaults and must not be listed.
    registerDebugOption(upper, "Zz test/Upper", 1, 0, 2, 1, nullptr);
    registerDebugOption(lower, "zz test/lower", 7, 5, 30, 1, nullptr);
    registerDebugOption(hidden, "zz test/hidden", 0, 0, 2);
    Held<DebugOptionsPage> page(new DebugOptionsPage);
    DebugMenuItem::toggleExpand(page.item, 0);
    std::vector<std::string> ours;
    for (const std::string& label : labelsOf(page.item))
        if (label.rfind("zz test", 0) == 0 || label.rfind("Zz test", 0) == 0)
            ours.push_back(label);
    EXPECT_EQ(ours, (std::vector<std::string>{"zz test/lower: 7", "Zz test/Upper: 1"}));
}

TEST(DebugRootPage, CameraFileWritesTheOrientationItReadsBack)
{
    // Forward along +x: the rotation turns y onto x.
    const Quat rotation = quatFromEuler({0.0f, 0.0f, -1.5707964f}, EULER_XYZ);
    std::tm when{};
    // tm counts years from 1900 and months from 0, so 107 and 3 mean 2007 and April; weekday 1 is
    // Monday.
    when.tm_year = 107;
    when.tm_mon = 3;
    when.tm_mday = 9;
    when.tm_wday = 1;
    when.tm_hour = 8;
    when.tm_min = 5;
    when.tm_sec = 3;
    std::FILE* file = std::tmpfile();
    const Vec3 player{4.0f, 5.0f, 6.0f};
    const Quat playerRotation = rotation;
    writeCameraInfo(file, "levels/sample", when, {1.0f, 2.0f, 3.0f}, rotation, &player, &playerRotation);
    const std::string text = readAll(file);
    EXPECT_EQ(text, "level: levels/sample\n"
                    "time: Mon Apr  9 08:05:03 2007\n"
                    "cameraPos: 1.000000 2.000000 3.000000\n"
                    "cameraOrient: 90.000000 0.000000 -90.000000\n"
                    "playerPos: 4.000000 5.000000 6.000000\n"
                    "playerOrient: 0.000000 0.000000 -90.000000\n");
    std::rewind(file);
    CameraInfo info;
    ASSERT_TRUE(readCameraInfoFile(file, info));
    std::fclose(file);
    Vec3 forward;
    quatAxisY(forward, info.cameraRotation);
    EXPECT_NEAR(forward.x, 1.0f, 1e-5f);
    EXPECT_NEAR(forward.y, 0.0f, 1e-5f);
    EXPECT_NEAR(forward.z, 0.0f, 1e-5f);
    EXPECT_EQ(info.cameraPosition.z, 3.0f);
    ASSERT_TRUE(info.hasPlayer);
    EXPECT_EQ(info.playerPosition.y, 5.0f);
}

TEST(DebugRootPage, UnparsableCameraLinesReadNothing)
{
    struct Case {
        const char* what;
        const char* text;
        bool camera;
        bool player;
    };
    // The camera counts as read only when both its lines parse, and the player likewise: a lone
    // playerPos leaves hasPlayer false but does not spoil the camera.
    const Case cases[] = {
        {"no camera orientation", "level: a\ntime: b\ncameraPos: 1 2 3\n", false, false},
        {"garbled position", "level: a\ntime: b\ncameraPos: x y z\ncameraOrient: 90 0 0\n", false, false},
        {"camera only", "level: a\ntime: b\ncameraPos: 1 2 3\ncameraOrient: 90 0 0\n", true, false},
        {"half a player", "level: a\ntime: b\ncameraPos: 1 2 3\ncameraOrient: 90 0 0\nplayerPos: 1 2 3\n",
         true, false},
    };
    for (const Case& c : cases) {
        std::FILE* file = fileWith(c.text);
        CameraInfo info;
        info.cameraPosition = {9.0f, 9.0f, 9.0f};
        EXPECT_EQ(readCameraInfoFile(file, info), c.camera) << c.what;
        EXPECT_EQ(info.hasPlayer, c.player) << c.what;
        if (!c.camera) {
            EXPECT_EQ(info.cameraPosition.x, 9.0f) << c.what << ": left as it was";
        }
        std::fclose(file);
    }
}

TEST(DebugRootPage, CameraFileLivesOnTheDesktop)
{
    {
        ScopedEnvironment home("HOME", "/home/tester");
        EXPECT_EQ(cameraInfoPath(), "/home/tester/Desktop/CameraPos.txt");
    }
    // With no home folder the bare file name remains, relative to the current folder. The first
    // override ends with its block, before this one starts.
    ScopedEnvironment none("HOME", nullptr);
    EXPECT_EQ(cameraInfoPath(), "CameraPos.txt");
}

} // namespace
