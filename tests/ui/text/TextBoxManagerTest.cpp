/*
 * Drives the text box manager as a script would: a test puts a Lua table in a global, shows it by
 * key, and reads back the settings and the elements the layout made of its text. Time passes only
 * when a test runs the scheduler, which moves typing and the display time on. The default font
 * must be set and the script run before the manager is made, because it takes its line step, space
 * width and defaults from them.
 */
#include "ui/text/TextBoxManager.h"

#include "core/Scheduler.h"
#include "render/text/Font.h"
#include "tests/script/ScriptFixture.h"
#include "tests/support/Fonts.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Letters 10 pixels wide; the space glyph 8 wide and 20 high: the space width and the line step.
resbuild::FontDescription boxFont()
{
    return letterFont(10, testGlyph(' ', 8, 4, 20));
}

class TextBoxTest : public ScriptFixture {
protected:
    void SetUp() override
    {
        ScriptFixture::SetUp();
        Font::setDefault(font.font());
    }
    void TearDown() override
    {
        // The manager goes first, while the font and script state it was made from still exist.
        manager.reset();
        Font::setDefault(nullptr);
        ScriptFixture::TearDown();
    }
    // The manager made after the script ran, so that "textdefaults" counts.
    TextBoxManager& make(const char* script = "")
    {
        EXPECT_EQ(run(script), "");
        manager = std::make_unique<TextBoxManager>(&scheduler, nullptr);
        return *manager;
    }
    // Sets the global that kKey names and shows it. A key already showing keeps its old box, so a
    // test must remove that one before showing another table. The reference is to the manager's
    // own box and is dead once the box is removed or runs out.
    TextBox& show(const char* table)
    {
        EXPECT_EQ(run((std::string("box = ") + table).c_str()), "");
        manager->show(kKey);
        TextBox* box = manager->find(kKey);
        EXPECT_NE(box, nullptr);
        return box ? *box : manager->boxes.front();
    }
    // Each pass runs exactly one tick of dt seconds, so count passes add up to count * dt. The
    // rate is kept as the inverse of the step.
    void tick(f32 dt, int count = 1)
    {
        for (int i = 0; i < count; ++i) {
            scheduler.secondsPerTick = dt;
            scheduler.tickRate = 1.0f / dt;
            scheduler.run(scheduler.currentTick + 1, 1.0f);
        }
    }
    // Skip counts down only on elements of the wanted kind, so skip = 2 gives the third of them;
    // null when there are fewer.
    const TextElement* firstOf(const TextBox& box, s32 kind, int skip = 0)
    {
        for (const TextElement& e : box.elements)
            if (e.kind == kind && skip-- == 0)
                return &e;
        return nullptr;
    }

    // One pointer for all calls: boxes are found by the key's address, while its text names the
    // Lua global.
    static constexpr const char* kKey = "box";
    FontResource font{boxFont()};
    Scheduler scheduler;
    std::unique_ptr<TextBoxManager> manager;
};

TEST_F(TextBoxTest, TheFontGivesTheLineStepAndSpaceAndTextDefaultsTheRest)
{
    TextBoxManager& m = make("textdefaults = {linewidth = 300, shadowoffset = {4, -4}, shadowOffset = {9, 9},"
                             " wordalign = 'nonsense', color = {0.5, 0.5, 0.5, 1}}");
    EXPECT_EQ(m.lineHeight, 20.0f);
    EXPECT_EQ(m.defaults.spaceWidth, 8.0f);
    EXPECT_EQ(m.defaults.lineWidth, 300.0f);
    EXPECT_EQ(m.defaults.shadowOffset[0], 4.0f) << "the defaults' own key";
    EXPECT_EQ(m.defaults.wordAlign, TEXT_ALIGN_LEFT);
    // The origin does not follow the line width of 300 set above.
    EXPECT_EQ(m.defaults.origin[0], -290.0f);
    TextBox& box = show("{text = 'hi', shadowOffset = {6, -6}, wordalign = 'unknown'}");
    EXPECT_EQ(box.settings.shadowOffset[0], 6.0f) << "a box table's own key";
    EXPECT_EQ(box.settings.color[0], 0.5f);
    EXPECT_EQ(box.settings.wordAlign, TEXT_ALIGN_LEFT);
}

TEST_F(TextBoxTest, ASpaceWithoutABitmapStepsLinesByTheFontsLineStep)
{
    // A rasterised font's space has no bitmap: with its height as the step every line of a box
    // would lie on the first, and the frame would close up to its borders.
    resbuild::FontDescription description = letterFont(10, testGlyph(' ', 8, 0, 0));
    description.lineHeight = 26;
    FontResource rasterised(description);
    Font::setDefault(rasterised.font());
    TextBoxManager& m = make();
    EXPECT_EQ(m.lineHeight, 26.0f);
    EXPECT_EQ(m.defaults.spaceWidth, 8.0f);
    // The local font dies with this test, so the manager made on it must go before it does.
    manager.reset();
    Font::setDefault(font.font());
}

