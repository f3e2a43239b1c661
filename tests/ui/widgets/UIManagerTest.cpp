/*
 * Feeds pad, stick and key input and script calls to a real UI manager and checks which menu root
 * receives each call and when roots are dismissed and deleted. Probe roots write each navigation,
 * button, dismissal and deletion to one shared log, and the tests compare its entries. Input
 * reaches the manager as a menu reading, rebuilt for each frame so that a held button differs from
 * a new press. Several tests call back into the manager from inside a root's handler, where the
 * order of removing, hiding and deleting roots matters most.
 */
#include "tests/ui/widgets/WidgetFixture.h"

#include "platform/input/KeyCodes.h"

#include <vector>

namespace {

// One frame at 60 Hz. The frame numbers in the repeat tests rest on it: 30 frames are 0.5 s and 6
// frames are 0.1 s.
constexpr f32 kFrame = 1.0f / 60.0f;

// A menu root that records navigation and button calls and can act on the manager from inside
// them, as scripts do.
struct ProbeRoot : CompositeWidget {
    // The log is borrowed and must outlive the root, because the destructor still writes to it.
    explicit ProbeRoot(UIManager* owner, std::vector<std::string>* log) : CompositeWidget(owner), log(log) {}
    ~ProbeRoot() override { log->push_back(name + " deleted"); }
    bool navigate(int player, int, const Vec2* d) override
    {
        // The casts cut toward zero, so a raw stick value of 0.9 would be logged as 0. An entry of
        // 1 or -1 therefore shows that the manager passed a whole step.
        log->push_back(name + " navigate " + std::to_string(player) + " " + std::to_string(int(d->x)) + "," +
                       std::to_string(int(d->y)));
        return true;
    }
    bool handleButton(int, int button) override
    {
        // Logged before the callback runs, so the call is on record even when the callback closes
        // this root.
        log->push_back(name + " button " + std::to_string(button));
        if (onButton)
            onButton(this);
        // Reads a member after the callback, so the root must stay alive until its handler
        // returns, even if the callback closed all menus.
        return button == handledButton;
    }
    Widget* asRootWidget() override { return this; }
    void fireDismissOnce() override
    {
        if (dismissFired)
            return;
        // Set before the callback: a dismiss handler that calls closeAll can come back here for
        // the same root, and the second call must end at once without a second log entry.
        dismissFired = true;
        log->push_back(name + " dismissed");
        if (onDismiss)
            onDismiss(this);
    }

    std::vector<std::string>* log;
    std::string name;
    // -1 matches no pad button, so by default the root sees each press but leaves it unhandled.
    int handledButton = -1;
    bool dismissFired = false;
    // Plain function pointers take only lambdas without captures, so a callback reaches the
    // manager and the log through the root it is given.
    void (*onButton)(ProbeRoot*) = nullptr;
    void (*onDismiss)(ProbeRoot*) = nullptr;
};

class Manager : public WidgetTest {
protected:
    // The manager deletes the root in the end, so the returned pointer is good only until then.
    // Passing false for modal puts the root in the modeless place instead of on the stack.
    ProbeRoot* push(const char* name, bool modal = true)
    {
        auto* root = new ProbeRoot(manager.get(), &log);
        root->name = name;
        manager->pushController(root, modal);
        return root;
    }
    // Holds the stick for the time, frame by frame, and returns the navigation frames.
    std::vector<int> hold(Vec2 stickValue, int frames, int player = 0)
    {
        std::vector<int> at;
        pad.leftStick = stickValue;
        for (int f = 0; f < frames; ++f) {
            // Any growth of the log counts as a navigation frame, so no button may be down while
            // the stick is held.
            const size_t before = log.size();
            manager->handleInput(readPad(), kFrame, player);
            if (log.size() != before)
                at.push_back(f);
        }
        // Centres the stick without running a frame, so the manager does not see a release yet. A
        // following hold in another direction looks like a direct change; holding {0, 0} for some
        // frames is what makes a release.
        pad.leftStick = {0.0f, 0.0f};
        return at;
    }
    bool logged(const std::string& entry) const
    {
        return std::find(log.begin(), log.end(), entry) != log.end();
    }

