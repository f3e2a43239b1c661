/*
 * Runs whole frames of menu input against roots and popups made by scripts, and checks when they
 * close, what their callbacks say and what stays on the manager's stack. Scripts append to a log
 * through say(), and the tests compare the whole log, so a callback that fires twice or in the
 * wrong order shows up. A new root slides in before it takes input, which is why settle() comes
 * before a press meant for it. Closing, deletion and sliding go on over later frames, so the
 * number of frames run between checks matters.
 */
#include "ui/widgets/RootWidget.h"

#include "tests/ui/widgets/MenuScriptFixture.h"
#include "ui/widgets/ZUvoEffect.h"

#include <gtest/gtest.h>

namespace {

// Both values index PadState::value through pressing(), and the same numbers are given to
// menuButtonPressed.
constexpr int kAccept = 3;
constexpr int kCancel = 1;

class RootWidgetTest : public MenuScriptFixture {
protected:
    // Frames without input until every root has slid in.
    void settle(int frames = 70)
    {
        // Seventy frames of 1/60 s make about 1.17 s, enough to outlast a slide of one second.
        PadState idle{};
        for (int i = 0; i < frames; ++i)
            frame(idle);
    }
    // A frame with the button pressed; let go at once, so the next press is a new one.
    void press(int button)
    {
        // The extra tick has no pad added, so the button counts as released. Tests that look at
        // menu after a press call frame(pressing(...)) themselves, so that no new tick has begun
        // before they read it.
        frame(pressing(button));
        beginMenuTick(menu);
    }
    // The cast is unchecked; the result is only compared as an address here.
    RootWidget* top() { return static_cast<RootWidget*>(manager->topController()); }
};

// A root saying what happened to it: "<name>:dismiss:<canceled>" from its dismiss callback.
const char* const kRoots = "function root(name, extra) "
                           "  local d = {dismiss = function(p, w) say(p .. ':dismiss:' .. "
                           "             tostring(w:getProperty('canceled'))) end, dismissParams = name} "
                           "  for k, v in pairs(extra or {}) do d[k] = v end "
                           "  return createWidget('root', d) "
                           "end";

TEST_F(RootWidgetTest, AcceptAndCancelCloseOnceAndTheCallbackReadsHowItClosed)
{
    ASSERT_EQ(run(kRoots), "");
    ASSERT_EQ(run("a = root('a') b = root('b')"), "");
    settle();
    press(kCancel);
    EXPECT_EQ(said(), "b:dismiss:true");
    // The comma expression pushes the global and then yields -1, the index of the pushed value;
    // the lua_pop below balances it.
    ASSERT_EQ(top(), toWidget(L, (lua_getglobal(L, "a"), -1)));
    lua_pop(L, 1);
    press(kAccept);
    EXPECT_EQ(said(), "b:dismiss:true") << "the root below slides in before it takes input";
    settle();
    press(kAccept);
    EXPECT_EQ(said(), "b:dismiss:true a:dismiss:false");
    EXPECT_TRUE(manager->controllers.empty());
    // Dismissing again, from a script holding the object or through the stack, fires nothing.
    ASSERT_EQ(run("pop_menu()"), "");
    EXPECT_EQ(said(), "b:dismiss:true a:dismiss:false");
    // Closed roots wait in deleteQueue until an input step, so frames have to run before the queue
    // can be empty and the script object dead.
    settle(2);
    EXPECT_TRUE(manager->deleteQueue.empty()) << "popped roots go at the next input step";
    EXPECT_NE(run("a:dismiss()").find("attempt to index global 'a' (a userdata value)"), std::string::npos)
        << "a deleted root's object has no methods left";
}

TEST_F(RootWidgetTest, AButtonsOwnHandlingComesFirstAndRefusedButtonsAreNotConsumed)
{
    ASSERT_EQ(run(kRoots), "");
    ASSERT_EQ(run("r = root('r', {allowCancel = false, allowAccept = false})"), "");
    settle();
    frame(pressing(kCancel));
    EXPECT_TRUE(menuButtonPressed(menu, kCancel)) << "the press is left to the next reader";
    EXPECT_EQ(said(), "");

    ASSERT_EQ(run("r:setProperty('allowAccept', true) "
                  "r:setProperty('table', {buttonlist = {buttons = {"
                  "  {text = 'Talk', click = function(p, b) say('clicked ' .. b:getProperty('text')) end},"
                  "  {text = 'Close'}}}})"),
              "");
    // The press goes to the selected button, index 0, whose click handles it; the root's own
    // Accept, now allowed, is not reached.
    press(kAccept);
    EXPECT_EQ(said(), "clicked Talk") << "the selected button with a click keeps the root open";
    ASSERT_EQ(manager->controllers.size(), 1u);
    // Child 0 is the button list and its indexes start at 0, so 1 selects 'Close', which has no
    // click and leaves the press to the root.
    ASSERT_EQ(run("r:getChild(0):setProperty('selectedIndex', 1)"), "");
    press(kAccept);
    EXPECT_EQ(said(), "clicked Talk r:dismiss:false") << "a button without one lets the root close";
}

TEST_F(RootWidgetTest, ADismissOfARootOffTheStackFiresAndHidesButPopsNothing)
{
    ASSERT_EQ(run(kRoots), "");
    // Only outer goes on the stack: inner is made as a child of another widget. Its dismiss
    // therefore fires the callback and hides it without popping anything.
    ASSERT_EQ(run("outer = root('outer') "
                  "inner = outer:createWidget('root', {dismiss = function() say('inner') end}) "
                  "inner:dismiss(false, false)"),
              "");
    EXPECT_EQ(said(), "inner");
    EXPECT_EQ(dialogEntering, 0) << "a hidden root does not hold input off for ever";
    EXPECT_EQ(manager->controllers.size(), 1u) << "the root on the stack stays";
    EXPECT_EQ(scriptValue(L, "inner:getProperty('visible')"), "false");
    EXPECT_EQ(scriptValue(L, "outer:getProperty('visible')"), "true");
    ASSERT_EQ(run("inner:dismiss(false, false)"), "");
    EXPECT_EQ(said(), "inner") << "once";
}

TEST_F(RootWidgetTest, ADismissPopsEveryRootAboveItAndEachFiresOnce)
{
    ASSERT_EQ(run(kRoots), "");
    // The first argument becomes what canceled reads when there is no slide, and the second asks
    // for a slide-out. Only b was dismissed as canceled, so c, popped on the way down to it,
    // reports false.
    ASSERT_EQ(run("a = root('a') b = root('b') c = root('c') b:dismiss(true, false)"), "");
    EXPECT_EQ(said(), "c:dismiss:false b:dismiss:true");
    ASSERT_EQ(manager->controllers.size(), 1u);
    EXPECT_EQ(scriptValue(L, "a:getProperty('visible')"), "true");
}

TEST_F(RootWidgetTest, ASlideOutFinishesADismissAfterASecondAndAnEarlierSlideAtOnce)
{
    ASSERT_EQ(run(kRoots), "");
    ASSERT_EQ(run("a = root('a') b = root('b')"), "");
    settle();
    // Although dismissed with canceled true, b reports false once its slide ends, as the log below
    // shows. Until then its callback has not fired.
    ASSERT_EQ(run("b:dismiss(true, true)"), "");
    EXPECT_EQ(manager->controllers.size(), 1u) << "the top leaves the stack as its slide starts";
    Widget* sliding = manager->closingDialog;
    ASSERT_NE(sliding, nullptr);
    // Thirty frames are half a second, the middle of the slide: the offset has moved and the
    // callback is still to come.
    settle(30);
    EXPECT_EQ(said(), "");
    EXPECT_GT(manager->drawOffset.x, 0.0f) << "it moves while it slides";

    // The next slide finishes the one still running: that one fires and hides, the new one stays
    // shown for its own slide.
    ASSERT_EQ(run("a:dismiss(false, true)"), "");
    EXPECT_EQ(said(), "b:dismiss:false") << "a slide-out ends as accepted";
    // This reads the pointer kept from before, which works because no frame has run since b
    // finished; popped roots are deleted at the next input step.
    EXPECT_EQ(sliding->visible, 0);
    EXPECT_EQ(scriptValue(L, "a:getProperty('visible')"), "true");
    settle(70);
    EXPECT_EQ(said(), "b:dismiss:false a:dismiss:false");
    EXPECT_EQ(manager->closingDialog, nullptr);
    EXPECT_TRUE(manager->controllers.empty());
}

TEST_F(RootWidgetTest, ARootThatGoesWhileSlidingInLeavesMenuInputOn)
{
    ASSERT_EQ(run(kRoots), "");
    ASSERT_EQ(run("a = root('a')"), "");
    EXPECT_EQ(dialogEntering, 1);
    // The root goes while dialogEntering is still 1. If closing did not reset it, the wait would
    // outlive the root and later menus such as b would get no input. Closing this way also fires
    // a's callback, with canceled false.
    manager->closeAll();
    EXPECT_EQ(dialogEntering, 0);
    ASSERT_EQ(run("b = root('b')"), "");
    settle();
    press(kAccept);
    EXPECT_EQ(said(), "a:dismiss:false b:dismiss:false");
}

TEST_F(RootWidgetTest, CreateRunsWithTheRootAndABadDefinitionIsAScriptError)
{
    // createParams arrives as the first argument and the new root as the second; a childCount of 0
    // shows that create runs before there are children.
    ASSERT_EQ(run("r = createWidget('root', {createParams = 7, create = function(p, w) "
                  "  say(p) say(w:getProperty('childCount')) end})"),
              "");
    EXPECT_EQ(said(), "7 0");
    // A text entry with a colour that is no table: the script gets the error, the root keeps
    // the children built before it and nothing half made.
    const std::string error = run("r:setProperty('table', {texturelist = {{}}, textlist = {{color = 5}}})");
    EXPECT_NE(error, "");
    EXPECT_EQ(scriptValue(L, "r:getProperty('childCount')"), "1");
}

TEST_F(RootWidgetTest, AButtonListWithoutAContainerOrWithAnUnknownOneIsAVerticalList)
{
    ASSERT_EQ(run("r = createWidget('root') "
                  "r:setProperty('table', {buttonlist = {buttons = {{text = 'one'}, {text = 'two'}}}}) "
                  "s = createWidget('root') "
                  "s:setProperty('table', {buttonlist = {container = {container_type = 'nosuchtype', "
                  "  params = {wrap = true}}, buttons = {{text = 'one'}}}})"),
              "");
    EXPECT_EQ(scriptValue(L, "r:getChild(0):getProperty('childCount')"), "2");
    EXPECT_EQ(scriptValue(L, "r:getChild(0):getChild(1):getProperty('text')"), "two");
    Widget* list = toWidget(L, (lua_getglobal(L, "s"), -1))->getChild(0);
    lua_pop(L, 1);
    ASSERT_NE(list, nullptr);
    WidgetCreator makeVertical = findWidgetType(WIDGET_REGISTRY_CONTAINER, "verticalcontainer");
    ASSERT_NE(makeVertical, nullptr);
    // This list is built straight from the registry's creator and has no parent to delete it,
    // hence the destroyWidget at the end.
    Widget* vertical = makeVertical(manager.get());
    // The same class: the same table of virtual operations.
    EXPECT_EQ(*reinterpret_cast<void**>(list), *reinterpret_cast<void**>(vertical));
    // The downcast relies on the check above that the list has the vertical container's class.
    EXPECT_EQ(static_cast<CompositeWidget*>(list)->wrap, 1) << "its params applied";
    destroyWidget(vertical);
}

} // namespace

