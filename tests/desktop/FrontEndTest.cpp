// The front end on a real desktop at three sizes: the game started with no level under an X server
// of its own, in real time, its window read back and driven as a player does, with the keys and
// the mouse. The main menu lies in the middle of the window; S moves its selection to "Credits"
// and Space opens them; back on the menu the pointer over "Castle smash" selects it and a click
// opens the match set-up, where the pointer selects a row and the left arrow key steps its value.
#include "tests/desktop/DesktopGame.h"
#include "tests/desktop/Screen.h"
#include "tests/support/SampleColours.h"
#include "tests/support/TempDir.h"

#include <X11/keysym.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace samplecolours;

// The dark name on the backdrop's band.
bool isBandLettering(u32 p)
{
    return red(p) < 120 && green(p) < 120;
}
// The labels' lilac, bluer than the white title's edges smoothed into the indigo, which come near
// its colour.
bool isLabelLilac(u32 p)
{
    return isLilac(p) && blue(p) - red(p) >= 25;
}

// A row's text changed: at least this many of its pixels differ (nothing else in the set-up
// moves).
constexpr int kChangedPixels = 50;

// A menu as the window shows it over the backdrop's band: the band (rows gold across most of the
// window), the name on it, the title's white line above it and the labels' lines.
struct Menu {
    Found band;
    Found lettering;
    Found title;
    Labels labels;

    int rows() const { return int(labels.lines.size()); }
    const Found& label(int index) const { return labels.lines[std::size_t(index)]; }
    // The label's rows across the window.
    Area row(int index) const { return {0, label(index).box.top, band.box.right, label(index).box.bottom}; }
};

// belowTitle: the labels are those below the title (the main menu's); otherwise all above the band.
Menu readMenu(const Picture& picture, bool belowTitle)
{
    Menu menu;
    if (picture.pixels.empty())
        return menu;
    for (const Found& band : lines(picture, whole(picture), isBandGold, picture.width * 3 / 5, 2))
        if (band.pixels > menu.band.pixels)
            menu.band = band;
    if (menu.band.pixels == 0)
        return menu;
    menu.lettering = find(picture, menu.band.box, isBandLettering);
    const Area above = {0, 0, picture.width, menu.band.box.top};
    const std::vector<Found> white = lines(picture, above, isWhite, 2, 3);
    if (!white.empty())
        menu.title = white.front();
    const Area labels = {0, belowTitle ? menu.title.box.bottom + 1 : 0, picture.width, menu.band.box.top};
    menu.labels = readLabels(picture, labels, isLabelLilac, isSelectedGold);
    return menu;
}

// The main menu: the title above "Play", "Credits" and "Castle smash".
bool isMainMenu(const Menu& menu)
{
    return menu.band.pixels > 0 && menu.title.pixels > 0 && menu.rows() == 3;
}

std::string describe(const Menu& menu)
{
    return "\nthe band " + describe(menu.band.box) + ", its name " + describe(menu.lettering.box) +
           ", the title " + describe(menu.title.box) + ", the labels" + describe(menu.labels);
}

class DesktopFrontEnd : public testing::TestWithParam<DesktopSize> {};

