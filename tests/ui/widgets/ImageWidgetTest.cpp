/*
 * Checks image widgets first through their state and then through the pixels they draw. Both
 * halves use a small texture of four coloured frames, written to a resource file and loaded
 * through the resource manager. The first half compares natural sizes, the cached texture pointer
 * and the u range chosen for each state. The second half runs a UI manager on a headless 640 x 480
 * target, advances it by a chosen frame time and reads colours back. In both, the widgets must go
 * before the texture, because they keep a raw pointer to its record.
 */
#include "ui/widgets/ImageWidget.h"

#include "ui/widgets/ZUvoEffect.h"

#include "core/ResourceManager.h"
#include "platform/gfx/Gpu.h"
#include "render/PrimBatch.h"
#include "render/Texture.h"
#include "render/text/Font.h"
#include "tests/render/RenderFixture.h"
#include "tests/support/Fonts.h"
#include "tests/support/ResourceFiles.h"
#include "tests/support/TempDir.h"
#include "tests/ui/widgets/MenuScriptFixture.h"
#include "tools/resbuild/SurfaceWriter.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// "ui/strip": four 4 x 4 squares side by side, red, green, blue and white, one frame each of a
// selectable image (whole compression blocks, so the load's compression keeps their colours).
class StripTexture {
public:
    StripTexture()
    {
        resbuild::SurfaceDescription strip;
        strip.width = 16;
        strip.height = 4;
        const u32 colours[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
        std::vector<u32> texels;
        // Dividing x by 4 picks the colour, so texels 0 to 3 are red, 4 to 7 green, 8 to 11 blue
        // and 12 to 15 white. Each frame is therefore a quarter of u.
        for (int row = 0; row < 4; ++row)
            for (int x = 0; x < 16; ++x)
                texels.push_back(colours[x / 4]);
        strip.frames = {{resbuild::argbTexels(texels)}};
        strip.name = "ui/strip";
        resbuild::ResourceFileWriter writer;
        writer.add("ui/strip", makeResourceTag("surf"), resbuild::writeSurface(strip));
        writeResourceFile("images.res", writer);
        group = createResourceGroup(1 << 16, 4);
        group->load("images.res", false, true);
    }
    ~StripTexture()
    {
        // The group is emptied before it is destroyed. The directory is a member, so it outlives
        // this body.
        group->unloadAll();
        destroyResourceGroup(group);
    }
    gfx::TextureRecord* record() const
    {
        return static_cast<gfx::TextureRecord*>(ResourceManager::find("ui/strip", makeResourceTag("surf")));
    }

    TempDir dir;
    ResourceGroup* group = nullptr;
};

class ImageWidgetTest : public MenuScriptFixture {
protected:
    void SetUp() override
    {
        MenuScriptFixture::SetUp();
        strip = std::make_unique<StripTexture>();
        ASSERT_NE(strip->record(), nullptr);
        ASSERT_EQ(run("r = createWidget('root') i = r:createWidget('texture', {texture = 'ui/strip'})"), "");
        // The comma expression pushes the global and then yields -1, the index of what was just
        // pushed. The pop below balances the stack.
        image = static_cast<ImageWidget*>(toWidget(L, (lua_getglobal(L, "i"), -1)));
        lua_pop(L, 1);
        ASSERT_NE(image, nullptr);
    }
    void TearDown() override
    {
        // The base fixture goes first, while the record that the image may have cached is still
        // loaded.
        MenuScriptFixture::TearDown();
        strip.reset();
    }
    Vec2 size(bool recompute = false)
    {
        Vec2 out;
        image->getSize(&out, recompute);
        return out;
    }
    // The script value at the top as the "texture" property.
    void setTextureFromTop()
    {
        image->setProperty("texture", L);
        lua_pop(L, 1);
    }

