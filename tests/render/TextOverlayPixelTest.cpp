// The game's own text over the frame, in pixels: a text box, the dialog scroll and a two-line
// movie subtitle on the 640 x 480 headless target.
#include "tests/render/RenderFixture.h"

#include "app/states/DialogState.h"
#include "core/Matrix.h"
#include "core/Scheduler.h"
#include "render/Frame.h"
#include "render/PrimBatch.h"
#include "render/text/Font.h"
#include "render/text/Subtitles.h"
#include "render/text/UIUnits.h"
#include "script/ScriptState.h"
#include "tests/support/Fonts.h"
#include "tests/support/Scripts.h"
#include "ui/text/TextBoxManager.h"

#include <gtest/gtest.h>

namespace {

constexpr u32 kGrey = 0xFF808080;

// Glyph 'I': ink over x 1..5 and y 2..5 from the pen at scale 1, advance 10; the space glyph is
// 8 wide and 20 high (the text boxes' space width and line step) and never drawn.
resbuild::FontDescription inkFont()
{
    resbuild::FontDescription description = blockFont();
    description.lineHeight = 20;
    description.glyphs.push_back(testGlyph(' ', 8, 4, 20, 0, 0));
    return description;
}

class TextOverlayTest : public RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        gfx::beginFrame();
        gfx::setScreenSize(640, 480);
        gfx::setViewport(0, 0, 640, 480);
        computeUIUnits(640.0f, 480.0f);
        PrimBatch::flush();
        const f32 grey[4] = {128.0f / 255.0f, 128.0f / 255.0f, 128.0f / 255.0f, 1.0f};
        gfx::clear(grey, 3);
        Font::setDefault(font.font());
        Font::begin2D();
        Font::setTextTransform({1.0f, 1.0f});
    }
    void TearDown() override
    {
        PrimBatch::flush();
        gfx::endFrame();
        Font::setDefault(nullptr);
        if (g_luaState)
            closeScriptState();
        RenderTest::TearDown();
    }
    // The pixel whose centre is at (sx + 0.5, sy - 0.5) from the screen's centre, y up.
    u32 at(int sx, int sy)
    {
        PrimBatch::flush();
        return targetPixel(320 + sx, 240 - sy);
    }

    FontResource font{inkFont()};
};

TEST_F(TextOverlayTest, ABoxDrawsItsColourTaggedWordsOneLineBelowItsOrigin)
{
    createScriptState();
    ASSERT_EQ(runScript(g_luaState, "help = {text = '<c=ff0000ff>I</c> I', origin = {0, 0}}"), "");
    Scheduler scheduler;
    TextBoxManager boxes(&scheduler, nullptr);
    static const char kKey[] = "help";
    boxes.show(kKey);
    scheduler.secondsPerTick = 0.1f;
    scheduler.run(scheduler.currentTick + 1, 1.0f); // typed out at once
    boxes.drawAll();
    // The first line's pen: (0, -20). The red word, then a space and the word in the box colour.
    EXPECT_TRUE(colourNear(at(2, -16), 0xFFFF0000));
    EXPECT_EQ(at(7, -16), kGrey);
    EXPECT_TRUE(colourNear(at(22, -16), 0xFFFFFFFF));
    EXPECT_EQ(at(2, 4), kGrey) << "nothing on the origin's own row";
}

TEST_F(TextOverlayTest, TheDialogDrawsItsScrollAndCentredMessage)
{
    dialogText = "II";
    dialogMode = DIALOG_NO_BUTTONS;
    dialogVisible = 1;
    DialogState dialog;
    dialog.lines = breakDialogText(font.font(), dialogText, kDialogLineLimit);
    ASSERT_EQ(dialog.lines.size(), 1u);
    dialog.renderOverlay(false);
    // A middle piece of the scroll (untextured here: plain white) under the ink-coloured text
    // centred at (0.5, 0.5), the screen's centre: "II" is 20 wide, its pen 10 left of the centre.
    // At scale 0.75 the pen is 7.5 left of the centre and the first letter's ink covers x -6.75
    // to -3.75, y 1.5 to 3.75.
    EXPECT_TRUE(colourNear(at(0, -100), 0xFFFFFFFF));
    EXPECT_TRUE(colourNear(at(-6, 3), 0xFF331A33, 3));
    EXPECT_TRUE(colourNear(at(-2, 3), 0xFFFFFFFF)) << "between the letters";
    dialogVisible = 0;
    dialogText.clear();
}

TEST_F(TextOverlayTest, ASubtitleDrawsItsLinesLowInWhiteOverABlackShadow)
{
    SubtitleSet set;
    set.font = font.font();
    set.subtitles = new Subtitle[1];
    set.count = 1;
    set.loaded = 1;
    set.subtitles[0].start = 1.0f;
    set.subtitles[0].stop = 3.0f;
    set.subtitles[0].lineCount = 2;
    set.subtitles[0].lines[0] = "I";
    set.subtitles[0].lines[1] = "I";
    set.draw(2.0f);
    // Scale 0.75, row step 15: the first line's pen at (-3.75, -191), the second's 15 lower, near
    // the bottom edge; the white copy 2 left of and 2 above its black shadow.
    EXPECT_TRUE(colourNear(at(-2, -190), 0xFF000000));
    EXPECT_TRUE(colourNear(at(-4, -188), 0xFFFFFFFF));
    EXPECT_TRUE(colourNear(at(-2, -204), 0xFF000000));
    EXPECT_TRUE(colourNear(at(-4, -202), 0xFFFFFFFF));
    EXPECT_EQ(at(-4, -210), kGrey);
    EXPECT_EQ(at(-4, -180), kGrey) << "the rows above are the empty third and fourth";
    EXPECT_EQ(set.subtitles[0].shown, 1);
}

} // namespace
