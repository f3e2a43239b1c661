/*
 * Lays text out in text block widgets and compares the resulting lines, read back through Lua as
 * one string. A font with equal glyph widths makes the wrapping points exact, and the script
 * helpers build a block of a given width in characters and join its lines. laidOut() ties these
 * together: it runs a script that leaves a block in the global b and returns its lines. A table of
 * cases covers the wrapping rules, and separate tests cover long runs, the widget cache, wrong
 * values, missing sizes or fonts, and a callback that deletes the block.
 */
#include "ui/widgets/ZUvoTextBlock.h"

#include "tests/support/Fonts.h"
#include "tests/ui/widgets/MenuScriptFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Every printable character 10 font pixels wide: on the 640-pixel screen (widgetScaleFactor 1) one
// character is 10 / 640 = 1/64 of the plane, so widths add up exactly.
resbuild::FontDescription monospace()
{
    resbuild::FontDescription font;
    font.lineHeight = 12;
    font.ascent = 8;
    font.descent = 2;
    font.lineSpacingMetric = 10;
    font.lineGap = 2;
    // Covers codes 32 to 126, so a newline has no glyph and no width of its own.
    for (u16 code = 32; code < 127; ++code)
        font.glyphs.push_back(testGlyph(code, 10));
    return font;
}

// Lines of a block: a text line's text, or a line container's pieces joined by '+' with "#" for
// a widget that is no text; lines joined by '|'.
const char* const kLines =
    "function lines(b) "
    "  local out = {} "
    "  for i = 0, b:getProperty('childCount') - 1 do "
    "    local c = b:getChild(i) "
    "    local t = c:getProperty('text') "
    "    if t == nil then "
    "      local parts = {} "
    "      for j = 0, c:getProperty('childCount') - 1 do "
    "        parts[#parts + 1] = c:getChild(j):getProperty('text') or '#' "
    "      end "
    "      t = table.concat(parts, '+') "
    "    end "
    "    out[#out + 1] = t "
    "  end "
    "  return table.concat(out, '|') "
    "end "
    // A block wrapping at chars characters, in a container of that width
    // inside a root (the layout with codes wraps at its parent's width).
    "function block(chars, extra) "
    "  root = root or createWidget('root') "
    "  local holder = root:createWidget('container') "
    "  holder:setProperty('size', vec(chars / 64, 1)) "
    "  local b = holder:createWidget('textblock', extra) "
    "  b:setProperty('size', vec(chars / 64, 0.5)) "
    "  return b "
    "end "
    // An icon two characters wide for the code <star>; <none> makes nothing.
    "function star(line, code) say(code) "
    "  return line:createWidget('texture', {size = vec(2 / 64, 0.02)}) end "
    "function none(line, code) return nil end "
    "codes = {{code = '<star>', callback = 'star'}, {code = '<none>', callback = 'none'}}";

// The default font is global state, so each test installs its own and takes it away again.
class ZUvoTextBlockTest : public MenuScriptFixture {
protected:
    void SetUp() override
    {
        MenuScriptFixture::SetUp();
        font = std::make_unique<FontResource>(monospace());
        // The default is a plain pointer into the font resource held by the fixture, so the
        // resource must stay alive for as long as it is set.
        Font::setDefault(font->font());
        // Defines the helpers in this test's Lua state. The callbacks star and none are registered
        // by name, so they have to be globals.
        ASSERT_EQ(run(kLines), "");
    }
    void TearDown() override
    {
        // The base fixture goes first, while the font is still the default. The default is then
        // cleared before the font member is destroyed, so no dangling pointer is left behind.
        MenuScriptFixture::TearDown();
        Font::setDefault(nullptr);
    }
    // The lines of the block that the script text leaves in the global b.
    std::string laidOut(const std::string& code)
    {
        // A script error is returned in place of the lines, so a failing script shows its message
        // in the comparison.
        const std::string error = run(code.c_str());
        return error.empty() ? scriptValue(L, "lines(b)") : error;
    }

    std::unique_ptr<FontResource> font;
};

// The text is pasted between single quotes in a Lua script, so "\\n" here reaches Lua as the
// escape \n and becomes a newline. A single quote in the text would end the string early.
struct LayoutCase {
    const char* what;
    const char* text; // as a script string's source
    int chars;        // the block's width in characters
    bool codes;       // the two codes registered
    const char* lines;
};