TEST_P(DesktopFrontEnd, TheMenusLieInTheWindowAndAnswerTheKeysAndTheMouse)
{
    TempDir dir;
    DesktopGame game(GetParam().width, GetParam().height, "");
    ASSERT_TRUE(game.start(kStartSeconds));
    ASSERT_TRUE(game.waitForOutput("menus: main menu\n", kStartSeconds)) << "no main menu" << game.report();
    Picture picture;
    Menu menu;
    // The main menu at rest (it slides in) with that label selected (-1: any).
    const auto mainMenuWith = [&](int selected) {
        return [&menu, selected, rest = AtRest(game)](const Picture& shown) mutable {
            menu = readMenu(shown, true);
            return rest(describe(menu)) && isMainMenu(menu) &&
                   (selected < 0 || menu.labels.selected == selected);
        };
    };
    ASSERT_TRUE(game.waitForPicture(mainMenuWith(0), kAnswerSeconds, &picture))
        << "the window shows no main menu with \"Play\" selected" << describe(menu) << game.report();

    {
        SCOPED_TRACE("the main menu lies in the middle of the window");
        const int slack = centringTolerance(picture);
        EXPECT_EQ(menu.band.box.left, 0) << "the band runs across the window" << describe(menu);
        EXPECT_EQ(menu.band.box.right, picture.width) << describe(menu);
        EXPECT_LT(menu.band.box.bottom, picture.height) << "the backdrop below the band" << describe(menu);
        EXPECT_TRUE(centredAcross(picture, menu.lettering.box, slack))
            << "the name on the band" << describe(menu);
        EXPECT_TRUE(centredAcross(picture, menu.title.box, slack)) << "the title" << describe(menu);
        const char* names[] = {"Play", "Credits", "Castle smash"};
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(centredAcross(picture, menu.label(i).box, slack))
                << "\"" << names[i] << "\"" << describe(menu);
    }

    // S moves the selection down, to "Credits", and Space chooses it.
    game.tap(XK_s);
    const bool moved = game.waitForPicture(mainMenuWith(1), kAnswerSeconds);
    EXPECT_TRUE(moved) << "S did not move the selection from \"Play\" to \"Credits\"" << describe(menu)
                       << game.report();
    if (!moved) {
        // The checks after it still run when the pointer can select "Credits" instead.
        ASSERT_TRUE(isMainMenu(menu)) << describe(menu);
        game.pointAt(menu.label(1).middleX(), menu.label(1).middleY());
        ASSERT_TRUE(game.waitForPicture(mainMenuWith(1), kAnswerSeconds))
            << "neither S nor the pointer selects \"Credits\"" << describe(menu) << game.report();
    }
    game.tap(XK_space);
    ASSERT_TRUE(game.waitForOutput("menus: credits\n", kAnswerSeconds))
        << "Space on \"Credits\" did not open the credits" << game.report();
    EXPECT_TRUE(game.waitForPicture(
        [](const Picture& shown) {
            return find(shown, whole(shown), isWineRed).pixels > shown.width * shown.height / 2;
        },
        kAnswerSeconds))
        << "the credits' wine-red backdrop does not fill the window" << game.report();

    // Escape leaves the credits (the roll's end would too, later).
    game.tap(XK_Escape);
    ASSERT_TRUE(game.waitForOutput("menus: main menu\n", 3 * kAnswerSeconds, 2))
        << "the credits did not go back to the main menu" << game.report();
    ASSERT_TRUE(game.waitForPicture(mainMenuWith(-1), kAnswerSeconds))
        << "the main menu did not show again" << describe(menu) << game.report();

    // The pointer over "Castle smash" selects it, and a click takes it.
    const Found smash = menu.label(2);
    game.pointAt(smash.middleX(), smash.middleY());
    EXPECT_TRUE(game.waitForPicture(mainMenuWith(2), kAnswerSeconds))
        << "the pointer over \"Castle smash\" did not select it" << describe(menu) << game.report();
    game.click();
    ASSERT_TRUE(game.waitForOutput("menus: castle smash set-up\n", kAnswerSeconds))
        << "a click on \"Castle smash\" did not open its set-up" << game.report();

    // The set-up's eight rows over the band, its two help lines below them.
    constexpr int kRows = 8;
    constexpr int kFieldRow = 4;
    const auto setUpWith = [&](int selected) {
        return [&menu, selected, rest = AtRest(game)](const Picture& shown) mutable {
            menu = readMenu(shown, false);
            return rest(describe(menu)) && menu.rows() >= kRows &&
                   (selected < 0 ? menu.labels.selected >= 0 && menu.labels.selected < kRows
                                 : menu.labels.selected == selected);
        };
    };
    ASSERT_TRUE(game.waitForPicture(setUpWith(-1), kAnswerSeconds))
        << "the window shows no set-up rows" << describe(menu) << game.report();
    const Found field = menu.label(kFieldRow);
    game.pointAt(field.middleX(), field.middleY());
    EXPECT_TRUE(game.waitForPicture(setUpWith(kFieldRow), kAnswerSeconds, &picture))
        << "the pointer over the set-up's \"Field\" row did not select it" << describe(menu) << game.report();

    // The left arrow key steps the selected row's value: the row's text changes.
    ASSERT_GE(menu.labels.selected, 0);
    const Area row = menu.row(menu.labels.selected);
    const Picture before = picture;
    game.tap(XK_Left);
    EXPECT_TRUE(game.waitForPicture(
        [&](const Picture& shown) { return differing(before, shown, row) > kChangedPixels; }, kAnswerSeconds))
        << "the left arrow key did not step the selected row " << describe(row) << game.report();

    EXPECT_EQ(game.closeWindow(kAnswerSeconds), 0)
        << "closing the window did not end the game cleanly" << game.report();
    EXPECT_FALSE(std::filesystem::exists("crashlog.txt")) << readWholeFile("crashlog.txt");
}

INSTANTIATE_TEST_SUITE_P(Desktops, DesktopFrontEnd, testing::ValuesIn(kDesktopSizes), desktopName);

} // namespace
