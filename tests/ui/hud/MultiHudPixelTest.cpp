// The castle-smash HUD's split screen in pixels: the divider down the middle, the two portraits
// beside it (the right one mirrored) and the round markers at their outer edges, each drawn with
// art of its own colour on the 640 x 480 headless target; and its art looked up again once a
// loading group has finished.
#include "ui/hud/MultiHud.h"

#include "core/ResourceManager.h"
#include "core/Scheduler.h"
#include "render/Draw2D.h"
#include "scene/CameraStack.h"
#include "scene/SceneContext.h"
#include "tests/support/ResourceFiles.h"
#include "tests/support/TempDir.h"
#include "tests/ui/hud/OverlayPixelFixture.h"
#include "tools/resbuild/SurfaceWriter.h"
#include "world/smash/SmashRecord.h"

#include <gtest/gtest.h>

namespace {

constexpr u32 kClear = 0x00000000;
constexpr u32 kRed = 0xFFFF0000;
constexpr u32 kBlue = 0xFF0000FF;
constexpr u32 kGreen = 0xFF00FF00;
constexpr u32 kYellow = 0xFFFFFF00;
constexpr u32 kCyan = 0xFF00FFFF;
constexpr u32 kMagenta = 0xFFFF00FF;
constexpr u32 kOrange = 0xFFFF8000;

class StillCamera final : public CameraObject {
public:
    zym::Cell* currentCell() const override { return nullptr; }
};

ResourceGroup* answeredGroup = nullptr;
ResourceGroup* answerGroup(s32 key)
{
    return key == 2 ? answeredGroup : nullptr;
}

class MultiHudPixelTest : public OverlayPixelTest {
protected:
    void SetUp() override
    {
        OverlayPixelTest::SetUp();
        smash::SmashRecord& r = smash::smashRecord();
        r.active = true;
        r.state = smash::MS_ROUND_INTRO;
        r.gameType = 0;
        r.rounds = 3;
        r.character[0] = 0;
        r.character[1] = 1;
        r.roundWins[0] = 0;
        r.roundWins[1] = 1;
        r.wind = Vec3{0.0f, 0.0f, 0.0f};
        savedScene = sceneContext();
        scene = savedScene ? savedScene : &ownScene;
        savedStack = scene->cameraStack;
        scene->cameraStack = &cameras;
        setSceneContext(scene);
        cameras.push(&camera);
    }
    void TearDown() override
    {
        hud.unload();
        multiHudHost() = MultiHudHost{};
        cameras.clear();
        scene->cameraStack = savedStack;
        setSceneContext(savedScene);
        smash::smashRecord().active = false;
        smash::smashRecord().roundWins[1] = 0;
        OverlayPixelTest::TearDown();
    }
    // Loaded with every picture transparent but the divider, the portraits and the markers.
    void loadArt()
    {
        hud.load();
        gfx::TextureRecord* clear = solid(0, kClear);
        for (gfx::TextureRecord*& t : hud.textures)
            t = clear;
        hud.textures[MultiHud::kDividerTop - 1] = solid(1, kRed);
        hud.textures[MultiHud::kDividerBottom - 1] = solid(2, kBlue);
        hud.textures[MultiHud::kPortraitFirst - 1] = solid(3, kGreen);
        hud.textures[MultiHud::kPortraitFirst] = leftRight(4, kYellow, kCyan);
        hud.textures[MultiHud::kRoundEmpty - 1] = solid(5, kMagenta);
        hud.textures[MultiHud::kRoundFull - 1] = solid(6, kOrange);
        hud.titleFont = hud.bodyFont = font.font();
    }