// For example, "aaa bbb ccc" in 8 characters: "aaa bbb" takes 7 and the space makes 8, so "ccc"
// starts the next line. With "a_b c" in 3 characters, "a b" fills the width and the line still
// carries its ending space. In "<star> ab cd" at 5, the icon takes 2 and " ab" takes 3, which
// leaves no room for "cd".
const LayoutCase kLayoutCases[] = {
    {"a text that fits is one line", "hello world", 20, false, "hello world"},
    {"a line is cut after the last space that fits and ends with one space", "aaa bbb ccc", 8, false,
     "aaa bbb |ccc"},
    {"a hyphen stays at the end of its line, then the space", "well-known words", 8, false,
     "well- |known |words"},
    {"a newline ends a line, an empty one too", "a\\n\\nb", 20, false, "a||b"},
    {"a newline at the end adds no line", "a\\n", 20, false, "a"},
    {"an underscore shows as a space and never breaks", "a_b c", 3, false, "a b |c"},
    {"a word wider than the block stays whole", "abcdefghij k", 4, false, "abcdefghij |k"},
    {"the last word wraps like any other", "aa bb", 4, false, "aa |bb"},
    {"without codes '<' is a character", "a<b> c", 20, false, "a<b> c"},
    {"codes registered but no '<' in the text lay out plain", "plain words", 20, true, "plain words"},
    {"a code between words is a widget with the words beside it", "one <star> two three", 40, true,
     "one +#+ two three"},
    {"a token that matches no code shows as text", "x <moon> y", 40, true, "x +<moon>+ y"},
    {"a callback that makes no widget leaves its token as text", "x <none> y", 40, true, "x +<none>+ y"},
    {"a '<' that no '>' follows is plain text", "a <b c", 40, true, "a <b c"},
    {"after a code a word that does not fit starts the next line", "<star> ab cd", 5, true, "#+ ab |cd"},
};

class ZUvoTextBlockLayout : public ZUvoTextBlockTest, public testing::WithParamInterface<LayoutCase> {};

TEST_P(ZUvoTextBlockLayout, WrapsAsTheTokenizerSays)
{
    const LayoutCase& c = GetParam();
    // The codes are registered before the text is set, so the layout that is read back already
    // knows them.
    const std::string code = std::string("b = block(") + std::to_string(c.chars) + ") " +
                             (c.codes ? "b:setProperty('embeddedCode', codes) " : "") +
                             "b:setProperty('text', '" + c.text + "')";
    EXPECT_EQ(laidOut(code), c.lines);
}

INSTANTIATE_TEST_SUITE_P(Cases, ZUvoTextBlockLayout, testing::ValuesIn(kLayoutCases), caseName<LayoutCase>);

TEST_F(ZUvoTextBlockTest, ALongTextThatFitsIsOneLineBeyondTheTokenLimit)
{
    // The 300 characters fit in a block of 400, so the text is taken whole and the token limit
    // does not cut it.
    EXPECT_EQ(laidOut("b = block(400) b:setProperty('text', string.rep('a', 300))"), std::string(300, 'a'));
    // Wrapped, a run longer than the token limit keeps its first 254 bytes.
    EXPECT_EQ(laidOut("b = block(10) b:setProperty('text', string.rep('a', 300) .. ' b')"),
              std::string(254, 'a') + "|b")
        << "the space after it does not fit either";
}

TEST_F(ZUvoTextBlockTest, ACachedBlockReusesItsLineWidgets)
{
    // Widgets are compared by what tostring() gives for them. The size is set again before the
    // second text, so both layouts start from the same 8-character width.
    ASSERT_EQ(run("b = block(8, {cacheWidgets = true}) b:setProperty('text', 'aaa bbb ccc') "
                  "first = {tostring(b:getChild(0)), tostring(b:getChild(1))} "
                  "b:setProperty('size', vec(8 / 64, 0.5)) b:setProperty('text', 'ddd eee fff')"),
              "");
    EXPECT_EQ(scriptValue(L, "lines(b)"), "ddd eee |fff");
    EXPECT_EQ(scriptValue(L, "tostring(b:getChild(0)) == first[1] and tostring(b:getChild(1)) == first[2]"),
              "true");
    // The same with codes: lines and their pieces come back from the cache.
    ASSERT_EQ(run("c = block(40, {cacheWidgets = true}) c:setProperty('embeddedCode', codes) "
                  "c:setProperty('text', 'one <star> two') line = tostring(c:getChild(0)) "
                  "c:setProperty('size', vec(40 / 64, 0.5)) c:setProperty('text', 'six <star> ten')"),
              "");
    EXPECT_EQ(scriptValue(L, "lines(c)"), "six +#+ ten");
    EXPECT_EQ(scriptValue(L, "tostring(c:getChild(0)) == line"), "true");
    // The callback still runs once for each of the two layouts, even when the line and its pieces
    // come from the cache.
    EXPECT_EQ(said(), "<star> <star>");
}

