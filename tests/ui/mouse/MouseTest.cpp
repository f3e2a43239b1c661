// The front-end mouse over a menu of three buttons in a list, with the mouse's script globals, the
// UI manager running its click steps and an injected device: region ids, hovering, clicks, the
// back function and the weak references of the regions.
#include "ui/mouse/Mouse.h"
#include "input/InputManager.h"
#include "platform/window/Window.h"
#include "render/Draw2D.h"
#include "tests/render/RenderFixture.h"
#include "tests/support/MouseDevices.h"
#include "tests/ui/widgets/WidgetFixture.h"

#include <vector>

namespace {

constexpr f32 kFrame = 1.0f / 60.0f;

// A menu button: it takes every UI button it is sent and records it.
struct ClickButton : CompositeWidget {
    using CompositeWidget::CompositeWidget;
    bool handleButton(int, int button) override
    {
        clicks.push_back(button);
        return true;
    }
    std::vector<int> clicks;
};

// Centred pixel heights of the buttons' middles on the 640 x 480 screen: button i sits at
// 0.5 - 0.4 i in the widget frame with a face 0.4 x 0.2 widget units.
constexpr f32 kButtonY[3] = {117.0f, 20.0f, -75.0f};

class MouseTest : public WidgetTest {
protected:
    void SetUp() override
    {
        WidgetTest::SetUp();
        Mouse& m = Mouse::instance();
        m.resetState();
        m.setDevice(&device);
        registerMouseLua(L);
        m.loadCursor();
        m.setActive(true);

        root = new CompositeWidget(manager.get());
        list = new CompositeWidget(manager.get());
        root->addChild(list);
        for (int i = 0; i < 3; ++i) {
            auto* button = new ClickButton(manager.get());
            button->offset = {0.0f, 0.5f - 0.4f * f32(i)};
            auto* face = new Widget(manager.get());
            face->size = {0.4f, 0.2f};
            button->addChild(face);
            list->addChild(button);
            buttons[i] = button;
            pushWidget(L, button);
            lua_setglobal(L, ("b" + std::to_string(i)).c_str());
        }
        list->setSelectedIndex(-1, nullptr);
        manager->pushController(root, true);
        run("backs = 0 function goBack() backs = backs + 1 end");
    }
    void TearDown() override
    {
        Mouse::instance().resetState();
        Mouse::instance().setDevice(nullptr);
        uiMouseHooks() = UIMouseHooks{};
        WidgetTest::TearDown();
    }

    // One menu frame: the input step for each player whose menu input is on (the click steps run
    // in each), then the draw with the pointer's pass.
    void frame(int players = 1)
    {
        for (int p = 0; p < players; ++p)
            manager->handleInput(readPad(), kFrame, p);
        manager->draw();
        device.endFrame();
    }
    void pointAtButton(int i) { device.pointAt(0.0f, kButtonY[i]); }
    // A press of the button held over one frame, then released over the next.
    void click(int button, int players = 1)
    {
        device.down[button] = true;
        frame(players);
        device.down[button] = false;
        frame(players);
    }
    int backs() { return int(number("backs")); }

