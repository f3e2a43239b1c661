// The sample level on a real desktop at three sizes: the game started in "levels/sample" under an
// X server of its own, in real time, its window read back and driven with the keys and the mouse.
// The welcome dialog slides in as play begins, whole in the middle of the window, and the pointer
// over "Close" selects it; once the level's timer has closed it, Escape pauses the game, the
// picture dimmed under "Paused" and its three entries, the pointer over an entry selects it, and
// Escape again resumes play.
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

// The dialog's pale blue, bluer than the white title's edges smoothed into the teal, which come
// near its colour.
bool isButtonBlue(u32 p)
{
    return isDialogBlue(p) && blue(p) - red(p) >= 45;
}
// Bright enough that the pause's dim leaves nothing of it.
bool isBright(u32 p)
{
    return red(p) > 110 || green(p) > 110 || blue(p) > 110;
}

// The welcome dialog as the window shows it: the panel's box and its two buttons.
struct Dialog {
    Found panel;
    Labels buttons;
};

Dialog readDialog(const Picture& picture)
{
    Dialog dialog;
    if (picture.pixels.empty())
        return dialog;
    // The panel is solid teal inside its gold frame, its rows teal across a fifth of the window
    // and more (the HUD's dimmed key comes near the colour, in a few pixels).
    for (const Found& rows : lines(picture, whole(picture), isPanelTeal, picture.width / 5, 2))
        if (rows.pixels > dialog.panel.pixels)
            dialog.panel = rows;
    if (dialog.panel.pixels > 0)
        dialog.buttons = readLabels(picture, dialog.panel.box, isButtonBlue, isDialogGold);
    return dialog;
}

// The pause menu: the title in the window's top fifth, the entries between it and the scroll.
struct PauseMenu {
    Found title;
    Found scroll;
    Labels entries;
    bool dimmed = false; // nothing bright left in the corner left of the title
};

PauseMenu readPauseMenu(const Picture& picture)
{
    PauseMenu menu;
    if (picture.pixels.empty())
        return menu;
    menu.title = find(picture, part(picture, 0, 0, 1, 0.2), isTitleOrange);
    menu.scroll = find(picture, whole(picture), isParchment);
    menu.dimmed = find(picture, part(picture, 0, 0, 0.15, 0.33), isBright).pixels == 0;
    if (menu.title.pixels > 0 && menu.scroll.pixels > 0)
        menu.entries = readLabels(picture, {0, menu.title.box.bottom + 1, picture.width, menu.scroll.box.top},
                                  isEntryText, isSelectedGreen);
    return menu;
}

bool isPaused(const PauseMenu& menu)
{
    return menu.dimmed && menu.title.pixels > 0 && menu.entries.lines.size() == 3;
}

// Play, bright, with neither the pause menu's scroll nor the welcome dialog over it.
bool isPlay(const Picture& picture, const PauseMenu& menu)
{
    const int few = picture.width * picture.height / 100;
    return !menu.dimmed && menu.scroll.pixels < few && readDialog(picture).panel.pixels < few;
}

std::string describe(const Dialog& dialog)
{
    return "\nthe panel " + describe(dialog.panel.box) + ", its buttons" + describe(dialog.buttons);
}
std::string describe(const PauseMenu& menu)
{
    return "\nthe title " + describe(menu.title.box) + ", the scroll " + describe(menu.scroll.box) +
           ", the entries" + describe(menu.entries) + (menu.dimmed ? ", dimmed" : ", not dimmed");
}

bool inside(const Picture& picture, const Area& box)
{
    return box.left > 0 && box.top > 0 && box.right < picture.width && box.bottom < picture.height;
}

class DesktopPlay : public testing::TestWithParam<DesktopSize> {};