TEST_F(ZUvoTextBlockTest, WrongValuesAreIgnoredAndCodesAccumulate)
{
    // Each wrong value has the wrong Lua type: a number for a table, a string for a list, a table
    // for a text, a number for a boolean. In the mixed list the entry 5 is skipped and the valid
    // entry after it is kept. The next list adds to the codes instead of replacing them, which
    // gives two.
    ASSERT_EQ(run("b = block(40) b:setProperty('textProperties', 5) b:setProperty('embeddedCode', 'x') "
                  "b:setProperty('embeddedCode', {5, {code = '<star>', callback = 'star'}}) "
                  "b:setProperty('embeddedCode', {{code = '<none>', callback = 'none'}}) "
                  "b:setProperty('text', {}) b:setProperty('cacheWidgets', 1)"),
              "");
    // The comma expression pushes the global and then passes -1, the index of what was just
    // pushed. The pop that follows restores the stack.
    ZUvoTextBlock* block = static_cast<ZUvoTextBlock*>(toWidget(L, (lua_getglobal(L, "b"), -1)));
    lua_pop(L, 1);
    ASSERT_NE(block, nullptr);
    EXPECT_TRUE(block->textProperties.empty());
    ASSERT_EQ(block->embeddedCodes.size(), 2u);
    EXPECT_EQ(block->embeddedCodes[1]->code, "<none>");
    EXPECT_EQ(block->text, "");
    EXPECT_EQ(block->widgetCache, nullptr);
    // A table of text properties styles every line: twice the scale, half the characters a line.
    EXPECT_EQ(
        laidOut(
            "b = block(8) b:setProperty('textProperties', {scale = 2}) b:setProperty('text', 'aaa bbb ccc')"),
        "aaa |bbb |ccc");
}

TEST_F(ZUvoTextBlockTest, ABlockWaitsForItsParentsWidthAndABlockWithoutAFontMeasuresNothing)
{
    // The holder has no width yet, so the text is stored but makes no lines. Once the holder has a
    // size, refresh() lays out that stored text without it being set again.
    ASSERT_EQ(run("holder = createWidget('root') holder:setProperty('size', vec(0, 0)) "
                  "b = holder:createWidget('textblock') b:setProperty('size', vec(8 / 64, 0.5)) "
                  "b:setProperty('text', 'aaa bbb ccc')"),
              "");
    EXPECT_EQ(scriptValue(L, "lines(b)"), "");
    EXPECT_EQ(laidOut("holder:setProperty('size', vec(1, 1)) b:refresh()"), "aaa bbb |ccc");

    // Without a font, characters have no width, so 11 of them stay on one line in a block of 8.
    // The padding also keeps its 0.01 although the scale is 2.
    Font::setDefault(nullptr);
    EXPECT_EQ(laidOut("b = block(8) b:setProperty('scale', 2) b:setProperty('text', 'aaa bbb ccc')"),
              "aaa bbb ccc");
    ZUvoTextBlock* block = static_cast<ZUvoTextBlock*>(toWidget(L, (lua_getglobal(L, "b"), -1)));
    lua_pop(L, 1);
    EXPECT_FLOAT_EQ(block->padding, 0.01f) << "no font, no line spacing of its own";
}

TEST_F(ZUvoTextBlockTest, ACodeCallbackThatDeletesTheBlockEndsItsLayout)
{
    // The callback clears the root, and with it the block, while that block is still being laid
    // out. The layout must notice this when the callback returns and leave the block alone. The
    // function finds the root when it is called, so it can be defined before block() creates it.
    ASSERT_EQ(run("function wipe(line, code) root:clear() return nil end "
                  "b = block(40) b:setProperty('embeddedCode', {{code = '<w>', callback = 'wipe'}}) "
                  "b:setProperty('text', 'gone <w> soon')"),
              "");
    EXPECT_EQ(scriptValue(L, "root:getProperty('childCount')"), "0");
    // The script still holds b, and using it has to end in a script error.
    EXPECT_NE(run("b:refresh()"), "") << "its object is dead";
}

} // namespace
