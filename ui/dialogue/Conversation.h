// Conversations: a dialogue tree from the script table "conversations"[name]. Each step shows one
// statement and its visible responses as print-text lines with a "->" cursor that player 1 moves
// with the menu actions up and down (one row per press, wrapping); a first choose leaves the chosen
// response alone on screen, a second one runs its "afterAction" and follows its "gotoNode" to a new
// conversation, or ends the dialogue. While one is open it takes the input: the game under it gets
// none.
#pragma once

#include "core/Scheduler.h"
#include "core/Types.h"
#include "script/LuaRef.h"

#include <string>

struct PrintTextRecord;

// A statement (row -1) or a response of one step, read from its script table.
class ConversationNode {
public:
    ConversationNode(const LuaRef& table, s32 row, bool response);
    virtual ~ConversationNode(); // a node destroyed while shown takes its line off the screen

    // A "visible" function is called (a script error is fatal); nil or false hides the response.
    // Any other value, a boolean false included, leaves it visible.
    virtual bool isVisible();
    // Calls the table's function under key, without arguments; anything else does nothing.
    virtual void runAction(const char* key);
    virtual void show();
    virtual void hide();

    std::string section;
    std::string nodeID;
    std::string text; // "dialogueLines"[section][nodeID]["text"]; empty when missing
    bool hasText = false;
    std::string emotion; // kept, not read again
    LuaRef table;
    PrintTextRecord* printRecord = nullptr; // while shown
    s32 row = -1;
    std::string gotoNode; // responses only; empty when absent
    bool hasGotoNode = false;
};

constexpr int kConversationGroup = 5;
constexpr int kConversationMaxResponses = 5; // further visible responses are dropped

class Conversation final : public Task {
public:
    // On the frame scheduler in group 5, queued for the next tick.
    explicit Conversation(const char* name);
    ~Conversation() override;

    // Shows the first statement. False when there is none to show (no table, fewer than two
    // statements entries): the caller deletes the conversation, which then ends at once.
    bool start();
    // Shows the statement whose "nodeID" is target; false, showing nothing, when none has it.
    bool gotoNode(const char* target);

    void run() override { update(); }
    void cancel() override; // the frame scheduler was cleared: the dialogue ends
    void update();

    void showStatement();
    void showResponses();
    void refreshCursor();
    void choose(s32 row); // runs the response's action and hands over to its "gotoNode"
    void highlight(s32 row);
    // Some conversation exists (one hands over to the next before it goes).
    static bool anyOpen() { return liveCount > 0; }

    ConversationNode* statement = nullptr;
    ConversationNode* responses[kConversationMaxResponses] = {};
    LuaRef conversationTable;
    LuaRef nodeTable;
    s32 selected = 0;
    PrintTextRecord* cursorRecord = nullptr;
    u8 confirmPending = 0;
    s32 responseCount = 0;
    std::string name;

private:
    void showNode();
    void scheduleNextTick();

    static inline int liveCount = 0;
};

// Starts the conversation of that name; one that shows nothing ends at once.
void startConversation(const char* name);

// The screen places of the lines, in print-text coordinates.
constexpr f32 kConversationScale = 1.5f;
constexpr f32 kConversationStatementX = -0.9f;
constexpr f32 kConversationResponseX = -0.8f;
constexpr f32 kConversationCursorX = -0.9f;
f32 conversationRowY(s32 row); // row x 0.15 - 0.5