TEST_F(TextBoxTest, TypingShowsOneMoreByteEachTypeTime)
{
    make();
    TextBox& box = show("{text = 'abcdefghijklmnopqrst', typetime = 0.05}");
    EXPECT_EQ(box.typed, 1);
    struct Step {
        int ticks; // of 0.01 s
        // Running totals of 0.04, 0.06, 0.11 and 1.11 s keep clear of exact multiples of 0.05,
        // where rounding could tip a step. The count starts at 1 and stops at 21, one past the 20
        // letters.
        s32 typed;
    } const steps[] = {{4, 1}, {2, 2}, {5, 3}, {100, 21}};
    for (const Step& step : steps) {
        tick(0.01f, step.ticks);
        EXPECT_EQ(manager->find(kKey)->typed, step.typed);
    }
    manager->remove(kKey);
    TextBox& all = show("{text = 'abcdefghijklmnopqrst', typetime = 0}");
    tick(0.01f);
    EXPECT_EQ(all.typed, 21) << "no type time: the whole text at once";
}

TEST_F(TextBoxTest, PagesAdvanceWithTheDisplayTimeAndTheBoxGoesAfterIt)
{
    make();
    TextBox& box =
        show("{text = 'aa<b>bb<b>cc<b>dd<b>ee<b>ff', displaytime = 4, pagesize = 2, typetime = 0}");
    ASSERT_EQ(box.lineCount, 6);
    struct Step {
        f32 timer;
        s32 firstLine;
    } const steps[] = {{1.3f, 0}, {1.34f, 2}, {2.6f, 2}, {2.7f, 4}, {4.0f, 4}};
    for (const Step& step : steps) {
        box.displayTimer = step.timer;
        // A value no page turn leaves behind, so that a reset to 0 shows.
        box.typed = 7;
        const s32 before = box.firstLine;
        manager->turnPage(box);
        EXPECT_EQ(box.firstLine, step.firstLine) << step.timer;
        EXPECT_EQ(box.typed, before == step.firstLine ? 7 : 0) << "a new page types again";
        EXPECT_LT(box.firstLine, box.lineCount);
    }
    EXPECT_EQ(box.elements[size_t(box.firstElement)].kind, TEXT_LINE_START);
    EXPECT_EQ(box.elements[size_t(box.firstElement) + 1].word, "ee");
    // The box goes only once its timer is beyond the display time, not when it reaches it.
    box.displayTimer = 3.9f;
    tick(0.1f); // 4.0: not yet past
    ASSERT_TRUE(manager->exists(kKey));
    tick(0.1f);
    EXPECT_FALSE(manager->exists(kKey));
}

TEST_F(TextBoxTest, WithoutADisplayTimeABoxIsOnePageAndStays)
{
    make();
    TextBox& box = show("{text = 'aa<b>bb<b>cc<b>dd<b>ee<b>ff', pagesize = 2}");
    // The page size of 2 gives way to the line count.
    EXPECT_EQ(box.settings.pageSize, 6);
    tick(1.0f, 30);
    EXPECT_TRUE(manager->exists(kKey));
}

TEST_F(TextBoxTest, LinesWrapAtTheLineWidthAndAlign)
{
    make();
    // 20 letters: 200 pixels; centred in 580 the line starts 190 in.
    TextBox& centred = show("{text = 'abcdefghijabcdefghij', wordalign = 'center'}");
    EXPECT_EQ(centred.elements[0].lineX, -290.0f + 190.0f);
    manager->remove(kKey);
    // 50 + 8 + 50 reaches 100: the second word starts a line; the first loses its space.
    TextBox& wrapped = show("{text = 'aaaaa bbbbb', linewidth = 100, wordalign = 'right'}");
    ASSERT_EQ(wrapped.lineCount, 2);
    EXPECT_EQ(firstOf(wrapped, TEXT_WORD)->spaceAfter, 0);
    // Right-aligned, the 50 pixel word starts 50 in. Had its trailing space of 8 still counted, it
    // would start 42 in.
    EXPECT_EQ(wrapped.elements[0].lineX, -290.0f + 100.0f - 50.0f);
    manager->remove(kKey);
    // 120 pixels against 100: the word moves down even from an empty first line.
    TextBox& wide = show("{text = 'aaaaaaaaaaaa', linewidth = 100}");
    EXPECT_EQ(wide.lineCount, 2) << "a word as wide as the line always starts a new one";
}

