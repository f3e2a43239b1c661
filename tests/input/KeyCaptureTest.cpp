/*
 * Checks the key bindings: names and display texts, the default table, the script functions, and
 * the capture that binds the next key pressed. A capture starts with waitForKeyPress, is armed by
 * a tick with no key held, binds on the next press and ends when that key is released. The Lua
 * callbacks append the texts they receive to the tables captured and unbound, which the tests read
 * back. KeyMappingScript calls the script functions on the process-wide manager, while
 * KeyCaptureTest drives its fixture's manager with key events and ticks.
 */
#include "input/InputManager.h"
#include "input/KeyMapping.h"
#include "platform/input/KeyCodes.h"
#include "script/ScriptState.h"

#include "tests/input/InputFixture.h"
#include "tests/script/ScriptFixture.h"

#include <lua.hpp>

#include <string>
#include <vector>

using namespace inputkit;

namespace {

// The language's key texts and two callbacks that collect what they are told.
const char kScriptSetUp[] = R"lua(
dialogueLines = { sec_pc = {
    keyname_DIK_SPACE = { text = "Space" },
    keyname_DIK_TAB = { text = "Tab" },
    keyname_DIK_RETURN = { text = "Enter" },
    keyname_DIK_A = { text = "A" },
    keyname_DIK_B = { text = "B" },
    keyname_DIK_E = { text = "E" },
    keyname_DIK_ESCAPE = { text = "Esc" },
    msg_no_key_mapped = { text = "(none)" },
} }
captured = {}
unbound = {}
function onCaptured(text) table.insert(captured, text) end
function onUnbound(text) table.insert(unbound, text) end
)lua";

class KeyMappingScript : public ScriptFixture {
protected:
    void SetUp() override
    {
        ScriptFixture::SetUp();
        // run returns the error text, so an empty string means success.
        ASSERT_EQ(run(kScriptSetUp), "");
    }

    // Comparing this reference with one the manager holds tells whether both stand for the same
    // Lua function, though each was made separately.
    LuaRef global(const char* name)
    {
        lua_getglobal(L, name);
        return LuaRef::fromTop(L);
    }
};

TEST_F(KeyMappingScript, NamesAndDisplayTexts)
{
    EXPECT_EQ(findMoveAction("MOVE_TOGGLE_WALK"), 12);
    // Names match in exact case only; an unknown or null name gives -1.
    EXPECT_EQ(findMoveAction("move_jump"), -1);
    EXPECT_EQ(findMoveAction(nullptr), -1);
    EXPECT_STREQ(moveActionName(MOVE_BLOCK), "MOVE_BLOCK");
    // 13 is one past the last action and gives an empty name, not a null pointer.
    EXPECT_STREQ(moveActionName(13), "");
    EXPECT_STREQ(keyName(KEY_SPACE), "DIK_SPACE");
    EXPECT_STREQ(keyName(KEY_NUMPADENTER), "DIK_NUMPADENTER");
    EXPECT_STREQ(keyName(KEY_OEM_102), ""); // no name: cannot be bound
    EXPECT_STREQ(keyName(0), "");
    EXPECT_STREQ(keyName(-3), "");
    // The text comes from the script table under "keyname_" plus the key's name; an empty name
    // takes msg_no_key_mapped instead. keyCodeFromText goes the other way, from "Enter" to
    // KEY_RETURN.
    EXPECT_STREQ(keyDisplayText("DIK_TAB"), "Tab");
    EXPECT_STREQ(keyDisplayText(""), "(none)");
    EXPECT_STREQ(keyDisplayText("DIK_F9"), ""); // the language has no text for it
    EXPECT_EQ(keyCodeFromText("Enter"), KEY_RETURN);
    EXPECT_EQ(keyCodeFromText("Nothing"), -1);
}