    // The base fixture resets the manager in TearDown, while this member still exists, so roots
    // deleted there can still write their last entry.
    std::vector<std::string> log;
};

TEST_F(Manager, HeldDirectionsRepeatAfterHalfASecondThenEveryTenth)
{
    push("menu");
    // Puts the last move a full second back, past the 0.15 s minimum, so the first direction is
    // sent on frame 0.
    manager->sinceNavigation = 1.0f;
    // First move at once, then 0.5 s later (frame 30), then every 0.1 s (6 frames).
    const std::vector<int> expected = {0, 30, 36, 42, 48, 54};
    EXPECT_EQ(hold({0.0f, -1.0f}, 60), expected);
    EXPECT_TRUE(logged("menu navigate 0 0,-1"));
    // Releasing sends nothing. A new direction within 0.15 s of the last move is not sent; held,
    // it comes as the first repeat, 0.5 s after the press.
    EXPECT_TRUE(hold({0.0f, 0.0f}, 3).empty());
    // The last repeat came on frame 54. After five more held frames and three released ones this
    // press falls on frame 63, nine frames or 0.15 s later, and goes out at once.
    ASSERT_EQ(hold({0.0f, -1.0f}, 1).size(), 1u);
    // With two released frames the next press comes only three frames, 0.05 s, after the last
    // move. It is held back, and 31 frames are needed to reach the repeat on frame 30.
    EXPECT_TRUE(hold({0.0f, 0.0f}, 2).empty());
    const std::vector<int> late = {30};
    EXPECT_EQ(hold({1.0f, 0.0f}, 31), late);
}

TEST_F(Manager, ChangingDirectionRestartsTheDelay)
{
    push("menu");
    manager->sinceNavigation = 1.0f;
    hold({1.0f, 0.0f}, 20);
    // The change comes 20 frames, about 0.33 s, after the first move, so it is sent at once. The
    // next move on frame 30 shows that the half second started again with the new direction.
    const std::vector<int> expected = {0, 30};
    EXPECT_EQ(hold({0.0f, -1.0f}, 31), expected) << "a new direction counts as a first move";
}

TEST_F(Manager, PlayerZeroRepeatsApartFromTheOthers)
{
    push("menu");
    manager->sinceNavigation = 1.0f;
    hold({0.0f, -1.0f}, 10, 1);
    EXPECT_FLOAT_EQ(manager->lastDirection[1].y, -1.0f);
    EXPECT_FLOAT_EQ(manager->lastDirection[0].y, 0.0f) << "player 0 keeps its own slot";
    // Up from player 3 overwrites the down that player 1 left in slot 1.
    hold({0.0f, 1.0f}, 1, 3);
    EXPECT_FLOAT_EQ(manager->lastDirection[1].y, 1.0f) << "players 1..4 share one";
    // The stick counts past 0.5 on an axis, the direction pad at once; together they make one
    // diagonal.
    pad.dpad = {1.0f, 0.0f};
    pad.leftStick = {0.3f, 0.9f};
    manager->sinceNavigation = 1.0f;
    manager->handleInput(readPad(), kFrame, 0);
    // The stick's x of 0.3 is below the threshold, so the x step comes from the direction pad
    // alone, while y comes from the stick's 0.9.
    EXPECT_EQ(log.back(), "menu navigate 0 1,1");
}

TEST_F(Manager, OnlyHandledButtonsAreTakenAndAPressIsSentOnce)
{
    ProbeRoot* root = push("menu");
    root->handledButton = PAD_X;
    pad.value[PAD_X] = 1.0f;
    pad.value[PAD_CIRCLE] = 1.0f;
    manager->handleInput(readPad(), kFrame, 0);
    // Both presses are offered to the root; its answer decides only whether the press is then
    // removed from the reading.
    EXPECT_TRUE(logged("menu button 3"));
    EXPECT_TRUE(logged("menu button 4"));
    EXPECT_FALSE(menuPressed(menu, MENU_CHOOSE)) << "taken";
    EXPECT_TRUE(menuButtonPressed(menu, PAD_CIRCLE)) << "left to the next reader";
    log.clear();
    manager->handleInput(readPad(), kFrame, 0);
    EXPECT_TRUE(log.empty()) << "held buttons are not pressed again";
}

// The keys reach the widgets as the pad buttons of their menu actions: Space and Return as Cross,
// Escape and Backspace as Triangle (and Escape as Start), Q and E as the shoulders; W, S and the
// arrow keys navigate.
TEST_F(Manager, KeysReachTheWidgetsAsTheirActionsPadButtons)
{
    struct Case {
        u8 key;
        const char* logged;
    };
    const Case cases[] = {
        {inputkit::KEY_SPACE, "menu button 3"},       {inputkit::KEY_RETURN, "menu button 3"},
        {inputkit::KEY_ESCAPE, "menu button 1"},      {inputkit::KEY_ESCAPE, "menu button 10"},
        {inputkit::KEY_BACK, "menu button 1"},        {inputkit::KEY_Q, "menu button 6"},
        {inputkit::KEY_E, "menu button 7"},           {inputkit::KEY_W, "menu navigate 0 0,1"},
        {inputkit::KEY_DOWN, "menu navigate 0 0,-1"}, {inputkit::KEY_A, "menu navigate 0 -1,0"},
    };
    push("menu");
    // The same empty key table serves as the last argument of addKeysToMenu in each case.
    const u8 none[256] = {};
    for (const Case& c : cases) {
        log.clear();
        u8 keys[256] = {};
        keys[c.key] = 0x80;
        // Two ticks clear what the case before held. Space and Return both give button 3, so
        // without this Return could read as still held and send nothing.
        beginMenuTick(menu);
        beginMenuTick(menu);
        addKeysToMenu(menu, keys, none);
        // Forgets the timing and direction of the case before, so W and Down are each a first move
        // and go out at once.
        manager->sinceNavigation = 1.0f;
        manager->lastDirection[0] = {0.0f, 0.0f};
        manager->handleInput(menu, kFrame, 0);
        EXPECT_TRUE(logged(c.logged)) << c.logged;
        // Escape sends two buttons and has a row for each; the other keys must send exactly one
        // call, which rules out a stray navigation or button.
        EXPECT_EQ(log.size(), c.key == inputkit::KEY_ESCAPE ? 2u : 1u) << c.logged;
    }
}

TEST_F(Manager, InputWaitsWhileARootSlidesInOrTheMenusAreSuspended)
{
    push("menu");
    manager->sinceNavigation = 1.0f;
    // Each flag has to block input by itself, so one is cleared before the other is set.
    for (u8* flag : {&dialogEntering, &manager->inputSuspended}) {
        *flag = 1;
        // Goes through all player slots, since player 0 keeps its repeat state apart from the
        // others.
        for (int player = 0; player < kPlayerSlots; ++player) {
            press(PAD_X, player);
            hold({0.0f, -1.0f}, 2, player);
        }
        EXPECT_TRUE(log.empty());
        *flag = 0;
    }
}

TEST_F(Manager, PopDismissesTheTopAndDeletesItOneFrameLater)
{
    push("lower");
    push("upper");
    log.clear();
    run("pop_menu()");
    const std::vector<std::string> dismissed = {"upper dismissed"};
    EXPECT_EQ(log, dismissed) << "hidden and queued, not deleted yet";
    EXPECT_EQ(manager->deleteQueue.size(), 1u);
    // The lower root is on top again and shown as soon as the pop returns, without waiting for the
    // deletion.
    EXPECT_EQ(manager->topController()->visible, 1);
    // The next frame of input empties the delete queue.
    manager->handleInput(readPad(), kFrame, 0);
    EXPECT_TRUE(logged("upper deleted"));
    EXPECT_TRUE(manager->deleteQueue.empty());
    // One root is left for three pops, so the last two run on an empty stack and must raise no
    // script error.
    run("pop_menu() pop_menu() pop_menu()");
    EXPECT_EQ(manager->topController(), nullptr);
}

TEST_F(Manager, ASecondModelessReplacesAndDeletesTheFirst)
{
    push("lower");
    push("first", false);
    push("second", false);
    EXPECT_TRUE(logged("first deleted"));
    // Passing false closes the modeless root, not the top of the stack.
    run("pop_menu(false)");
    EXPECT_TRUE(logged("second deleted")) << "at once";
    EXPECT_EQ(manager->topController()->visible, 1) << "the stack is left alone";
}

TEST_F(Manager, AModelessReplacedFromItsOwnButtonGoesWhenTheButtonReturns)
{
    // The callback replaces the modeless menu that holds its own button, then reads that button's
    // visibility. It works only if the old menu is hidden but not yet deleted while the callback
    // runs.
    run("m = createWidgetModeless('container')"
        "e = m:createWidget('eventscontainer', { buttonPressed = function()"
        "  createWidgetModeless('container')"
        "  seen = e:getProperty('visible')"
        "  return true end })");
    Widget* first = global("m");
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->handleButton(0, PAD_X)); // as the mouse hands it a click
    EXPECT_EQ(value("seen"), "false") << "hidden at once, still there for its callback";
    EXPECT_NE(manager->modeless, nullptr);
    // The second menu was made while the first still existed, so their addresses must differ. From
    // here the old pointer may only be compared, not followed.
    EXPECT_NE(manager->modeless, first);
    EXPECT_NE(runScript(L, "m:getProperty('visible')"), "") << "deleted once the button returned";
}