TEST_P(DesktopPlay, TheDialogAndThePauseMenuLieInTheWindowAndAnswerTheKeysAndTheMouse)
{
    TempDir dir;
    DesktopGame game(GetParam().width, GetParam().height, "levels/sample");
    ASSERT_TRUE(game.start(kStartSeconds));
    ASSERT_TRUE(game.waitForOutput("sample: the level-start thread woke\n", kStartSeconds))
        << "play did not begin" << game.report();

    // The dialog slides in from the left and stops in the middle of the window; its first button,
    // "Talk to the keeper", is selected. The level's timer closes it three seconds after it opened.
    Picture picture;
    Dialog dialog;
    const bool dialogShown = game.waitForPicture(
        [&, rest = AtRest(game)](const Picture& shown) mutable {
            dialog = readDialog(shown);
            return rest(describe(dialog)) && dialog.panel.pixels > 0 && dialog.buttons.lines.size() == 2 &&
                   dialog.buttons.selected == 0;
        },
        kAnswerSeconds, &picture);
    EXPECT_TRUE(dialogShown)
        << "the window shows no welcome dialog at rest with \"Talk to the keeper\" selected"
        << describe(dialog) << game.report();
    if (dialogShown) {
        EXPECT_TRUE(inside(picture, dialog.panel.box))
            << "the dialog is cut by the window's edge" << describe(dialog);
        EXPECT_TRUE(centred(picture, dialog.panel.box, centringTolerance(picture)))
            << "the dialog is not in the middle of the window" << describe(dialog);
        const Found close = dialog.buttons.lines[1];
        game.pointAt(close.middleX(), close.middleY());
        EXPECT_TRUE(game.waitForOutput("sample: menu selects 1\n", kAnswerSeconds))
            << "the pointer over \"Close\" did not select it" << game.report();
    }
    ASSERT_TRUE(game.waitForOutput("sample: the welcome dialog closed\n", kAnswerSeconds))
        << "the welcome dialog did not close" << game.report();
    game.park();

    // Escape pauses: the game, bright before, dims under the title and the entries.
    PauseMenu menu;
    ASSERT_TRUE(game.waitForPicture(
        [&](const Picture& shown) {
            menu = readPauseMenu(shown);
            return isPlay(shown, menu);
        },
        kAnswerSeconds))
        << "no bright play once the dialog has closed" << describe(menu) << game.report();
    game.tap(XK_Escape);
    ASSERT_TRUE(game.waitForPicture(
        [&, rest = AtRest(game)](const Picture& shown) mutable {
            menu = readPauseMenu(shown);
            return rest(describe(menu)) && isPaused(menu);
        },
        kAnswerSeconds, &picture))
        << "Escape did not pause the game: no dimmed picture under \"Paused\" and three entries"
        << describe(menu) << game.report();
    {
        SCOPED_TRACE("the pause menu lies in the middle of the window");
        const int slack = centringTolerance(picture);
        EXPECT_TRUE(centredAcross(picture, menu.title.box, slack)) << "\"Paused\"" << describe(menu);
        for (const Found& entry : menu.entries.lines)
            EXPECT_TRUE(centredAcross(picture, entry.box, slack)) << "an entry" << describe(menu);
        EXPECT_TRUE(inside(picture, menu.scroll.box)) << "the quest scroll" << describe(menu);
        EXPECT_TRUE(centredAcross(picture, menu.scroll.box, slack)) << "the quest scroll" << describe(menu);
    }

    // The pointer over the last entry, "Restart the level", selects it. The selected entry grows
    // and the pointer is drawn over it, so the entries are told apart by the rows they stood in.
    const Found restart = menu.entries.lines[2];
    const auto rowOf = [&](const Found& entry) {
        return Area{0, entry.box.top, picture.width, entry.box.bottom};
    };
    const Area restartRow = rowOf(restart), resumeRow = rowOf(menu.entries.lines[0]);
    game.pointAt(restart.middleX(), restart.middleY());
    EXPECT_TRUE(game.waitForPicture(
        [&](const Picture& shown) {
            menu = readPauseMenu(shown);
            return menu.dimmed && find(shown, restartRow, isSelectedGreen).pixels > restart.pixels / 4 &&
                   find(shown, resumeRow, isSelectedGreen).pixels == 0;
        },
        kAnswerSeconds))
        << "the pointer over \"Restart the level\" did not select it" << describe(menu) << game.report();
    game.park();

    // Escape again resumes: the menu goes, the picture brightens and the level moves on.
    game.tap(XK_Escape);
    const bool resumed = game.waitForPicture(
        [&](const Picture& shown) {
            menu = readPauseMenu(shown);
            return isPlay(shown, menu);
        },
        kAnswerSeconds, &picture);
    EXPECT_TRUE(resumed) << "Escape did not resume play" << describe(menu) << game.report();
    if (resumed) {
        const Picture first = picture;
        EXPECT_TRUE(game.waitForPicture(
            [&](const Picture& shown) { return differing(first, shown, whole(shown)) > shown.width; },
            kAnswerSeconds))
            << "the level stands still after Escape" << game.report();
    }

    EXPECT_EQ(game.closeWindow(kAnswerSeconds), 0)
        << "closing the window did not end the game cleanly" << game.report();
    EXPECT_FALSE(std::filesystem::exists("crashlog.txt")) << readWholeFile("crashlog.txt");
}

INSTANTIATE_TEST_SUITE_P(Desktops, DesktopPlay, testing::ValuesIn(kDesktopSizes), desktopName);

} // namespace