    std::unique_ptr<StripTexture> strip;
    ImageWidget* image = nullptr;
};

TEST_F(ImageWidgetTest, TheNaturalSizeIsTheShownPartOfTheTextureUnlessASizeIsSet)
{
    // Sizes are fractions of a 640 x 480 screen, so 16 texels across give 0.025.
    EXPECT_FLOAT_EQ(size().x, 16.0f / 640.0f);
    EXPECT_FLOAT_EQ(size().y, 4.0f / 480.0f);
    // The u range from 0.25 to 0.75 shows half of the 16 texels, hence the natural width of 8. The
    // set size wins in a plain call, and a recompute passes over it.
    ASSERT_EQ(run("i:setProperty('u', vec(0.25, 0.75)) i:setProperty('size', vec(0.5, 0.25))"), "");
    EXPECT_FLOAT_EQ(size().x, 0.5f);
    EXPECT_FLOAT_EQ(size(true).x, 8.0f / 640.0f) << "recompute asks for the natural size";
    // A component of -1 hands that axis back to the natural size.
    ASSERT_EQ(run("i:setProperty('size', vec(-1, 0.25))"), "");
    EXPECT_FLOAT_EQ(size().x, 8.0f / 640.0f);
    ASSERT_EQ(run("i:setProperty('texture', 'ui/missing')"), "");
    EXPECT_FLOAT_EQ(size().x, -1.0f) << "no texture and no size";
}

TEST_F(ImageWidgetTest, SettingTheSameNameDropsTheCacheButSetTextureKeepsIt)
{
    // This first call fills the cache, which the next checks then see kept or dropped.
    ASSERT_EQ(image->getTexture(), strip->record());
    image->setTexture("ui/strip");
    EXPECT_EQ(image->texture, strip->record()) << "the same name keeps the cached texture";
    // Setting the property drops the cached pointer even for an equal name, so a script can force
    // a new lookup. Setting nil drops it as well but leaves the name in place.
    ASSERT_EQ(run("i:setProperty('texture', 'ui/strip')"), "");
    EXPECT_EQ(image->texture, nullptr);
    EXPECT_EQ(image->getTexture(), strip->record()) << "looked up again";
    ASSERT_EQ(run("i:setProperty('texture', nil)"), "");
    EXPECT_EQ(image->texture, nullptr);
    EXPECT_STREQ(image->textureName.c_str(), "ui/strip");
}

TEST_F(ImageWidgetTest, APointerIsTakenOnlyWhenItIsALoadedTexture)
{
    int notATexture = 0;
    image->setTexture("");
    lua_pushlightuserdata(L, strip->record());
    setTextureFromTop();
    EXPECT_EQ(image->texture, strip->record());

    // One address is a plain int and the other a live widget. The first refusal also clears the
    // record accepted just above, so a bad pointer does not leave the old texture showing.
    for (void* pointer : {static_cast<void*>(&notATexture), static_cast<void*>(image)}) {
        lua_pushlightuserdata(L, pointer);
        setTextureFromTop();
        EXPECT_EQ(image->texture, nullptr);
    }
    // Script memory is never a texture, whatever it holds.
    *static_cast<void**>(lua_newuserdata(L, sizeof(void*))) = strip->record();
    setTextureFromTop();
    EXPECT_EQ(image->texture, nullptr);
}

TEST_F(ImageWidgetTest, ASelectableImageShowsTheFrameOfItsState)
{
    ASSERT_EQ(
        run("box = r:createWidget('container') s = box:createWidget('selectable', {texture = 'ui/strip'}) "
            "s:setProperty('selected', false)"),
        "");
    SelectableImage* s = static_cast<SelectableImage*>(toWidget(L, (lua_getglobal(L, "s"), -1)));
    lua_pop(L, 1);
    struct Case {
        const char* script;
        f32 first;
    };
    // The cases build on one another: each script starts from the state the one before it left, so
    // their order matters. Frames start at 0 for plain, 0.25 for selected and 0.75 for disabled. A
    // disabled container counts too, once the image is refreshed.
    const Case cases[] = {
        {"", 0.0f},
        {"s:setProperty('selected', true)", 0.25f},
        {"s:setProperty('enabled', false)", 0.75f}, // its container deselects it
        {"s:setProperty('selected', true)", 0.25f}, // selected wins over disabled
        {"s:setProperty('selected', false) s:setProperty('enabled', true)", 0.0f},
        {"box:setProperty('enabled', false) s:refresh()", 0.75f},
        {"box:setProperty('enabled', true) s:refresh()", 0.0f},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(run(c.script), "");
        // Quarters are exact in binary floating point, so plain equality holds here.
        EXPECT_EQ(s->uRange.x, c.first) << c.script;
        EXPECT_EQ(s->uRange.y, c.first + 0.25f) << c.script;
    }
    Vec2 natural;
    s->getSize(&natural, false);
    EXPECT_FLOAT_EQ(natural.x, 4.0f / 640.0f) << "a quarter of the texture";
}

// --- pixels ---------------------------------------------------------------------------------------

// A menu drawn on the 640 x 480 headless target: a root pushed on the manager, drawn inside a
// frame cleared to grey.
class MenuPixels : public RenderTest {
protected:
    // The script state has to exist before the manager is registered with it, and the widget types
    // before a script creates one.
    void SetUp() override
    {
        RenderTest::SetUp();
        createScriptState();
        L = g_luaState;
        computeUIUnits(640.0f, 480.0f);
        registerWidgetTypes();
        manager = std::make_unique<UIManager>();
        manager->disabled = 0;
        manager->collectGarbageOnClose = 0;
        registerUIManagerLua(L, manager.get());
        // Gives scripts a two-argument vector with z set to 0. The lambda captures nothing, so it
        // converts to a plain Lua C function.
        lua_register(L, "vec", [](lua_State* state) {
            LuaVector::push(state, f32(lua_tonumber(state, 1)), f32(lua_tonumber(state, 2)), 0.0f);
            return 1;
        });
        strip = std::make_unique<StripTexture>();
    }
    void TearDown() override
    {
        // The manager and its widgets go while the script state is still open, since widgets can
        // hold references into it. The registration is then cleared so that Lua keeps no pointer
        // to a dead manager, and the texture outlives both.
        manager.reset();
        registerUIManagerLua(L, nullptr);
        dialogEntering = 0;
        closeScriptState();
        strip.reset();
        RenderTest::TearDown();
    }
    // The root's slide-in over: it no longer shifts what it draws.
    void settle() { drawn(0, 0, 1.5f); }
    // One drawn frame, dt seconds long; the pixel at (x, y) from the centre, y up.
    u32 drawn(int x = 0, int y = 0, f32 dt = 0.0f)
    {
        gfx::beginFrame();
        gfx::setViewport(0, 0, 640, 480);
        const f32 grey[4] = {0.5f, 0.5f, 0.5f, 1.0f};
        gfx::clear(grey, 3);
        // Animations advance by this amount, so the default of 0 draws the same moment again.
        manager->frameTime = dt;
        manager->textProjection = 0;
        manager->draw();
        // Batched primitives must reach the target before the pixel is read. The read flips y,
        // since the target counts rows downwards: (60, 50) becomes column 380, row 190.
        PrimBatch::flush();
        // Colour only: blending leaves the target's alpha as it pleases.
        const u32 pixel = targetPixel(320 + x, 240 - y) | 0xFF000000u;
        gfx::endFrame();
        return pixel;
    }

