/*
 * Exercises the debug labels and the text cursor as plain data, without starting the renderer.
 * Labels go through one global queue that outlives a test, so the tests that fill it empty it
 * before they leave. The cursor tests lay out a tiny font with whole-number advances and read back
 * the pen and the line origin, which makes each expected position a small sum. The last test runs
 * the draw call with no default font and checks that the world matrix stays as it was.
 */
#include "render/DebugText.h"

#include "render/Frame.h"
#include "tests/support/Fonts.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// 'x' advances 1 font unit, 'y' 2; a line is 5 + 2 units high.
resbuild::FontSpec cursorFont()
{
    resbuild::FontSpec spec;
    spec.lineHeight = 9; // not the line step of the cursor
    spec.ascent = 5;
    spec.descent = 2;
    spec.glyphs = {testGlyph('x', 1), testGlyph('y', 2)};
    return spec;
}

TextCursor cursorAt(const Font* font, Vec3 origin)
{
    TextCursor cursor;
    cursor.font = font;
    // Both start at the origin: glyphs move the pen, and a newline returns it to the line origin
    // one line further down.
    cursor.lineOrigin = cursor.pen = origin;
    cursor.right = {1, 0, 0};
    cursor.up = {0, 0, 0.5f};
    return cursor;
}

TEST(DebugText, EntriesKeepAtMost79CharactersAndCopyThem)
{
    const f32 at[3] = {1, 2, 3}, colour[4] = {1, 0, 0, 1};
    const std::string long100(100, 'q');
    DebugText entry(at, colour, long100.c_str());
    EXPECT_EQ(std::string(entry.text), std::string(79, 'q'));
    DebugText copy = DebugText(at, colour, nullptr);
    EXPECT_STREQ(copy.text, "");
    copy = entry;
    EXPECT_EQ(std::string(copy.text), std::string(79, 'q'));
    EXPECT_EQ(copy.position[2], 3.0f);
    EXPECT_EQ(copy.colour[0], 1.0f);
}

TEST(DebugText, QueuedLabelsFollowTheMatrixInCallOrder)
{
    clearDebugText();
    Matrix44 world;
    mat44FromScale(world, 2.0f, 2.0f, 2.0f);
    world.setRow(3, {10, 20, 30});
    const f32 local[3] = {1, 2, 3}, colour[4] = {0, 1, 0, 1};
    // Scale first, then the translation row: x = 1 * 2 + 10 = 12 and z = 3 * 2 + 30 = 36.
    queueDebugText3D(world, local, "first", colour);
    // A null text still takes a place in the queue, as an empty label.
    queueDebugText3D(world, local, nullptr, colour);
    ASSERT_EQ(getDebugTextList().size(), 2u);
    EXPECT_EQ(getDebugTextList()[0].position[0], 12.0f);
    EXPECT_EQ(getDebugTextList()[0].position[2], 36.0f);
    EXPECT_STREQ(getDebugTextList()[0].text, "first");
    EXPECT_STREQ(getDebugTextList()[1].text, "");
    clearDebugText();
    EXPECT_TRUE(getDebugTextList().empty());
}

TEST(DebugText, LabelsKeepTheirScreenSizeBetweenOneAndFifteenUnits)
{
    // The scale is 0.003125 times the distance, held between 1 and 15: 8 gives 0.025, while 30
    // counts as 15.
    const std::pair<f32, f32> cases[] = {
        {0.5f, 0.003125f}, {1.0f, 0.003125f}, {8.0f, 0.025f}, {15.0f, 0.046875f}, {30.0f, 0.046875f}};
    for (const auto& [distance, scale] : cases)
        EXPECT_FLOAT_EQ(debugTextScale(distance), scale) << distance;
}

TEST(DebugText, NewlinesStartTheNextLineBelowAtTheLineOrigin)
{
    FontResource font(cursorFont());
    TextCursor cursor = cursorAt(font.font(), {3, 0, 0});
    cursor.drawLines("x\ny");
    EXPECT_EQ(cursor.lineOrigin.x, 3.0f);
    EXPECT_EQ(cursor.lineOrigin.z, -3.5f); // (5 + 2) lines of up 0.5
    EXPECT_EQ(cursor.pen.x, 5.0f);
    EXPECT_EQ(cursor.pen.z, -3.5f);

    TextCursor ending = cursorAt(font.font(), {0, 0, 0});
    ending.drawLines("xy\n");
    EXPECT_EQ(ending.pen.x, 0.0f); // at the start of an empty next line
    EXPECT_EQ(ending.pen.z, -3.5f);

    const u16 wide[] = {'y', '\n', '\n', 'y', 'x', 0};
    TextCursor wideCursor = cursorAt(font.font(), {0, 0, 0});
    // Two newlines drop the line by 2 * 3.5 = 7, and y and x then advance 2 + 1 from its start.
    wideCursor.drawLinesW(wide);
    EXPECT_EQ(wideCursor.pen.x, 3.0f);
    EXPECT_EQ(wideCursor.pen.z, -7.0f);
}

TEST(DebugText, TabsMoveToTheColumnAndWrapWhenPastIt)
{
    FontResource font(cursorFont());
    TextCursor cursor = cursorAt(font.font(), {0, 0, 0});
    cursor.right = {2, 0, 0};
    cursor.drawLines("y"); // pen 4 units along: column 2
    cursor.tab(true, 3.0f);
    EXPECT_EQ(cursor.pen.x, 6.0f);
    EXPECT_EQ(cursor.pen.z, 0.0f);
    cursor.drawLines("yy"); // column 7
    // Without wrapping the pen goes back from column 7 to column 5 on the same line.
    cursor.tab(false, 5.0f);
    EXPECT_EQ(cursor.pen.x, 10.0f);
    EXPECT_EQ(cursor.pen.z, 0.0f);
    cursor.drawLines("x"); // column 6
    // Column 5 is behind column 6, so with wrapping the pen lands on it one line lower.
    cursor.tab(true, 5.0f);
    EXPECT_EQ(cursor.pen.x, 10.0f);
    EXPECT_EQ(cursor.pen.z, -3.5f);
}

TEST(DebugText, FormattedTextOfAnyLengthIsDrawnWhole)
{
    FontResource font(cursorFont());
    TextCursor cursor = cursorAt(font.font(), {0, 0, 0});
    const std::string many(1300, 'x');
    cursor.printf("%s%d", many.c_str(), 7); // '7' is not in the font: it advances 0
    EXPECT_EQ(cursor.pen.x, 1300.0f);
    cursor.printf("y%c", 'y');
    EXPECT_EQ(cursor.pen.x, 1304.0f);
}

TEST(DebugText, NothingIsDrawnWithoutADefaultFont)
{
    Font::setDefault(nullptr);
    Matrix44 world;
    mat44FromScale(world, 3.0f, 3.0f, 3.0f);
    // A world matrix that the label drawing would have to replace; finding the 3 again shows it
    // returned before touching it.
    gfx::setWorld(world);
    const f32 at[3] = {0, 0, 0}, colour[4] = {1, 1, 1, 1};
    queueDebugText3D(world, at, "label", colour);
    drawDebugText3D();
    EXPECT_EQ(gfx::g_frame.world(0, 0), 3.0f);
    clearDebugText();
}

} // namespace
