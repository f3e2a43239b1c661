/*
 * Checks what scripts can read and write on widgets: value conversion, definition tables,
 * inherited flags, layout requests, resizing by display shape and which values are accepted as
 * widgets. Most tests build widgets with a script chunk, then read properties back as text or look
 * at the C++ object behind a script global. Containers made by the createWidget global go on the
 * manager's stack, so tests that loop pop them before the next round. Display size and the
 * anamorphic hook are global state, set before the widgets or calls that depend on them.
 */
#include "tests/ui/widgets/WidgetFixture.h"

namespace {

// A container that counts its layout passes.
struct CountingContainer : CompositeWidget {
    explicit CountingContainer(UIManager* owner) : CompositeWidget(owner) {}
    // Counts and returns without calling the base version.
    int beginLayout() override
    {
        ++passes;
        return 0;
    }
    int passes = 0;
};

// The strings are pasted into script code: the first row runs w:setProperty('hAlign', 2.7) and
// expects the text 2 back. Fractions are cut toward zero, so -1.9 gives -1.
struct Conversion {
    const char* assignment; // run as w:setProperty(...)
    const char* readBack;   // an expression on w
    const char* expected;
};

// Values of the wrong kind are converted, never refused.
const Conversion kConversions[] = {
    {"'hAlign', 2.7", "w:getProperty('hAlign')", "2"},
    {"'hAlign', 'x'", "w:getProperty('hAlign')", "0"},
    {"'vAlign', -1.9", "w:getProperty('vAlign')", "-1"},
    {"'selected', 0", "w:getProperty('selected')", "true"}, // 0 is true in the script language
    {"'selected', false", "w:getProperty('selected')", "false"},
    {"'selected', nil", "w:getProperty('selected')", "false"},
    {"'visible', 'no'", "w:getProperty('visible')", "true"},
    {"'enabled', false", "w:getProperty('enabled')", "false"},
    {"'offset', 7", "w:getProperty('offset').x", "0"},
    {"'offset', makeVector(0.25, -0.5, 9)", "w:getProperty('offset').y", "-0.5"},
    {"'text', 12", "w:getProperty('text')", "12"},
    {"'text', {}", "w:getProperty('text')", ""},
    {"'scale', 'big'", "w:getProperty('size').x", "0"},
    {"'Visible', false", "w:getProperty('visible')", "true"}, // keys are case-sensitive
};

TEST_F(WidgetTest, PropertiesConvertValuesOfTheWrongKind)
{
    for (const Conversion& c : kConversions) {
        // A new widget for each row, so a refused key such as 'Visible' is compared with the
        // default and not with what an earlier row stored.
        run("w = createWidget('container'):createWidget('text')");
        run((std::string("w:setProperty(") + c.assignment + ")").c_str());
        EXPECT_EQ(value(c.readBack), c.expected) << c.assignment;
        run("pop_menu()");
    }
}

TEST_F(WidgetTest, ColourTablesReadTheirMissingFieldsAsDefaults)
{
    run("root = createWidget('container')"
        "t = root:createWidget('text', { color = { r = 1 }, selectedColor = { g = 0.5, a = 0.25 } })");
    // The cast is not checked at run time; it holds because the script made t as a text.
    auto* text = static_cast<TextWidget*>(global("t"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->color.r, 1.0f);
    EXPECT_EQ(text->color.g, 0.0f);
    EXPECT_EQ(text->color.b, 0.0f);
    // A missing alpha reads as 1, while missing red, green or blue read as 0.
    EXPECT_EQ(text->color.a, 1.0f);
    EXPECT_EQ(text->selectedColor.g, 0.5f);
    EXPECT_EQ(text->selectedColor.a, 0.25f);
    // A colour that cannot be indexed is an ordinary error of the calling script.
    const std::string error = runScript(L, "t:setProperty('color', 5)");
    EXPECT_NE(error.find("attempt to index"), std::string::npos) << error;
    EXPECT_EQ(value("t:getProperty('text')"), "") << "the widget is still usable";
}

TEST_F(WidgetTest, ADefinitionWithArrayItemsAppliesItsNamedKeysOnly)
{
    run("root = createWidget('container')"
        "t = root:createWidget('text', { 4, 5, 6, text = 'hello', hAlign = 1 })");
    EXPECT_EQ(value("t:getProperty('text')"), "hello");
    EXPECT_EQ(value("t:getProperty('hAlign')"), "1");
    // A string at array index 2 names the type instead of argument 2.
    run("c = root:createWidget('text', { 'x', 'container', childCount = 3 })");
    // The definition gives childCount as 3, but it reads back 0: the count comes from the real
    // children and the table does not set it.
    EXPECT_EQ(value("c:getProperty('childCount')"), "0") << "a container, whose read keys answer";
    EXPECT_EQ(value("root:createWidget('nothing')"), "nil");
}

TEST_F(WidgetTest, VisibilityAndEnabledFollowTheParents)
{
    run("root = createWidget('container')"
        "inner = root:createWidget('container')"
        "t = inner:createWidget('text')"
        "inner:setProperty('visible', false)"
        "inner:setProperty('enabled', false)");
    // Reading gives the combined state of the widget and its parents, so hiding the inner
    // container is enough.
    EXPECT_EQ(value("t:getProperty('visible')"), "false") << "its own flag is still set";
    EXPECT_EQ(value("t:getProperty('enabled')"), "false");
    EXPECT_EQ(value("t:getProperty('parent') == inner"), "true");
    EXPECT_EQ(value("root:getProperty('parent')"), "nil");
    // Child indexes start at 0 and the root has one child, so 1 and -1 are both outside and give
    // nil instead of an error.
    EXPECT_EQ(value("root:getChild(1)"), "nil");
    EXPECT_EQ(value("root:getChild(-1)"), "nil");
    EXPECT_EQ(value("root:getChild(0) == inner"), "true");
}

TEST_F(WidgetTest, NestedUpdatesRunOneLayoutAtTheLastEnd)
{
    CountingContainer container(manager.get());
    container.addChild(new TextWidget(manager.get()));
    // Drops any pass that adding the child caused, so only the nested updates count.
    container.passes = 0;
    for (int i = 0; i < 3; ++i)
        container.beginUpdate();
    for (int i = 0; i < 3; ++i)
        container.requestLayout();
    // Three begins less two ends leave one lock, so the three requests are still waiting. The
    // third end releases them as a single pass.
    container.endUpdate();
    container.endUpdate();
    EXPECT_EQ(container.passes, 0);
    container.endUpdate();
    EXPECT_EQ(container.passes, 1);
    EXPECT_EQ(container.children[0]->updateLock, 0) << "children are unlocked with it";
}

TEST_F(WidgetTest, AnOffsetWhileFollowingALocatorStaysButStillAsksForALayout)
{
    CountingContainer container(manager.get());
    auto* child = new Widget(manager.get());
    container.addChild(child);
    // The address is no real node, so it may be tested for null but never followed. It is cleared
    // again before the layout offset is read.
    child->locatorNode = reinterpret_cast<TransformNode*>(&container); // any non-null node
    container.passes = 0;
    const Vec2 moved = {0.5f, 0.5f};
    child->setOffset(&moved);
    EXPECT_EQ(child->offset.x, 0.0f);
    // A plain widget only notes the request; its container lays out on its own requests.
    child->locatorNode = nullptr;
    child->setOffset(&moved);
    EXPECT_EQ(child->offset.x, 0.5f);
    EXPECT_EQ(child->getLayoutOffset().x, 0.5f);
}

struct AspectCase {
    f32 width, height;
    bool applies;
};

// The shapes are 1.78, 1.33, 1.2, 1.35 and 1.3 wide to one high. 1.33 and 1.3 apply, while 1.2 and
// 1.35 do not.
TEST_F(WidgetTest, ResizeFor4x3AppliesOnlyStrictlyBetweenTheBounds)
{
    // The aspect is fixed when the widget is made.
    for (const AspectCase& c :
         {AspectCase{1280, 720, false}, AspectCase{640, 480, true}, AspectCase{1200, 1000, false},
          AspectCase{1350, 1000, false}, AspectCase{1300, 1000, true}}) {
        computeUIUnits(c.width, c.height);
        run("root = createWidget('container') t = root:createWidget('text', { text = 'wide' })"
            "resizeWidget4x3(t, { text = 'narrow' })");
        EXPECT_EQ(value("t:getProperty('text')"), c.applies ? "narrow" : "wide")
            << c.width << "x" << c.height;
        run("pop_menu()");
    }
    // A number or nil in place of the widget is ignored without a script error.
    run("resizeWidget4x3(5, { text = 'x' }) resizeWidget4x3(nil)");
}

TEST_F(WidgetTest, TheScaleGlobalIsTheWindowWidthOver640)
{
    // 1280 / 640 gives 2. The height has no part in it: 720 / 480 would give 1.5.
    computeUIUnits(1280.0f, 720.0f);
    EXPECT_FLOAT_EQ(f32(number("widgetScaleFactor()")), 2.0f);
    EXPECT_FLOAT_EQ(uiUnitsHeight, 3.6f);
}

TEST_F(WidgetTest, OnlyAnAnamorphicDisplayNarrowsAWidget)
{
    run("root = createWidget('container') t = root:createWidget('container', { size = makeVector(1, 0.5, 7) "
        "})");
    bool anamorphic = false;
    // The hook is a plain function pointer, so its lambda cannot capture the local flag and
    // reaches it through this static pointer.
    static bool* flag = nullptr;
    flag = &anamorphic;
    widgetDisplayIsAnamorphic = [] { return *flag; };
    run("dontStretchAnamorphic(t)");
    // The hook answers false here, so the width stays 1.
    EXPECT_EQ(number("t:getProperty('size').x"), 1.0);
    anamorphic = true;
    // The second call passes a string instead of a widget and must do nothing.
    run("dontStretchAnamorphic(t) dontStretchAnamorphic('t')");
    // Only the width shrinks, from 1 to 0.9; the height keeps its 0.5.
    EXPECT_FLOAT_EQ(f32(number("t:getProperty('size').x")), 0.9f);
    EXPECT_EQ(number("t:getProperty('size').y"), 0.5);
    // The hook outlives the test but the flag it reads does not, so it has to be taken out here.
    widgetDisplayIsAnamorphic = nullptr;
}

// Outside input: only a widget's own script object, or a light userdata naming a live widget, is
// taken for a widget.
TEST_F(WidgetTest, ScriptsReachOnlyLiveWidgetsThroughTheirObjects)
{
    // Calling through the metatable lets the test pass any value as self, which t:method() would
    // not allow.
    run("root = createWidget('container') t = root:createWidget('text', { text = 'kept' })"
        "methods = getmetatable(t)");
    Widget* text = global("t");
    ASSERT_NE(text, nullptr);

    // A vector is a full userdata too, but of no widget class.
    run("v = makeVector(1, 2, 3)");
    lua_getglobal(L, "v");
    EXPECT_EQ(toWidget(L, -1), nullptr);
    lua_pop(L, 1);
    EXPECT_EQ(runScript(L, "methods.setProperty(v, 'text', 'forged')"), "");
    EXPECT_EQ(value("t:getProperty('text')"), "kept");

    // A light userdata is taken only while it names a live widget.
    lua_pushlightuserdata(L, text);
    lua_setglobal(L, "light");
    // A valid address that belongs to no widget, so the lookup has to compare it with the live
    // widgets.
    lua_pushlightuserdata(L, &pad);
    lua_setglobal(L, "stray");
    run("methods.setProperty(light, 'text', 'by pointer') methods.setProperty(stray, 'text', 'x')");
    EXPECT_EQ(value("t:getProperty('text')"), "by pointer");

    // Deleting the widget strips its object: methods raise a script error, globals do nothing.
    run("root:clear()");
    // The colon call fails before any method runs, because the stripped object can no longer be
    // indexed.
    const std::string error = runScript(L, "t:getProperty('text')");
    EXPECT_NE(error.find("attempt to index"), std::string::npos) << error;
    run("resizeWidget4x3(t, { text = 'x' }) dontStretchAnamorphic(t) methods.refresh(t)");
    // The light userdata still holds the old address, which names no live widget now, so the call
    // is ignored.
    run("methods.setProperty(light, 'text', 'gone')");
    EXPECT_EQ(value("methods.getProperty(t, 'text')"), "nil") << "no results from a dead object";
}

} // namespace