    TestMouseDevice device{640, 480};
    CompositeWidget* root = nullptr;
    CompositeWidget* list = nullptr;
    ClickButton* buttons[3] = {};
};

TEST_F(MouseTest, RegionsTakeIdsInOrderUnlessGivenAndHoveringSelectsTheButtonOnce)
{
    run("mainMouseEventContainer('goBack') registerMouseEvents(b0) registerMouseEvents(b1) "
        "registerMouseEvents(b2, 7, true, 2) registerMouseEvents(nil) registerMouseEvents(5)");
    const Mouse& m = Mouse::instance();
    ASSERT_EQ(m.widgetRegions.size(), 3u); // no widget, no region
    EXPECT_EQ(m.widgetRegions[0].id, 0);
    EXPECT_EQ(m.widgetRegions[1].id, 1);
    EXPECT_EQ(m.widgetRegions[1].column, -1);
    EXPECT_FALSE(m.widgetRegions[1].hovered);
    EXPECT_EQ(m.widgetRegions[2].id, 7);
    EXPECT_EQ(m.widgetRegions[2].column, 2);
    EXPECT_TRUE(m.widgetRegions[2].hovered);

    run("mainMouseEventContainer() registerMouseEvents(b0) registerMouseEvents(b1) registerMouseEvents(b2)");
    ASSERT_EQ(m.widgetRegions.size(), 3u); // a new menu starts its own list
    EXPECT_EQ(m.widgetRegions[2].id, 2);

    pointAtButton(1);
    frame();
    EXPECT_EQ(list->getSelectedIndex(), 1);
    EXPECT_TRUE(m.widgetRegions[1].hovered);
    list->setSelectedIndex(0, nullptr); // the pad moves on; the pointer does not take it back
    frame();
    EXPECT_EQ(list->getSelectedIndex(), 0);
    pointAtButton(2);
    frame();
    EXPECT_EQ(list->getSelectedIndex(), 2);
    EXPECT_FALSE(m.widgetRegions[1].hovered);
    // Off every button in the main menu: the list selects nothing.
    device.pointAt(250.0f, 0.0f);
    frame();
    EXPECT_EQ(list->getSelectedIndex(), -1);
}

TEST_F(MouseTest, APressClicksTheHoveredButtonOnceEvenWhenTwoPlayersRunTheClickSteps)
{
    run("mainMouseEventContainer() registerMouseEvents(b0) registerMouseEvents(b1) registerMouseEvents(b2)");
    pointAtButton(1);
    frame(2);
    device.down[0] = true;
    for (int i = 0; i < 5; ++i)
        frame(2); // held: one click
    EXPECT_EQ(buttons[1]->clicks, (std::vector<int>{PAD_X}));
    EXPECT_TRUE(buttons[0]->clicks.empty());
    device.down[0] = false;
    frame(2);
    click(0, 2);
    EXPECT_EQ(buttons[1]->clicks.size(), 2u); // again only after the release

    // The click is the menus' Accept, whatever button a script makes it (the castle-smash set-up
    // makes it Square, so that a click steps a row).
    run("function getUIButtonID(name) if name == 'Accept' then return 0 end end");
    manager->refreshButtonIds();
    click(0, 2);
    EXPECT_EQ(buttons[1]->clicks.back(), PAD_SQUARE);
}

TEST_F(MouseTest, ARightClickCallsTheBackFunctionOncePerPressOutsideTheMainAndEndOfLevelMenus)
{
    run("_G['7'] = goBack");
    struct Case {
        const char* container;
        int calls;
    };
    const Case cases[] = {
        {"mainMouseEventContainer('goBack')", 0},    {"endOfLevelMouseEventContainer('goBack')", 0},
        {"optionsMouseEventContainer('goBack')", 1}, {"scenesMouseEventContainer('goBack')", 1},
        {"keyMapMouseEventContainer(7)", 1},    // a number names the global of its text
        {"optionsMouseEventContainer()", 0},    // no back function
        {"giftShopMouseEventContainer({})", 0}, // a table is none either
    };
    for (const Case& c : cases) {
        run("backs = 0");
        run(c.container);
        run("registerMouseEvents(b0)");
        device.down[1] = true;
        for (int i = 0; i < 3; ++i)
            frame(2); // two players' input steps, then the button held
        EXPECT_EQ(backs(), c.calls) << c.container;
        device.down[1] = false;
        frame(2);
        click(1, 2);
        EXPECT_EQ(backs(), 2 * c.calls) << c.container;
    }
}

TEST_F(MouseTest, RegionsSkipDeletedWidgetsAndTakeOnlyLiveLightUserdata)
{
    run("optionsMouseEventContainer() registerMouseEvents(b0) registerMouseEvents(b1)");
    list->removeChild(buttons[0], true); // gone after it was registered
    pointAtButton(0);
    device.down[0] = true;
    frame();
    device.down[0] = false;
    frame();
    EXPECT_EQ(list->getSelectedIndex(), -1);
    pointAtButton(1);
    frame();
    EXPECT_EQ(list->getSelectedIndex(), 1); // the region's id, as registered

    int notAWidget = 0;
    lua_pushlightuserdata(L, &notAWidget);
    lua_setglobal(L, "stray");
    lua_pushlightuserdata(L, buttons[2]);
    lua_setglobal(L, "light");
    run("optionsMouseEventContainer() registerMouseEvents(stray) registerMouseEvents(light) "
        "registerLuaFunctionMouseEvents(stray, 'goBack')");
    ASSERT_EQ(Mouse::instance().widgetRegions.size(), 1u);
    EXPECT_EQ(Mouse::instance().widgetRegions[0].widget.get(), buttons[2]);
    EXPECT_TRUE(Mouse::instance().scriptRegions.empty());
}

TEST_F(MouseTest, AWidgetOutsideAnyTreeIsHoveredButSelectsNothing)
{
    auto* loose = new CompositeWidget(manager.get());
    auto* face = new Widget(manager.get());
    face->size = {0.4f, 0.2f};
    loose->addChild(face);
    pushWidget(L, loose);
    lua_setglobal(L, "loose");
    run("mainMouseEventContainer() registerMouseEvents(loose, 0, false, 1)"); // a column too
    device.pointAt(0.0f, -5.0f);
    frame();
    device.pointAt(250.0f, 0.0f); // and off it: the first region has no list to clear
    frame();
    EXPECT_EQ(list->getSelectedIndex(), -1);
    run("mainMouseEventContainer() registerMouseEvents(loose)");
    device.pointAt(0.0f, -5.0f);
    frame();
    EXPECT_TRUE(Mouse::instance().widgetRegions[0].hovered);
    destroyWidget(loose);
    frame(); // its region is skipped from now on
    EXPECT_EQ(Mouse::instance().widgetRegions[0].widget.get(), nullptr);
}

TEST_F(MouseTest, AScriptRegionCallsItsFunctionOncePerPress)
{
    run("scenesMouseEventContainer() registerLuaFunctionMouseEvents(b2, 'goBack')");
    pointAtButton(2);
    frame();
    EXPECT_TRUE(Mouse::instance().scriptRegions[0].hovered);
    EXPECT_TRUE(buttons[2]->selected);
    device.down[0] = true;
    for (int i = 0; i < 3; ++i)
        frame(2);
    EXPECT_EQ(backs(), 1);
    device.down[0] = false;
    frame();
    click(0);
    EXPECT_EQ(backs(), 2);
    device.pointAt(250.0f, 0.0f);
    frame();
    EXPECT_FALSE(buttons[2]->selected); // left: deselected
}

TEST_F(MouseTest, APointerOutsideTheClientAreaShowsTheSystemCursorAndHoversNothing)
{
    run("mainMouseEventContainer() registerMouseEvents(b0)");
    device.x = -10;
    device.y = 100;
    drawn2D().clear();
    setDrawn2DRecording(true);
    frame();
    EXPECT_TRUE(device.systemCursorShown);
    EXPECT_EQ(list->getSelectedIndex(), -1);
    EXPECT_TRUE(drawn2D().empty());
    pointAtButton(0);
    frame();
    setDrawn2DRecording(false);
    EXPECT_FALSE(device.systemCursorShown);
    EXPECT_EQ(device.refreshes, 1); // the first valid frame primes the cursor
    EXPECT_EQ(list->getSelectedIndex(), 0);
    ASSERT_FALSE(drawn2D().empty());
    EXPECT_FLOAT_EQ(drawn2D().back().halfX, 0.05625f); // the drawn pointer
    drawn2D().clear();
}

// The game's own device on the renderer's window, sized unlike its 640 x 480 picture: the present
// shows the picture at 667 x 500 from x 166 of a 1000 x 500 window, and the pointer is counted in
// the picture's pixels through that scale, or is off the picture in the bars.
using MouseOnTheWindow = RenderTest;

TEST_F(MouseOnTheWindow, CountsThePicturesPixelsThroughTheWindowsScaleAndBars)
{
    ASSERT_TRUE(win::setWindowPos(gfx::g_windowHandle, 30, 40, 1000, 500, false));
    win::Rect window{};
    ASSERT_TRUE(win::getWindowRect(gfx::g_windowHandle, &window));
    const struct {
        int x, y; // window pixels
        f32 centredX, centredY;
    } cases[] = {
        {667, 125, 160.0f, 120.0f}, // picture pixel (480, 120)
        {500, 250, 0.0f, 0.0f},     // (320, 240), the middle
        {100, 250, kMouseInvalid, kMouseInvalid},
        {950, 250, kMouseInvalid, kMouseInvalid},
    };
    Mouse& mouse = Mouse::instance();
    mouse.resetState();
    InputManager& input = *InputManager::instance();
    for (const auto& c : cases) {
        input.cursorX = window.left + c.x;
        input.cursorY = window.top + c.y;
        f32 x = 0.0f, y = 0.0f;
        mouse.getCursorCentered(&x, &y);
        EXPECT_FLOAT_EQ(x, c.centredX) << c.x << ", " << c.y;
        EXPECT_FLOAT_EQ(y, c.centredY) << c.x << ", " << c.y;
    }
    input.cursorX = input.cursorY = 0;
    mouse.resetState();
}

} // namespace