TEST_F(TextBoxTest, ColourTagsReadOnlyTheirOwnBytes)
{
    make();
    TextBox& box = show("{text = '<c=ff0000ff>red</c> plain <c=FF0000ff>x <c=ff>y <c>z <c=00ff0080'}");
    struct Case {
        // Counts colour elements only; a closing tag makes one too.
        int index;
        f32 r, g, b, a;
    } const cases[] = {
        {0, 1, 0, 0, 1},               // opaque red
        {1, 1, 1, 1, 1},               // back to the box colour
        {2, 0, 0, 0, 1},               // upper-case digits count 0
        {3, 1, 0, 0, 0},               // missing digits count 0
        {4, 0, 0, 0, 0},               // no '='
        {5, 0, 1, 0, 128.0f / 255.0f}, // a tag cut off by the text's end
    };
    for (const Case& c : cases) {
        const TextElement* e = firstOf(box, TEXT_COLOR, c.index);
        ASSERT_NE(e, nullptr) << c.index;
        EXPECT_FLOAT_EQ(e->color[0], c.r) << c.index;
        EXPECT_FLOAT_EQ(e->color[1], c.g) << c.index;
        EXPECT_FLOAT_EQ(e->color[2], c.b) << c.index;
        EXPECT_FLOAT_EQ(e->color[3], c.a) << c.index;
    }
    // A text that opens with a tag still has a word element ahead of it, so "red" is the second.
    EXPECT_EQ(firstOf(box, TEXT_WORD, 1)->word, "red");
}

TEST_F(TextBoxTest, IconsBreaksAndUnknownTagsTakeNoBytesPastTheirEnd)
{
    make();
    TextBox& box = show("{text = 'a</>b<a>c<a=>d<a=icons/none>e<q>f<b>g<'}");
    EXPECT_EQ(firstOf(box, TEXT_COLOR), nullptr) << "</> is ignored";
    // Finding the third icon also proves the first two exist, which the loop relies on.
    ASSERT_NE(firstOf(box, TEXT_ICON, 2), nullptr);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(firstOf(box, TEXT_ICON, i)->icon, nullptr) << "no icon named, or none loaded";
    EXPECT_EQ(box.lineCount, 2);
    EXPECT_EQ(box.elements.back().word, "g") << "a lone '<' at the end reads nothing";
}

TEST_F(TextBoxTest, OptionsStepBothWaysAndWrap)
{
    make();
    TextBox& box =
        show("{text = '<o=00ff00ff>yes</o> <o=00ff00ff>no</o> <o=00ff00ff>maybe</o>', defaultOption = 0}");
    EXPECT_EQ(box.optionCount, 3);
    HelpTextDisplay& help = *manager;
    // 0 steps back, from option 0 round to 2; the 1 below steps forward, round to 0 again.
    help.moveSelection(kKey, 0);
    EXPECT_EQ(help.selectedAnswer(kKey), 2);
    help.moveSelection(kKey, 1);
    EXPECT_EQ(manager->getOption(kKey), 0);
    // An array has storage of its own, whereas a second literal "box" could share the address of
    // kKey.
    const char other[] = "box";
    EXPECT_EQ(manager->getOption(other), -1) << "keys are buffers, not texts";
    manager->cycleOption(other, true);
    EXPECT_FALSE(help.isShowing(other));
    help.hide(kKey);
    EXPECT_FALSE(help.isShowing(kKey));
}

TEST_F(TextBoxTest, AMissingTextShowsItsStandInAndAKeyKeepsItsFirstBox)
{
    make();
    TextBox& first = show("{typetime = 1}");
    EXPECT_EQ(first.text, "Missing String");
    // The global now holds another text, but showing the same key neither reads it again nor adds
    // a box.
    ASSERT_EQ(run("box = {text = 'second'}"), "");
    manager->show(kKey);
    ASSERT_EQ(manager->boxes.size(), 1u);
    EXPECT_EQ(manager->boxes[0].text, "Missing String");
    // Both the folders and everything from the first dot are cut.
    EXPECT_EQ(TextBoxManager::baseName("levels\\yard\\help.res.lua"), "help");
}

TEST_F(TextBoxTest, TheBoxesRunOnAfterALevelLoadClearsTheScheduler)
{
    make();
    show("{text = 'bye', displaytime = 0.5}");
    // This drops the manager from the queue but leaves its box in place.
    scheduler.clear(); // every level load does this
    EXPECT_FALSE(manager->isQueued());
    static const char kNext[] = "next";
    manager->show(kNext); // the next show or frame queues it again
    EXPECT_TRUE(manager->isQueued());
    // 0.6 s in all, past the 0.5: the old box can only go if the manager is really being run
    // again.
    tick(0.3f, 2);
    EXPECT_FALSE(manager->exists(kKey));
}

} // namespace