    // How many pixels within half x half of the centre have the colour, in one drawn frame.
    int countNear(u32 colour, int half = 40)
    {
        gfx::beginFrame();
        gfx::setViewport(0, 0, 640, 480);
        const f32 grey[4] = {0.5f, 0.5f, 0.5f, 1.0f};
        gfx::clear(grey, 3);
        manager->frameTime = 0.0f;
        manager->textProjection = 0;
        manager->draw();
        PrimBatch::flush();
        // The whole target is read once, so a count costs one frame and not one for each pixel.
        // The default square is 80 x 80, at most 6400 matches.
        std::vector<u32> pixels(640 * 480);
        gpu::Surface* target = nullptr;
        gfx::g_gpuDevice->getRenderTarget(0, &target);
        gfx::g_gpuDevice->readRenderTarget(target, {0, 0, 640, 480}, pixels.data(), 640 * 4);
        // The device handed out a reference to the surface, which has to be given back.
        target->release();
        gfx::endFrame();
        int n = 0;
        for (int y = 240 - half; y < 240 + half; ++y)
            for (int x = 320 - half; x < 320 + half; ++x)
                n += colourNear(pixels[size_t(y) * 640 + size_t(x)] | 0xFF000000u, colour);
        return n;
    }

    lua_State* L = nullptr;
    std::unique_ptr<UIManager> manager;
    std::unique_ptr<StripTexture> strip;
};

constexpr u32 kGrey = 0xFF808080;

TEST_F(MenuPixels, AnImageCoversItsSizeAboutItsCentreInItsFrame)
{
    // A quarter of the screen wide and high: 160 x 120 pixels about the centre.
    ASSERT_EQ(runScript(L,
                        "r = createWidget('root') "
                        "s = r:createWidget('selectable', {texture = 'ui/strip', size = vec(0.25, 0.25)})"),
              "");
    settle();
    EXPECT_TRUE(colourNear(drawn(), 0xFF00FF00)) << "the selected root selects it: the second frame";
    // Half the size is 80 x 60 pixels, so (60, 50) is inside, while 85 across and 65 up are just
    // outside.
    EXPECT_TRUE(colourNear(drawn(60, 50), 0xFF00FF00));
    EXPECT_TRUE(colourNear(drawn(85, 0), kGrey)) << "outside its width";
    EXPECT_TRUE(colourNear(drawn(0, 65), kGrey)) << "outside its height";
    ASSERT_EQ(runScript(L, "s:setProperty('selected', false)"), "");
    EXPECT_TRUE(colourNear(drawn(), 0xFFFF0000)) << "the first frame: red";
    ASSERT_EQ(runScript(L, "s:setProperty('enabled', false)"), "");
    EXPECT_TRUE(colourNear(drawn(), 0xFFFFFFFF)) << "disabled: the fourth";
    // Selection is cleared again after enabling, so the red first frame is the one shown. Red
    // times (1, 0, 0) stays red; a missing r read as 0 would turn it black.
    ASSERT_EQ(runScript(L, "s:setProperty('enabled', true) s:setProperty('selected', false) "
                           "s:setProperty('color', {g = 0, b = 0})"),
              "");
    EXPECT_TRUE(colourNear(drawn(), 0xFFFF0000)) << "the colour multiplies the texture; r and a stay 1";
}

TEST_F(MenuPixels, AnAutoFadeRunsAThirdOfASecondAndARotatedImageNeverFades)
{
    ASSERT_EQ(runScript(L, "r = createWidget('root') i = r:createWidget('texture', {texture = 'ui/strip', "
                           "  u = vec(0.5, 0.75), size = vec(0.25, 0.25)})"),
              "");
    settle();
    // The slide-in is finished before the fade restarts, so the frame below measures the fade
    // alone.
    ASSERT_EQ(runScript(L, "i:setProperty('autoFade', false)"), ""); // again, from 0.001
    // Blue over grey at alpha 1 - (0.001 + 0.1 x 3).
    const u32 fading = drawn(0, 0, 0.1f);
    // The alpha is 0.699, so blue is 0.699 + 0.301 x 0.5, about 0.85 or 0xD9, and red and green
    // are 0.301 x 0.5, about 0.15 or 0x27.
    EXPECT_TRUE(colourNear(fading, 0xFF2727D9, 3)) << std::hex << fading;
    drawn(0, 0, 0.2f);
    drawn(0, 0, 0.2f);
    // The frames add up to 0.5 s, past the third of a second that the fade lasts.
    EXPECT_TRUE(colourNear(drawn(0, 0, 0.0f), 0xFF0000FF)) << "the fade has ended: shown again";

    ASSERT_EQ(runScript(L, "i:setProperty('angle', math.pi / 2) i:setProperty('autoFade', true)"), "");
    EXPECT_TRUE(colourNear(drawn(0, 0, 0.1f), 0xFF0000FF)) << "no fade on a rotated image";
    // Turned a quarter: 160 pixels tall and 120 wide now.
    EXPECT_TRUE(colourNear(drawn(0, 60), 0xFF0000FF));
    // Unrotated, the image reaches 80 pixels sideways and would cover this point; turned, it
    // reaches only 60.
    EXPECT_TRUE(colourNear(drawn(75, 0), kGrey));
}

// A font of one glyph, 'A': a solid 10 x 12 block of opaque white, 10 pixels apart.
resbuild::FontDescription blockFont()
{
    resbuild::FontDescription description;
    description.ascent = 12;
    description.descent = 0;
    description.glyphs = {testGlyph('A', 10, 10, 12, 0, 0)};
    description.atlasWidth = description.atlasHeight = 16;
    // The 256 texels fill the 16 x 16 atlas. Solid white lets the text colour come through
    // unchanged, so matching pixels can be counted.
    description.atlas.assign(256, 0xFFFFFFFF);
    return description;
}

TEST_F(MenuPixels, AButtonsLabelShowsTheButtonsSelection)
{
    FontResource font(blockFont());
    Font::setDefault(font.font());
    // The missing colour fields count as 0 here: {r = 1} draws red and {g = 1} green, not white.
    // The second button's offset keeps it out of the counted square; it is there to take the
    // selection from the first.
    ASSERT_EQ(runScript(L, "r = createWidget('root') list = r:createWidget('container') "
                           "b = list:createWidget('button', {text = 'AAAA', textProperties = {"
                           "  color = {r = 1}, selectedColor = {g = 1}}}) "
                           "c = list:createWidget('button', {text = 'A', offset = vec(2, 2)})"),
              "");
    settle();
    const int green = countNear(0xFF00FF00);
    EXPECT_GT(green, 100) << "the selected button's label in its selected colour";
    EXPECT_EQ(countNear(0xFFFF0000), 0);
    EXPECT_GT(countNear(0xFF000000), 0) << "with the dark copy one pixel behind";
    ASSERT_EQ(runScript(L, "list:setProperty('selectedIndex', 1)"), "");
    EXPECT_EQ(countNear(0xFF00FF00), 0);
    // An equal count shows that the same glyph area changed colour and nothing else moved.
    EXPECT_EQ(countNear(0xFFFF0000), green) << "in its own colour";
    EXPECT_EQ(countNear(0xFF000000), 0) << "and no dark copy";
    // The default must be cleared before the local font is destroyed, or it would point to a dead
    // font.
    Font::setDefault(nullptr);
}

} // namespace
