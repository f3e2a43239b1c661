#include "tests/render/RenderFixture.h"

#include "core/Matrix.h"
#include "render/Frame.h"
#include "render/PrimBatch.h"
#include "render/text/Font.h"
#include "render/text/UIUnits.h"
#include "script/ScriptState.h"
#include "tests/support/Fonts.h"
#include "ui/widgets/ContainerWidget.h"
#include "ui/widgets/TextWidget.h"
#include "ui/widgets/UIManager.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr u32 kGrey = 0xFF808080;

// Glyph 'I': a 4 x 6 block one pixel right of the pen and one below it, advance 10, opaque in its
// upper three rows: its ink covers x 1..5 and y 2..5 from the pen. ascent 6, descent 2, line gap 2.
resbuild::FontDescription blockFont()
{
    resbuild::FontDescription description;
    description.ascent = 6;
    description.descent = 2;
    description.lineGap = 2;
    description.glyphs = {testGlyph('I', 10, 4, 6, 1, 1)};
    description.atlasWidth = description.atlasHeight = 8;
    description.atlas.assign(64, 0x00FFFFFF);
    for (int y = 1; y < 4; ++y)
        for (int x = 1; x < 5; ++x)
            description.atlas[y * 8 + x] = 0xFFFFFFFF;
    return description;
}

// Text widgets drawn by a manager on the 640 x 480 headless target over grey.
class TextWidgetDraw : public RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        computeUIUnits(640.0f, 480.0f); // scale factor 1
        createScriptState();
        gfx::beginFrame();
        gfx::setViewport(0, 0, 640, 480);
        const f32 grey[4] = {128.0f / 255.0f, 128.0f / 255.0f, 128.0f / 255.0f, 1.0f};
        gfx::clear(grey, 3);
        manager.disabled = 0;
        root = std::make_unique<CompositeWidget>(&manager);
    }
    void TearDown() override
    {
        root.reset();
        PrimBatch::flush();
        gfx::endFrame();
        Font::setDefault(nullptr);
        closeScriptState();
        RenderTest::TearDown();
    }
    TextWidget* addText(const char* text)
    {
        auto* w = new TextWidget(&manager);
        w->font = font.font();
        w->text = text;
        root->addChild(w);
        return w;
    }
    void draw()
    {
        manager.textProjection = 0;
        root->draw();
        PrimBatch::flush();
    }
    // The pixel at (sx, sy) from the screen's centre, y up.
    u32 at(int sx, int sy) { return targetPixel(320 + sx, 240 - sy); }

    FontResource font{blockFont()};
    UIManager manager;
    std::unique_ptr<CompositeWidget> root;
};

TEST_F(TextWidgetDraw, AlignmentPlacesTheTextAroundItsAnchor)
{
    // "II" is 20 pixels wide; one line (ascent + descent) is 8 pixels.
    struct Case {
        int hAlign, vAlign;
        int inkX, inkY; // a pixel of the first glyph's ink, from the anchor
    };
    const Case cases[] = {
        {1, 2, 2, 4},   // starts at the anchor, drawn from it
        {2, 2, -18, 4}, // ends at it
        {0, 2, -8, 4},  // centred
        {7, 2, -8, 4},  // any other value centres
        {1, 1, 2, -4},  // one line below the anchor
        {1, 0, 2, 0},   // half a line
    };
    for (const Case& c : cases) {
        const f32 grey[4] = {128.0f / 255.0f, 128.0f / 255.0f, 128.0f / 255.0f, 1.0f};
        gfx::clear(grey, 3);
        root->clearChildren();
        TextWidget* w = addText("II");
        w->text_hAlign = c.hAlign;
        w->text_vAlign = c.vAlign;
        w->color = {1.0f, 0.0f, 0.0f, 1.0f};
        draw();
        EXPECT_TRUE(colourNear(at(c.inkX, c.inkY), 0xFFFF0000)) << c.hAlign << "/" << c.vAlign;
        EXPECT_EQ(at(c.inkX - 3, c.inkY), kGrey) << c.hAlign << "/" << c.vAlign;
    }
}

TEST_F(TextWidgetDraw, ASelectedTextGetsADarkCopyAtTheNormalColoursAlpha)
{
    TextWidget* w = addText("I");
    w->text_hAlign = 1;
    w->text_vAlign = 2;
    w->color = {0.0f, 0.0f, 1.0f, 1.0f};
    w->selectedColor = {1.0f, 1.0f, 0.0f, 0.25f};
    w->selected = 1;
    draw();
    // The copy's ink at the anchor covers at(1..4, 3..5), the text's one pixel left and one up
    // at(0..3, 4..6): the copy shows alone at its lower right, the text alone at its upper left.
    // The 2D frame sits half a pixel off the texel grid, so the copy covers half of its pixels:
    // its alpha of 1 halves the grey there, where the selected colour's 0.25 would not.
    EXPECT_LE(at(2, 3) & 0xFF, 0x44u) << "the dark copy at the normal colour's alpha";
    EXPECT_FALSE(colourNear(at(0, 6), kGrey, 3)) << "the selected colour over the grey";
    EXPECT_FALSE(colourNear(at(0, 6), 0xFF000000, 3));
}

TEST_F(TextWidgetDraw, SizeFollowsTheTextAndTheWindow)
{
    TextWidget* w = addText("IIIIIIIIII"); // 100 font pixels
    w->scale = 0.5f;
    computeUIUnits(1280.0f, 960.0f);
    Vec2 size;
    w->getSize(&size, false);
    // The viewport stays 640 x 480; the scale factor is 2.
    EXPECT_FLOAT_EQ(size.x, 100.0f * 0.5f / 640.0f * 2.0f);
    EXPECT_FLOAT_EQ(size.y, 10.0f / 480.0f * 0.5f * 2.0f) << "the line gap counts";
    const Vec2 measured = TextWidget::measureText(font.font(), "II", 1.0f);
    EXPECT_FLOAT_EQ(measured.y, 8.0f / 480.0f * 2.0f) << "measuring leaves the gap out";
    EXPECT_EQ(TextWidget::measureText(nullptr, "II", 1.0f).x, 0.0f);
    w->font = nullptr;
    w->getSize(&size, false);
    EXPECT_EQ(size.x, 0.0f);
    computeUIUnits(640.0f, 480.0f);
}

} // namespace