namespace {

TEST_F(RootWidgetTest, APopupClosesOnAcceptAndAQuestionOneOnCancel)
{
    ASSERT_EQ(run("p = createWidget('popup', {text = 'Sure?', click = function(n, w) say('yes ' .. n) end, "
                  "  params = 'p'})"),
              "");
    // getChild gives nil past the end, so a value at 3 and nil at 4 mean exactly four children.
    EXPECT_EQ(scriptValue(L, "p:getChild(3) ~= nil and p:getChild(4) == nil"), "true")
        << "the effect, the text and both bars";
    frame(pressing(kCancel));
    EXPECT_TRUE(menuButtonPressed(menu, kCancel)) << "a continue popup leaves Cancel to the next reader";
    EXPECT_EQ(manager->controllers.size(), 1u);
    // The popup takes this press without any settling, unlike the roots in the tests above. Its
    // params value 'p' arrives as the first argument of click.
    press(kAccept);
    EXPECT_EQ(said(), "yes p");
    EXPECT_TRUE(manager->controllers.empty());

    ASSERT_EQ(run("q = createWidget('popup', {popuptype = 'question', click = function() say('no!') end})"),
              "");
    frame(PadState{});
    frame(pressing(kCancel));
    EXPECT_TRUE(menuButtonPressed(menu, kCancel)) << "closing on Cancel still reports it unhandled";
    EXPECT_TRUE(manager->controllers.empty());
    EXPECT_EQ(said(), "yes p") << "no callback on Cancel";
}

TEST_F(RootWidgetTest, AcceptingAPopupInsideAContainerClearsThatContainer)
{
    // The popup sits inside box and not on the stack, so accepting it empties box, sibling
    // included, and leaves the root open. allowAccept is off to keep the root from closing on the
    // same press, and selectedIndex 1 sends the press to the popup.
    ASSERT_EQ(run("r = createWidget('root', {allowAccept = false}) box = r:createWidget('container') "
                  "box:createWidget('text', {text = 'sibling'}) "
                  "p = box:createWidget('popup', {click = function() say('ok') end}) "
                  "box:setProperty('selectedIndex', 1)"),
              "");
    settle();
    press(kAccept);
    EXPECT_EQ(said(), "ok");
    EXPECT_EQ(scriptValue(L, "box:getProperty('childCount')"), "0");
    EXPECT_EQ(manager->controllers.size(), 1u);
}

} // namespace