TEST_F(KeyMappingScript, DefaultTableInActionOrder)
{
    const int keys[kMoveActions] = {KEY_W,     KEY_S,   KEY_A, KEY_D,      KEY_LEFT, KEY_RIGHT,   KEY_UP,
                                    KEY_SPACE, KEY_TAB, KEY_Q, KEY_ESCAPE, KEY_NEXT, KEY_LCONTROL};
    for (int id = 0; id < kMoveActions; ++id) {
        // A row's position must equal its action id, since the table is indexed by action.
        EXPECT_EQ(kDefaultKeyBindings[id].action, id);
        EXPECT_EQ(kDefaultKeyBindings[id].key, keys[id]) << moveActionName(id);
    }
    EXPECT_EQ(kDefaultKeyBindings[MOVE_BLOCK].alternateKey, KEY_E);
    EXPECT_EQ(kDefaultKeyBindings[MOVE_PAUSE_GAME].alternateKey, KEY_LSHIFT);
}

TEST_F(KeyMappingScript, GlobalsDriveTheProcessWideManager)
{
    InputManager& manager = *InputManager::instance();
    // This manager outlives the test, so the flag is cleared before the first check and again at
    // the end.
    manager.captureWaiting = false;
    registerKeyMappingScripts(L);
    ASSERT_EQ(run("resetKeyMapping() waitForKeyPress('MOVE_KICK', true, onCaptured, onUnbound)"), "");
    EXPECT_FALSE(manager.captureWaiting); // unknown: nothing starts, but the callbacks are kept
    EXPECT_TRUE(manager.onKeyCaptured == global("onCaptured"));
    EXPECT_EQ(manager.bindingAlternateKey(MOVE_PAUSE_GAME), KEY_LSHIFT);

    // A callback of another type is refused, and nothing of the call is kept.
    EXPECT_NE(run("waitForKeyPress('MOVE_JUMP', true, {}, nil)").find("'onKeyCaptured' takes a function or nil"),
              std::string::npos);
    EXPECT_NE(run("waitForKeyPress('MOVE_JUMP', true, nil, 5)").find("'onKeyUnbound' takes a function or nil"),
              std::string::npos);
    EXPECT_FALSE(manager.captureWaiting);

    // The callbacks are swapped on purpose: the check below then proves that this call replaced
    // the pair kept from the first one.
    ASSERT_EQ(run("waitForKeyPress('MOVE_JUMP', false, onUnbound, onCaptured)"), "");
    EXPECT_TRUE(manager.captureWaiting);
    EXPECT_EQ(manager.captureTarget, MOVE_JUMP);
    EXPECT_FALSE(manager.capturePrimary);
    EXPECT_FALSE(manager.captureArmed);
    EXPECT_TRUE(manager.onKeyCaptured == global("onUnbound"));

    // Lua's own truth rules: 0 counts as true, and only nil, false or a missing argument turn the
    // game keys off.
    const char* const truth[][2] = {{"setKeyRemapping(true)", "1"}, {"setKeyRemapping(nil)", "0"},
                                    {"setKeyRemapping(1)", "1"},    {"setKeyRemapping(false)", "0"},
                                    {"setKeyRemapping(0)", "1"},    {"setKeyRemapping()", "0"}};
    for (const auto& row : truth) {
        ASSERT_EQ(run(row[0]), "");
        EXPECT_EQ(manager.gameKeysActive, row[1][0] == '1') << row[0];
    }
    // Replaces the Lua functions held by the process-wide manager with empty references, so none
    // outlives this test's script state. The call also starts a capture, hence the reset after it.
    manager.waitForKeyPress("MOVE_JUMP", true, LuaRef(), LuaRef());
    manager.captureWaiting = false;
}

class KeyCaptureTest : public InputFixture {
protected:
    void SetUp() override
    {
        InputFixture::SetUp();
        createScriptState();
        L = g_luaState;
        ASSERT_EQ(runScript(L, kScriptSetUp), "");
        // With the game keys on, the keyboard drives the pad, which lets a test see whether a
        // capture holds it back.
        start().setGameKeysActive(true);
        tick();
    }
    void TearDown() override
    {
        manager.reset(); // its script references go while the state lives
        closeScriptState();
    }