    MultiHud hud;
    StillCamera camera;
    CameraStack cameras;
    SceneContext ownScene;
    SceneContext* savedScene = nullptr;
    SceneContext* scene = nullptr;
    CameraStack* savedStack = nullptr;
};

TEST_F(MultiHudPixelTest, TheDividerRunsDownTheMiddleBetweenThePortraits)
{
    loadArt();
    hud.draw();
    capture();
    EXPECT_TRUE(colourNear(at(0.58f, 0.52f), kRed, 8)) << "the upper piece, wide";
    EXPECT_TRUE(colourNear(at(0.5f, 0.85f), kBlue, 8)) << "the lower piece";
    EXPECT_EQ(at(0.58f, 0.85f), kOverlayGrey) << "the lower piece is narrow";
    EXPECT_EQ(at(0.25f, 0.5f), kOverlayGrey) << "the left half stays clear";
    EXPECT_EQ(at(0.75f, 0.5f), kOverlayGrey) << "the right half stays clear";
    EXPECT_TRUE(colourNear(at(0.469f, 0.19f), kGreen, 8)) << "side 0's portrait";
    // Side 1's portrait faces the other way: its art's right half shows on the left (filtered
    // between the two texels, so near rather than equal).
    EXPECT_TRUE(colourNear(at(0.525f, 0.19f), kCyan, 48)) << "side 1's portrait, left part";
    EXPECT_TRUE(colourNear(at(0.595f, 0.19f), kYellow, 48)) << "side 1's portrait, right part";
}

TEST_F(MultiHudPixelTest, RoundMarkersFillFromTheLowerOneWithTheRoundsWon)
{
    loadArt();
    hud.draw();
    capture();
    EXPECT_TRUE(colourNear(at(0.578f, 0.169f), kOrange, 8)) << "side 1's lower marker: won";
    EXPECT_TRUE(colourNear(at(0.578f, 0.131f), kMagenta, 8)) << "side 1's upper marker: not won";
    EXPECT_TRUE(colourNear(at(0.422f, 0.169f), kMagenta, 8)) << "side 0 has won none";
    EXPECT_TRUE(colourNear(at(0.422f, 0.131f), kMagenta, 8));
    EXPECT_FALSE(colourNear(at(0.422f, 0.15f), kMagenta, 8)) << "no middle marker of three rounds";

    smash::smashRecord().rounds = 5;
    smash::smashRecord().roundWins[0] = 2;
    clearGrey();
    hud.draw();
    capture();
    EXPECT_TRUE(colourNear(at(0.422f + 0.00665f, 0.15f + 0.0323f), kOrange, 8)) << "of five, the lowest";
    EXPECT_TRUE(colourNear(at(0.422f, 0.15f), kOrange, 8)) << "of five, the middle";
    EXPECT_TRUE(colourNear(at(0.422f + 0.00665f, 0.15f - 0.0323f), kMagenta, 8)) << "of five, the top";
}

TEST_F(MultiHudPixelTest, PortraitsFollowTheCharactersAndAnUnknownOneDrawsPlain)
{
    loadArt();
    for (u32 c = 0; c < 5; ++c) {
        smash::smashRecord().character[1] = c;
        EXPECT_EQ(hud.getPortrait(1), hud.textures[MultiHud::kPortraitFirst - 1 + c]) << c;
    }
    smash::smashRecord().character[0] = 5;
    EXPECT_EQ(hud.getPortrait(0), nullptr);
    EXPECT_EQ(hud.getPortrait(2), nullptr);
    hud.draw();
    capture();
    EXPECT_EQ(at(0.469f, 0.19f), 0xFFFFFFFF) << "an untextured white quad";
    smash::smashRecord().character[0] = 0;
    smash::smashRecord().character[1] = 1;
}

// Art that is still loading when the HUD loads is found by the first update after its group is
// done, without the load waiting for it.
TEST_F(MultiHudPixelTest, MissingArtIsLookedUpAgainOnceItsGroupHasLoaded)
{
    TempDir dir;
    resbuild::ResourceFileWriter writer;
    resbuild::SurfaceDescription texel;
    texel.frames = {{resbuild::argbTexels({0xFFFFFFFF})}};
    writer.add("menus/ingame_multiplayer/wind_oldman.tif", makeResourceTag("surf"),
               resbuild::writeSurface(texel));
    writeResourceFile("hud.res", writer);
    ResourceGroup* group = createResourceGroup(1 << 20, 8);
    answeredGroup = group;
    multiHudHost().resourceGroup = answerGroup;
    group->load("hud.res", false, false);
    ASSERT_TRUE(ResourceManager::isBusy(group));

    hud.load();
    EXPECT_TRUE(hud.loaded);
    EXPECT_EQ(hud.texture(MultiHud::kWindDial), nullptr);
    EXPECT_TRUE(hud.retryPending);
    hud.update(1.0f / 60.0f);
    EXPECT_EQ(hud.texture(MultiHud::kWindDial), nullptr) << "still loading";
    while (ResourceManager::isBusy(group))
        tickInstance();
    hud.update(1.0f / 60.0f);
    EXPECT_NE(hud.texture(MultiHud::kWindDial), nullptr);
    EXPECT_FALSE(hud.retryPending);

    // With nothing loading, a picture that is missing stays missing and nothing is owed.
    hud.load();
    EXPECT_FALSE(hud.retryPending);
    EXPECT_NE(hud.texture(MultiHud::kWindDial), nullptr);
    EXPECT_EQ(hud.texture(MultiHud::kTowerIcon), nullptr);

    hud.unload();
    destroyResourceGroup(group);
    answeredGroup = nullptr;
}

} // namespace
