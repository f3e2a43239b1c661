/*
 * Checks how widget types are looked up by name and how events containers pass input and selection
 * changes to script callbacks. Types sit in two registries, one for containers and one for
 * children, and the place a script creates from decides which are searched. The callback tests
 * store their arguments in script globals and read them back, and the callback's return value
 * decides whether the container treats the input as handled.
 */
#include "tests/ui/widgets/WidgetFixture.h"

namespace {

using WidgetFactory = WidgetTest;

TEST_F(WidgetFactory, NamesAreCutTo39CharactersAndComparedExactly)
{
    // This name has exactly 39 characters: 26 letters, 10 digits and ABC. The lookup of the
    // 45-character name matches because it is cut to the same 39, while the 38-character one must
    // not match as a prefix.
    registerWidgetType(WIDGET_REGISTRY_CHILD, "abcdefghijklmnopqrstuvwxyz0123456789ABC",
                       createWidgetOf<TextWidget>);
    EXPECT_NE(findWidgetType(WIDGET_REGISTRY_CHILD, "abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHI"), nullptr)
        << "45 characters whose first 39 are registered";
    EXPECT_EQ(findWidgetType(WIDGET_REGISTRY_CHILD, "abcdefghijklmnopqrstuvwxyz0123456789AB"), nullptr);
    EXPECT_EQ(findWidgetType(WIDGET_REGISTRY_CONTAINER, "Container"), nullptr);
    EXPECT_EQ(findWidgetType(WIDGET_REGISTRY_CONTAINER, nullptr), nullptr);
    // Containers make children from both registries; the script globals only from the containers'.
    run("root = createWidget('container') inner = root:createWidget('eventscontainer')"
        "leaf = root:createWidget('text')");
    // The events container comes from the containers' registry and the text from the children's.
    EXPECT_EQ(value("inner ~= nil and leaf ~= nil"), "true");
    EXPECT_EQ(value("createWidget('text')"), "nil");
    EXPECT_EQ(value("root:createWidget('nonesuch')"), "nil");
}

TEST_F(WidgetFactory, EventsContainerButtonsAreHandledOnlyByATrueAnswer)
{
    // The callback answers true for button 3 and false for button 0, so one reading covers both
    // outcomes.
    run("calls = {}"
        "root = createWidget('eventscontainer', {"
        "  buttonPressedParams = 'p',"
        "  buttonPressed = function(params, player, button, self)"
        "    calls[#calls + 1] = params .. ':' .. player .. ':' .. button .. ':' .. tostring(self == root)"
        "    return button == 3 end })");
    pad.value[PAD_X] = 1.0f;
    pad.value[PAD_SQUARE] = 1.0f;
    manager->handleInput(readPad(), 1.0f / 60.0f, 0);
    // Button 0 is offered before button 3, and each entry also shows the params value, the player
    // and that self is the container.
    EXPECT_EQ(value("calls[1]"), "p:0:0:true");
    EXPECT_EQ(value("calls[2]"), "p:0:3:true");
    EXPECT_FALSE(menuPressed(menu, MENU_CHOOSE)) << "a true answer takes the press";
    EXPECT_TRUE(menuButtonPressed(menu, PAD_SQUARE)) << "no answer leaves it to the next reader";
}

TEST_F(WidgetFactory, EventsContainerNavigationFallsBackToItsOwnSelection)
{
    run("seen = nil root = createWidget('eventscontainer', {"
        "  navigation = function(params, direction, player, self) seen = direction.y return false end })"
        "root:createWidget('text') root:createWidget('text')");
    const Vec2 down = {0.0f, -1.0f};
    Widget* root = global("root");
    // The callback returns false, yet the call reports true because the container then moved its
    // own selection.
    EXPECT_TRUE(root->navigate(0, 0, &down));
    EXPECT_EQ(value("seen"), "-1");
    EXPECT_EQ(value("root:getProperty('selectedIndex')"), "1") << "moved like a plain container";
}

TEST_F(WidgetFactory, PushingAnEventsContainerOnAStackReportsTheDeselectionThenTheSelection)
{
    // The plain container comes first so that the stack is not empty. The callback uses self
    // because the global events is assigned only after createWidget returns, and the reports come
    // before that.
    run("createWidget('container')"
        "states = {}"
        "events = createWidget('eventscontainer', { selectedChanged = function(params, from, self)"
        "  states[#states + 1] = tostring(self:getProperty('selected')) end })");
    EXPECT_EQ(value("states[1]"), "false");
    EXPECT_EQ(value("states[2]"), "true");
    EXPECT_EQ(value("#states"), "2");
}

} // namespace
