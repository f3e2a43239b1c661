/*
 * Checks how subtitle text is timed, wrapped and loaded. Time strings and wrapping are tested on
 * their own, with a font whose even glyph width lets a line's width be worked out from its
 * character count. The loading tests write Lua scripts and, where wanted, a font into a resource
 * file, load it as a group and let a SubtitleSet find both by name. The set then tells which
 * subtitle is current at a given time, and its draw call moves a clock that does not run
 * backwards.
 */
#include "render/text/Subtitles.h"

#include "core/ResourceManager.h"
#include "render/Frame.h"
#include "render/text/UIUnits.h"
#include "tests/script/ScriptFixture.h"
#include "tests/support/Fonts.h"
#include "tests/support/ResourceFiles.h"
#include "tests/support/TempDir.h"
#include "tools/resbuild/ScriptResourceWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// Every glyph 10 font pixels wide: at 640 x 480 the scale is 0.75 and the limit 544 pixels, so a
// piece of more than 72 characters is cut.
resbuild::FontDescription tenPixelFont()
{
    return letterFont(10, testGlyph(' ', 10), {0xE9});
}

TEST(SubtitleTime, ReadsHoursMinutesAndSeconds)
{
    // Three numbers split by colons are needed: 0:1:30.5 is 0 * 3600 + 1 * 60 + 30.5 = 90.5
    // seconds. Fewer numbers, letters or a null pointer give 0.
    struct Case {
        const char* text;
        f32 seconds;
    } const cases[] = {
        {"0:1:30.5", 90.5f}, {"1:0:0", 3600.0f}, {"0:0:10", 10.0f}, {"1:30", 0.0f},
        {"90", 0.0f},        {"", 0.0f},         {nullptr, 0.0f},   {"x:y:z", 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(parseSubtitleTime(c.text), c.seconds) << (c.text ? c.text : "null");
}

class SubtitleWrap : public testing::Test {
protected:
    FontResource font{tenPixelFont()};
    std::string lines[kSubtitleMaxLines];
    s32 wrap(const std::string& text)
    {
        return wrapSubtitleText(text.c_str(), font.font(), 0.75f, 544.0f, lines);
    }
};

TEST_F(SubtitleWrap, APieceUnderTwiceTheLimitIsCutOnceAtTheLastSpaceBeforeItsMiddle)
{
    // The text is 30 + 1 + 40 + 1 + 28 = 100 characters, or 750 pixels: over 544 but under 1088.
    // Its middle falls inside the run of b, so the cut goes back to the space at 30 and leaves 69
    // characters, 517.5 pixels, for the second line.
    const std::string a(30, 'a'), b(40, 'b'), c(28, 'c');
    ASSERT_EQ(wrap(a + " " + b + " " + c), 2);
    EXPECT_EQ(lines[0], a);
    EXPECT_EQ(lines[1], b + " " + c);
    ASSERT_EQ(wrap("short|" + a), 2) << "bars separate lines";
    EXPECT_EQ(lines[0], "short");
}

TEST_F(SubtitleWrap, WithoutASpaceThePieceIsCutOnACharacterBoundary)
{
    std::string accents;
    // Each accented letter takes two bytes but one glyph, so the text is 161 bytes yet 81
    // characters, 607.5 pixels wide. Half of 161 is byte 80, the second byte of a letter, and the
    // cut steps back to 79.
    for (int i = 0; i < 80; ++i)
        accents += "\xC3\xA9";
    ASSERT_EQ(wrap("a" + accents), 2);
    EXPECT_EQ(lines[0].size(), 79u) << "byte 80 is inside a character";
    EXPECT_EQ(lines[0] + lines[1], "a" + accents) << "nothing is dropped";
}

TEST_F(SubtitleWrap, TheFirstFourLinesAreKept)
{
    ASSERT_EQ(wrap("a|b|c|d|e|f"), 4);
    EXPECT_EQ(lines[3], "d");
    // At 2250 pixels the word would need five lines of 544, so the line limit ends it.
    ASSERT_EQ(wrap(std::string(300, 'x')), 4) << "a long word cut at its shares, bounded";
}

// The entries are out of start order, so sorting has work to do; the first two by time overlap
// from 5 to 6 seconds, and hello has no stop.
constexpr const char* kSubtitles = "dialogueLines = dialogueLines or {} "
                                   "dialogueLines.sec_movie_test = {"
                                   "  {text = 'second', start = '0:0:5', stop = '0:0:8'},"
                                   "  {text = 'hello', start = '0:0:10'},"
                                   "  {text = 'first|line two', start = '0:0:1', stop = '0:0:6'}}";

class SubtitleLoad : public ScriptFixture {
protected:
    void SetUp() override
    {
        ScriptFixture::SetUp();
        gfx::setScreenSize(640, 480);
        computeUIUnits(640.0f, 480.0f);
    }
    void TearDown() override
    {
        // The set lets go of its font before the groups that hold the resources are destroyed.
        set.close();
        for (ResourceGroup* group : groups)
            destroyResourceGroup(group);
        ScriptFixture::TearDown();
    }
    void load(bool withFont)
    {
        resbuild::ResourceFileWriter writer;
        const ResourceTag script = makeResourceTag("lua!");
        writer.add("loc/eng/dialog/sec_movie_test", script, resbuild::writeScriptResource(kSubtitles));
        writer.add("loc/eng/dialog/sec_movie_empty", script, resbuild::writeScriptResource("x = 1"));
        writer.add("loc/eng/dialog/sec_movie_number", script,
                   resbuild::writeScriptResource("dialogueLines = {sec_movie_number = 5}"));
        if (withFont)
            writer.add(kDefaultFontName, makeResourceTag("font"), resbuild::writeFont(tenPixelFont()));
        const std::string file = "subtitles" + std::to_string(groups.size()) + ".res";
        writeResourceFile(file, writer);
        groups.push_back(createResourceGroup(1 << 16, 8));
        groups.back()->load(file.c_str(), false, true);
    }

    TempDir dir;
    std::vector<ResourceGroup*> groups;
    SubtitleSet set;
};

TEST_F(SubtitleLoad, SubtitlesAreSortedWrappedAndTimed)
{
    load(true);
    ASSERT_TRUE(set.load("loc/eng/dialog/sec_movie_test"));
    ASSERT_EQ(set.count, 3);
    EXPECT_EQ(set.loaded, 1);
    EXPECT_EQ(set.subtitles[0].lines[0], "first");
    EXPECT_EQ(set.subtitles[0].lineCount, 2);
    EXPECT_EQ(set.subtitles[0].lines[1], "line two");
    // hello has 5 bytes, so it stops at 10 + 0.165 + 3 = 13.165: shown at 13 and gone at 14 in the
    // cases below.
    EXPECT_FLOAT_EQ(set.subtitles[2].stop, 10.0f + 5 * 0.033f + 3.0f) << "no stop: from the text's bytes";

    struct Case {
        f32 t;
        const char* current; // null: none
    } const cases[] = {
        {1.0f, nullptr},                    // the start is strict
        {1.01f, "first"}, {6.0f, "second"}, // the later of two overlapping ones
        {8.0f, "second"},                   // the stop is inclusive
        {8.01f, nullptr}, {10.0f, nullptr}, {13.0f, "hello"}, {14.0f, nullptr},
    };
    for (const Case& c : cases) {
        const Subtitle* found = set.current(c.t);
        EXPECT_EQ(found ? found->lines[0] : std::string("(none)"), c.current ? c.current : "(none)") << c.t;
    }
}

TEST_F(SubtitleLoad, AClockGoingBackKeepsTheLatestOne)
{
    load(true);
    ASSERT_TRUE(set.load("loc/eng/dialog/sec_movie_test"));
    set.font = nullptr; // nothing drawn: only the clock is followed
    set.draw(7.0f);
    set.draw(2.0f);
    EXPECT_FLOAT_EQ(set.lastTime, 7.0f);
    EXPECT_EQ(set.current(set.lastTime)->lines[0], "second");
}

TEST_F(SubtitleLoad, WithoutScriptTableOrFontTheMoviePlaysWithoutSubtitles)
{
    load(false);
    for (const char* name : {"loc/eng/dialog/sec_movie_missing", "loc/eng/dialog/sec_movie_empty",
                             "loc/eng/dialog/sec_movie_number", "loc/eng/dialog/sec_movie_test", ""}) {
        // The same set is tried again after each failure, so a failed load has to leave it empty.
        // sec_movie_test has good lines and fails for want of the font alone.
        EXPECT_FALSE(set.load(name)) << name;
        EXPECT_EQ(set.subtitles, nullptr) << name;
        EXPECT_EQ(set.loaded, 0) << name;
    }
}

} // namespace