// A script that clears the container of the button it runs from.
TEST_F(Manager, ClearingAButtonsContainerFromItsCallbackIsSafe)
{
    // The callback's own events container is among the children it clears, together with the text
    // beside it.
    run("root = createWidget('container')"
        "list = root:createWidget('container')"
        "list:createWidget('eventscontainer', { buttonPressed = function() list:clear() return true end })"
        "list:createWidget('text')");
    press(PAD_X);
    EXPECT_EQ(value("list:getProperty('childCount')"), "0");
    // The list is empty now, so a second press finds no callback. The list itself must still be a
    // child of the root.
    press(PAD_X);
    EXPECT_EQ(value("root:getProperty('childCount')"), "1");
}

// A handler that closes the menus: later buttons of the same frame go to whatever is on top now.
TEST_F(Manager, EachButtonGoesToTheTopAsItIsThen)
{
    push("lower");
    ProbeRoot* upper = push("upper");
    // Runs inside the call for button 0, before button 3 of the same reading is offered.
    upper->onButton = [](ProbeRoot* self) { self->owner->closeAll(); };
    pad.value[PAD_SQUARE] = 1.0f;
    pad.value[PAD_X] = 1.0f;
    manager->handleInput(readPad(), kFrame, 0);
    EXPECT_TRUE(logged("upper button 0"));
    EXPECT_FALSE(logged("upper button 3")) << "the closed root gets nothing more";
    // closeAll took the lower root as well, so button 3 has no root left to go to.
    EXPECT_FALSE(logged("lower button 3"));
    EXPECT_TRUE(logged("upper deleted")) << "deleted when its handler returned";
    EXPECT_EQ(manager->topController(), nullptr);
}