    // Looks the callbacks up by name at each call, so a test that redefines onCaptured must do so
    // first. primary chooses between the action's key and its alternate key.
    void capture(const char* action, bool primary)
    {
        lua_getglobal(L, "onCaptured");
        LuaRef capturedCallback = LuaRef::fromTop(L);
        lua_getglobal(L, "onUnbound");
        LuaRef unboundCallback = LuaRef::fromTop(L);
        manager->waitForKeyPress(action, primary, capturedCallback, unboundCallback);
    }

    // Lua lists start at 1. Each text is copied before its pop, because the pointer from
    // lua_tostring is only good while the value is on the stack; the pop also brings the list back
    // to -1.
    std::vector<std::string> collected(const char* list)
    {
        std::vector<std::string> texts;
        lua_getglobal(L, list);
        for (int i = 1; i <= int(lua_objlen(L, -1)); ++i) {
            lua_rawgeti(L, -1, i);
            texts.push_back(lua_tostring(L, -1));
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
        return texts;
    }

    using Texts = std::vector<std::string>;
    lua_State* L = nullptr;
};

TEST_F(KeyCaptureTest, AKeyInUseMovesToTheTargetAndIsReportedOnce)
{
    capture("MOVE_BLOCK", true);
    tick(); // nothing held: armed
    key(SDL_SCANCODE_SPACE, true);
    // Space was the jump key, so its old use is reported as unbound and MOVE_JUMP is left with 0.
    EXPECT_EQ(collected("unbound"), Texts{"Space"});
    EXPECT_EQ(collected("captured"), Texts{"Space"});
    EXPECT_EQ(manager->bindingKey(MOVE_JUMP), 0);
    EXPECT_EQ(manager->bindingKey(MOVE_BLOCK), KEY_SPACE);
    EXPECT_EQ(manager->bindingAlternateKey(MOVE_BLOCK), KEY_E);
    EXPECT_EQ(pad0().value[PAD_X], 0.0f); // while waiting the keyboard drives nothing
    // The capture lasts as long as the key is held, so the press that binds a key does not also
    // act in the game.
    EXPECT_TRUE(manager->captureWaiting);
    key(SDL_SCANCODE_SPACE, false); // released: the capture ends
    EXPECT_FALSE(manager->captureWaiting);
    key(SDL_SCANCODE_SPACE, true);
    EXPECT_EQ(pad0().value[PAD_TRIGGER_RIGHT1], 1.0f);
    EXPECT_EQ(collected("captured").size(), 1u);
}

TEST_F(KeyCaptureTest, TheTargetsOwnOldUseIsReportedToo)
{
    capture("MOVE_BLOCK", false); // alternate key; E is already there
    tick();
    key(SDL_SCANCODE_E, true);
    // E is taken from its old place and then bound there again: it is reported as unbound although
    // the binding ends up the same.
    EXPECT_EQ(collected("unbound"), Texts{"E"});
    EXPECT_EQ(manager->bindingAlternateKey(MOVE_BLOCK), KEY_E);
    EXPECT_EQ(manager->bindingKey(MOVE_BLOCK), KEY_TAB);
}

TEST_F(KeyCaptureTest, EscapeCancelsAndReportsTheCurrentBinding)
{
    capture("MOVE_BLOCK", true);
    tick();
    key(SDL_SCANCODE_ESCAPE, true);
    // Cancelling still calls onCaptured, with the text of the binding that stays. Escape keeps its
    // own use as the pause key.
    EXPECT_EQ(collected("captured"), Texts{"Tab"});
    EXPECT_TRUE(collected("unbound").empty());
    EXPECT_EQ(manager->bindingKey(MOVE_BLOCK), KEY_TAB);
    EXPECT_EQ(manager->bindingKey(MOVE_PAUSE_GAME), KEY_ESCAPE);
    key(SDL_SCANCODE_ESCAPE, false);
    EXPECT_FALSE(manager->captureWaiting);
}

TEST_F(KeyCaptureTest, EscapeOnAnEmptyBindingReportsTheNoKeyText)
{
    capture("MOVE_JUMP", false); // no alternate key
    tick();
    key(SDL_SCANCODE_ESCAPE, true);
    EXPECT_EQ(collected("captured"), Texts{"(none)"});
}

TEST_F(KeyCaptureTest, AKeyWithoutANameKeepsTheBinding)
{
    capture("MOVE_JUMP", true);
    tick();
    key(SDL_SCANCODE_NONUSBACKSLASH, true);
    // Ends like a cancel: the binding stays and its text is reported.
    EXPECT_EQ(collected("captured"), Texts{"Space"});
    EXPECT_EQ(manager->bindingKey(MOVE_JUMP), KEY_SPACE);
    key(SDL_SCANCODE_NONUSBACKSLASH, false);
    EXPECT_FALSE(manager->captureWaiting);
}

TEST_F(KeyCaptureTest, OfTwoKeysTheLowerCodeWins)
{
    capture("MOVE_JUMP", true);
    tick();
    // Both events are queued before one tick so that they are seen together. A wins with 0x1E
    // against 0x30, although B was pushed first.
    pushKey(SDL_SCANCODE_B, true); // 0x30
    pushKey(SDL_SCANCODE_A, true); // 0x1E
    tick();
    EXPECT_EQ(manager->bindingKey(MOVE_JUMP), KEY_A);
    EXPECT_EQ(collected("captured"), Texts{"A"});
}

TEST_F(KeyCaptureTest, AKeyHeldWhenTheCaptureBeginsMustBeReleasedFirst)
{
    key(SDL_SCANCODE_RETURN, true);
    capture("MOVE_JUMP", true);
    tick(3);
    EXPECT_TRUE(collected("captured").empty());
    // This release only arms the capture; it does not end it, since no key has been taken yet.
    key(SDL_SCANCODE_RETURN, false); // arms
    EXPECT_TRUE(manager->captureWaiting);
    key(SDL_SCANCODE_TAB, true);
    EXPECT_EQ(collected("captured"), Texts{"Tab"});
    // Only the use that Tab loses is reported, not the Space that it replaces on MOVE_JUMP.
    EXPECT_EQ(collected("unbound"), Texts{"Tab"});
    EXPECT_EQ(manager->bindingKey(MOVE_JUMP), KEY_TAB);
    EXPECT_EQ(manager->bindingKey(MOVE_BLOCK), 0);
}

TEST_F(KeyCaptureTest, WithoutCallbacksTheCaptureStillBinds)
{
    // Empty references stand for no callbacks.
    manager->waitForKeyPress("MOVE_JUMP", true, LuaRef(), LuaRef());
    tick();
    key(SDL_SCANCODE_B, true);
    EXPECT_EQ(manager->bindingKey(MOVE_JUMP), KEY_B);
}

TEST_F(KeyCaptureTest, ResetRestoresBothAlternates)
{
    manager->setBindingAlternateKey(MOVE_BLOCK, 0);
    manager->setBindingAlternateKey(MOVE_PAUSE_GAME, 0);
    manager->setBindingKey(MOVE_UP, KEY_I);
    registerKeyMappingScripts(L);
    manager->resetKeyMapping();
    // Compares the whole table, so rows left untouched above must hold their defaults too.
    for (int id = 0; id < kMoveActions; ++id) {
        EXPECT_EQ(manager->keyBindings[id].key, kDefaultKeyBindings[id].key);
        EXPECT_EQ(manager->keyBindings[id].alternateKey, kDefaultKeyBindings[id].alternateKey);
    }
}

using KeyCaptureDeathTest = KeyCaptureTest;

// EXPECT_EXIT runs the key press in a child process, so the exit with code 3 leaves the test
// program running; the message is looked for in the child's error output. B has no default use, so
// onCaptured is the callback that fails.
TEST_F(KeyCaptureDeathTest, AFailingCallbackEndsTheProgram)
{
    ASSERT_EQ(runScript(L, "function onCaptured(text) error('no menu for ' .. text) end"), "");
    capture("MOVE_JUMP", true);
    tick();
    EXPECT_EXIT(key(SDL_SCANCODE_B, true), testing::ExitedWithCode(3), "no menu for B");
}

} // namespace
