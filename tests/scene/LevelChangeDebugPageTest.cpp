/*
 * Checks the debug menu page that lists the levels, and the level change that follows when a row
 * is chosen. The fixture gives the page a permanent resource group to load its level list into,
 * and takes it away again afterwards. The last test needs no resources: it follows a chosen path
 * through the menu row into the shared request, then fills a request directly to cover the other
 * kinds of path.
 */
#include "scene/LevelChangeDebugPage.h"

#include "core/ResourceManager.h"
#include "tests/scene/SceneContextScope.h"
#include "tests/support/MenuRows.h"
#include "tests/support/ResourceFiles.h"
#include "tests/support/TempDir.h"
#include "tools/resbuild/ListResourceWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The permanent group of a test, over a pool of its own, emptied and gone at the end.
class LevelChangeDebugPage : public testing::Test {
protected:
    LevelChangeDebugPage()
    {
        group = createResourceGroup(1 << 16, 8);
        setPermanentGroup(group);
    }
    ~LevelChangeDebugPage() override
    {
        DebugModeController::instance().menu.clear();
        // The permanent group is unset before it is destroyed, so the process-wide setting does
        // not go on naming a group that is gone.
        setPermanentGroup(nullptr);
        destroyResourceGroup(group);
    }

    TempDir dir;
    ResourceGroup* group = nullptr;
};

TEST_F(LevelChangeDebugPage, ListsTheLevelListsEntriesAndClosesBackToItsLabel)
{
    resbuild::ResourceFileWriter writer;
    // The entries are written out of order on purpose: the page must sort them, which puts
    // levels/sample ahead of levels/tower.
    writer.add("levellist", makeResourceTag("minf"),
               resbuild::writeLevelList({"levels/tower", "movies/scenes/bridge", "levels/sample"}));
    writeResourceFile("levellist.res", writer);
    DebugMenu menu;
    auto* root = new DebugMenuWindow;
    menu.push(root);
    auto* page = new LevelChangePage;
    DebugMenu::addItem(root, page);
    page->activate();
    EXPECT_EQ(labelsOf(page),
              (std::vector<std::string>{"levels/sample", "levels/tower", "movies/scenes/bridge"}));
    // A changed label gives the second activation something to undo, since closing the page has to
    // restore its own text.
    page->setLabel("elsewhere");
    page->activate();
    EXPECT_TRUE(page->children.empty());
    EXPECT_STREQ(page->label.c_str(), "Change level...");
    EXPECT_NE(ResourceManager::find("levellist", makeResourceTag("minf")), nullptr)
        << "the list stays loaded";
}

TEST_F(LevelChangeDebugPage, WithoutALevelListSaysSo)
{
    auto* page = new LevelChangePage;
    // This page joins no menu, so the test holds the reference itself and drops it at the end.
    page->addReference();
    page->activate();
    EXPECT_EQ(labelsOf(page), std::vector<std::string>{"Couldn't get level list resource."});
    page->release();
}

TEST(LevelChangeChoice, FillsTheRequestAndClosesTheMenu)
{
    scenetest::SceneContextScope scene;
    fw::LevelRequestHolder holder;
    scene.levelRequest = &holder;
    DebugMenu menu;
    auto* root = new DebugMenuWindow;
    menu.push(root);
    DebugMenuItem* movie = addActionRow(root, "movies/scenes/bridge", LevelChangePage::changeLevel);
    movie->activate();
    // The holder points at the one shared request rather than at a copy, so the addresses can be
    // compared.
    ASSERT_EQ(holder.levelChange, &debugLevelChangeRequest());
    EXPECT_STREQ(holder.levelChange->levelPath, "");
    EXPECT_STREQ(holder.levelChange->cutScenePath, "movies/scenes/bridge");
    EXPECT_STREQ(holder.levelChange->startSpotName, "startspot");
    EXPECT_EQ(menu.top(), nullptr) << "the root window left the stack";

    fw::LevelChangeRequest request;
    fillLevelChangeRequest(request, "levels/sample");
    EXPECT_STREQ(request.levelPath, "levels/sample");
    EXPECT_STREQ(request.cutScenePath, "");
    EXPECT_STREQ(request.startSpotName, "");
    // The folder here is "scene", not "scenes", so the path counts as a level and not as a cut
    // scene.
    fillLevelChangeRequest(request, "movies/scene/almost");
    EXPECT_STREQ(request.levelPath, "movies/scene/almost");
}

} // namespace