TEST_F(Manager, PopRemovesTheRootItDismissedWhateverItsCallbackOpened)
{
    ProbeRoot* root = push("first");
    // Pushes a new root while the pop is still running, so the top is no longer the root being
    // dismissed. Removing whatever is on top afterwards would take the new root and keep the old
    // one.
    root->onDismiss = [](ProbeRoot* self) {
        auto* next = new ProbeRoot(self->owner, self->log);
        next->name = "opened";
        self->owner->pushController(next, true);
    };
    run("pop_menu()");
    ASSERT_NE(manager->topController(), nullptr);
    EXPECT_EQ(static_cast<ProbeRoot*>(manager->topController())->name, "opened");
    EXPECT_EQ(manager->controllers.size(), 1u);
    EXPECT_EQ(manager->topController()->visible, 1);
}

TEST_F(Manager, CloseAllFromADismissFinishesEveryRoot)
{
    push("lower");
    ProbeRoot* upper = push("upper");
    // Starts a second closeAll inside the first. The inner call finds the upper root already
    // marked as dismissed, so the handler does not run again.
    upper->onDismiss = [](ProbeRoot* self) { self->owner->closeAll(); };
    manager->closeAll();
    EXPECT_TRUE(manager->controllers.empty());
    // Both roots are gone when the outer call returns; unlike a pop, no further frame of input is
    // needed.
    EXPECT_TRUE(manager->deleteQueue.empty());
    EXPECT_TRUE(logged("upper deleted"));
    EXPECT_TRUE(logged("lower deleted"));
}