namespace {

// Scripts that delete what is running them: each widget goes when its own operation returns.
TEST_F(RootWidgetTest, CallbacksMayDeleteTheWidgetsThatRunThem)
{
    ASSERT_EQ(run(kRoots), "");
    // The click clears the list that owns the button and only then reads the button's text, so
    // deletion has to wait until the button's own handling has returned.
    ASSERT_EQ(run("r = root('r', {allowAccept = false}) list = r:createWidget('container') "
                  "list:createWidget('button', {text = 'wipe', click = function(p, b) list:clear() "
                  "  say(b:getProperty('text')) end})"),
              "");
    settle();
    press(kAccept);
    EXPECT_EQ(said(), "wipe") << "the button is still readable inside its own click";
    EXPECT_EQ(scriptValue(L, "list:getProperty('childCount')"), "0");

    ASSERT_EQ(run("s = root('s', {dismiss = function() say('closing all') closeEverything() end})"), "");
    // lua_register takes a plain function pointer, so the lambda cannot capture the manager and
    // reaches it through a static. The pointer is assigned separately because a static's
    // initializer runs only once, while each run of the test has a new manager.
    static UIManager* closing = nullptr;
    closing = manager.get();
    lua_register(L, "closeEverything", [](lua_State*) {
        closing->closeAll();
        return 0;
    });
    settle();
    press(kCancel);
    // The dismiss callback of s calls closeAll while s itself is closing: s still fires only once,
    // and r below it is closed with canceled false even though Cancel began it all.
    EXPECT_EQ(said(), "wipe closing all r:dismiss:false");
    EXPECT_TRUE(manager->controllers.empty());
    EXPECT_TRUE(manager->deleteQueue.empty());
}

} // namespace