TEST_F(Manager, MenuControllerSwitches)
{
    // 2.9 is cut to slot 2, and the number 1 counts as true.
    run("enableMenuController(7, true) enableMenuController(1, true) enableMenuController(2.9, 1)");
    EXPECT_EQ(menuControllerEnabled[1], 1);
    EXPECT_EQ(menuControllerEnabled[2], 1);
    // A missing second argument reads as false, so this switches the controller off.
    run("enableMenuController(1)");
    EXPECT_EQ(menuControllerEnabled[1], 0);
    run("enableAllMenuControllers()");
    for (u8 enabled : menuControllerEnabled)
        EXPECT_EQ(enabled, 1);
}

TEST_F(Manager, ButtonIdsComeFromTheScriptWithinThePadsSlots)
{
    // The answers cover a fraction, which is cut (4.7 gives 4), numbers out of range, a string
    // that is no number, and nil for the remaining names.
    run("function getUIButtonID(name)"
        "  if name == 'Accept' then return 4.7 elseif name == 'Cancel' then return 17"
        "  elseif name == 'Square' then return -1 elseif name == 'Start' then return 'x' end"
        "  return nil end");
    push("menu");
    EXPECT_EQ(uiButtonId(UIB_ACCEPT), 4);
    EXPECT_EQ(uiButtonId(UIB_CANCEL), 1) << "outside 0..16: the old id stays";
    EXPECT_EQ(uiButtonId(UIB_SQUARE), 0);
    EXPECT_EQ(uiButtonId(UIB_START), 10) << "no number: the old id stays";
    EXPECT_EQ(uiButtonId(UIB_DLEFT), 15);
}

TEST_F(Manager, ScriptsCreateNothingWhileTheManagerIsDisabled)
{
    EXPECT_EQ(value("createWidget('text')"), "nil") << "leaf types are for containers only";
    EXPECT_EQ(value("createWidget('Container')"), "nil");
    // The same call makes a container when the manager is enabled, so the nil here comes from the
    // flag alone.
    manager->disabled = 1;
    EXPECT_EQ(value("createWidget('container')"), "nil");
    manager->disabled = 0;
    run("m = createWidgetModeless('container', { wrap = true })");
    EXPECT_EQ(manager->modeless, global("m"));
}

using ManagerDeathTest = Manager;

// No script call surrounds this one, so the error ends the process with code 3 instead of
// returning to a caller. The statement runs in a child process, and the message is matched against
// its error output.
TEST_F(ManagerDeathTest, ABadValueANativeLayoutAppliesIsAScriptError)
{
    run("root = createWidget('container') t = root:createWidget('text') bad = { color = 5 }");
    Widget* text = global("t");
    lua_getglobal(L, "bad");
    const LuaRef bad = LuaRef::fromTop(L);
    EXPECT_EXIT(text->applyPropertiesProtected(L, bad), testing::ExitedWithCode(3), "attempt to index");
}

} // namespace
