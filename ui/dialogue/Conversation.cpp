/*
 * Runs a branching dialogue from the level's Lua tables, with one Conversation task for each step.
 * Starting or jumping picks a statement table, builds nodes for it and its visible responses, and
 * queues their texts and a cursor; the task then polls the menu each tick. A first confirm narrows
 * the screen to the selected response and a second carries it out, which may create the next
 * step's Conversation before this one deletes itself. Nodes own their print records, and the
 * conversation owns its nodes and the cursor.
 */
#include "ui/dialogue/Conversation.h"

#include "input/InputManager.h"
#include "input/MenuInput.h"
#include "script/ScriptCall.h"
#include "script/ScriptState.h"
#include "ui/PrintText.h"

#include <cstring>
#include <lua.hpp>

namespace {

// Pushes t[key] of the referenced table (nil when it is none).
void pushField(lua_State* L, const LuaRef& table, const char* key)
{
    table.push(L);
    if (lua_istable(L, -1)) {
        lua_pushstring(L, key);
        scriptGetTable(L);
    } else {
        lua_pushnil(L);
    }
    // Removes the table from below the value, so both paths leave exactly one value on the stack.
    lua_remove(L, -2);
}

// The text of "dialogueLines"[section][nodeID]["text"], when every step is there.
bool lookUpLine(const std::string& section, const std::string& nodeID, std::string& out)
{
    lua_State* L = g_luaState;
    if (!L)
        return false;
    // The lookup can stop at any depth with a different number of values pushed; going back to
    // this height clears them all.
    const int top = lua_gettop(L);
    scriptGetGlobal(L, "dialogueLines");
    bool found = false;
    if (lua_istable(L, -1)) {
        lua_pushstring(L, section.c_str());
        scriptGetTable(L);
        if (lua_istable(L, -1)) {
            lua_pushstring(L, nodeID.c_str());
            scriptGetTable(L);
            if (lua_istable(L, -1)) {
                lua_pushstring(L, "text");
                scriptGetTable(L);
                if (lua_isstring(L, -1)) {
                    // Copied before the stack is reset, since the characters belong to Lua. A
                    // number also passes the test and is converted to text.
                    out = lua_tostring(L, -1);
                    found = true;
                }
            }
        }
    }
    lua_settop(L, top);
    return found;
}

// parent[key] when it is a table; empty otherwise.
LuaRef childTable(const LuaRef& parent, const char* key)
{
    // Descends on a copy, so the caller's reference stays at the parent.
    LuaRef child = parent;
    if (parent.empty() || !child.descend(key))
        child = LuaRef();
    return child;
}

// The n-th table entry in traversal order; empty past the last one.
LuaRef entryAt(const LuaRef& table, s32 n)
{
    LuaRef entry;
    if (table.getChildTable(n, entry) != n)
        entry = LuaRef();
    return entry;
}

// Takes the pointer by reference and nulls it, so a second call does nothing.
void removeRecord(PrintTextRecord*& record)
{
    if (!record)
        return;
    getPrintTextQueue().remove(record);
    delete record;
    record = nullptr;
}

} // namespace

f32 conversationRowY(s32 row)
{
    // The statement's row -1 lies at -0.65, response row 0 at -0.5 and row 3 at -0.05, each
    // further down the screen.
    return f32(row) * 0.15f - 0.5f;
}

// ConversationNode

ConversationNode::ConversationNode(const LuaRef& source, s32 nodeRow, bool response)
    : table(source), row(nodeRow)
{
    emotion = table.getString("emotion", "");
    section = table.getString("section", "");
    nodeID = table.getString("nodeID", "");
    hasText = lookUpLine(section, nodeID, text);
    // Only responses lead on to another statement. The flag keeps a missing target apart from an
    // empty one.
    if (response) {
        const char* target = table.getString("gotoNode", nullptr);
        hasGotoNode = target != nullptr;
        gotoNode = target ? target : "";
    }
}

ConversationNode::~ConversationNode()
{
    hide();
}

// Only a function can hide a node: a plain `visible = false` leaves it showing. The function gets
// no arguments, and its result follows Lua's truth rules, so nil and false hide while 0 shows.
bool ConversationNode::isVisible()
{
    lua_State* L = g_luaState;
    if (!L)
        return true;
    const int top = lua_gettop(L);
    pushField(L, table, "visible");
    bool visible = true;
    if (lua_isfunction(L, -1)) {
        if (scriptPCall(L, 0, 1) != 0)
            scriptFatalError(L, nullptr);
        visible = lua_toboolean(L, -1) != 0;
    }
    lua_settop(L, top);
    return visible;
}

// A key that is missing or not a function is skipped. The function gets no arguments and its
// results are dropped.
void ConversationNode::runAction(const char* key)
{
    lua_State* L = g_luaState;
    if (!L)
        return;
    const int top = lua_gettop(L);
    pushField(L, table, key);
    if (lua_isfunction(L, -1) && scriptPCall(L, 0, 0) != 0)
        scriptFatalError(L, nullptr);
    lua_settop(L, top);
}

void ConversationNode::show()
{
    // Showing a node again replaces its record instead of leaving a second one in the queue.
    hide();
    const f32 x = row < 0 ? kConversationStatementX : kConversationResponseX;
    printRecord = new PrintTextRecord(text.c_str(), x, conversationRowY(row), kConversationScale);
    getPrintTextQueue().add(printRecord);
}

void ConversationNode::hide()
{
    removeRecord(printRecord);
}

// Conversation

Conversation::Conversation(const char* conversationName)
    : Task(Scheduler::instance(), kConversationGroup), name(conversationName ? conversationName : "")
{
    // An unknown name is no error here: the table stays empty, and start and gotoNode then return
    // false.
    if (g_luaState) {
        LuaRef globals;
        globals.setGlobals();
        if (!name.empty())
            conversationTable = childTable(childTable(globals, "conversations"), name.c_str());
    }
    ++liveCount;
    // The task is scheduled before it has a statement, so whoever creates it must delete it when
    // start or gotoNode returns false.
    scheduleNextTick();
}

// Deleting the nodes also takes their texts off the queue.
Conversation::~Conversation()
{
    --liveCount;
    delete statement;
    for (s32 i = 0; i < responseCount; ++i)
        delete responses[i];
    removeRecord(cursorRecord);
}

void Conversation::scheduleNextTick()
{
    if (scheduler)
        scheduleAt(scheduler->nextTick);
}

bool Conversation::start()
{
    if (conversationTable.empty())
        return false;
    const LuaRef statements = childTable(conversationTable, "statements");
    // A list with a single statement does not start; at least two entries are needed.
    if (statements.empty() || statements.count() <= 1)
        return false;
    // A list's first element; otherwise the first entry in traversal order.
    if (!statements.getTableAt(1, nodeTable))
        nodeTable = entryAt(statements, 0);
    if (nodeTable.empty())
        return false;
    showNode();
    return true;
}

// Searches in traversal order and takes the first match. When nothing matches, the conversation is
// left as it was and the caller deletes it.
bool Conversation::gotoNode(const char* target)
{
    if (conversationTable.empty() || !target)
        return false;
    const LuaRef statements = childTable(conversationTable, "statements");
    const s32 entries = statements.empty() ? 0 : statements.count();
    for (s32 i = 0; i < entries; ++i) {
        const LuaRef entry = entryAt(statements, i);
        if (entry.empty())
            continue;
        const char* id = entry.getString("nodeID", nullptr);
        if (id && std::strcmp(id, target) == 0) {
            nodeTable = entry;
            showNode();
            return true;
        }
    }
    return false;
}

// Expects a conversation that has shown nothing yet: it sets the statement and adds responses
// without releasing earlier ones. That is why a jump makes a new Conversation.
void Conversation::showNode()
{
    statement = new ConversationNode(nodeTable, -1, false);
    const LuaRef list = childTable(nodeTable, "responses");
    const s32 entries = list.empty() ? 0 : list.count();
    for (s32 i = 0; i < entries; ++i) {
        const LuaRef entry = entryAt(list, i);
        if (entry.empty())
            continue;
        // The row is the number kept so far, so hidden responses leave no gap: with the second of
        // three hidden, the third gets row 1.
        auto* response = new ConversationNode(entry, responseCount, true);
        // Visibility is asked first, so a response past the maximum still has its "visible"
        // function run before it is dropped.
        if (!response->isVisible() || responseCount == kConversationMaxResponses) {
            delete response;
            continue;
        }
        responses[responseCount++] = response;
    }
    showStatement();
    showResponses();
}

void Conversation::showStatement()
{
    // The actions bracket the queueing of the text. The responses' own "visible" functions have
    // already run by now, so beforeAction cannot affect which of them are listed.
    statement->runAction("beforeAction");
    statement->show();
    statement->runAction("afterAction");
}

void Conversation::showResponses()
{
    for (s32 i = 0; i < responseCount; ++i)
        responses[i]->show();
    refreshCursor();
}

// The cursor is remade at the selected row, not moved, which also gives it the newest serial, so
// it draws after the rows.
void Conversation::refreshCursor()
{
    removeRecord(cursorRecord);
    cursorRecord =
        new PrintTextRecord("->", kConversationCursorX, conversationRowY(selected), kConversationScale);
    getPrintTextQueue().add(cursorRecord);
}

// Leaves only the given row and the cursor on screen while the second confirm is awaited.
void Conversation::highlight(s32 row)
{
    if (statement)
        statement->hide();
    for (s32 i = 0; i < responseCount; ++i)
        if (i != row)
            responses[i]->hide();
}

void Conversation::choose(s32 row)
{
    if (row < 0 || row >= responseCount)
        return; // no visible response: the dialogue ends
    ConversationNode* response = responses[row];
    response->hide();
    // Runs while this conversation still exists and before the next step is built, so the next
    // step's visibility functions see what the action changed.
    response->runAction("afterAction");
    if (response->hasGotoNode) {
        auto* next = new Conversation(name.c_str());
        // A target that matches no statement ends the dialogue, as does a response without one.
        if (!next->gotoNode(response->gotoNode.c_str()))
            delete next;
    }
}

// Each path either schedules the next tick or deletes the task. After a deletion it must return at
// once, since no member may be touched.
void Conversation::update()
{
    // A step with no statement has nothing to answer: it ends.
    InputManager* input = InputManager::instance();
    if (!statement) {
        delete this;
        return;
    }
    if (!input) {
        scheduleNextTick();
        return;
    }
    MenuInput& menu = input->menu(0);
    if (confirmPending) {
        // While the second confirm is pending, up and down are not looked at, so the selection
        // stays as it was highlighted.
        if (takeMenuPress(menu, MENU_CHOOSE)) {
            choose(selected);
            delete this;
            return;
        }
        scheduleNextTick();
        return;
    }
    if (takeMenuPress(menu, MENU_CHOOSE)) {
        highlight(selected);
        confirmPending = 1;
        scheduleNextTick();
        return;
    }
    if (responseCount > 0 && takeMenuPress(menu, MENU_DOWN)) {
        // The selection wraps: with 3 responses, down from row 2 goes to 0 and up from row 0 goes
        // to 2.
        selected = selected + 1 >= responseCount ? 0 : selected + 1;
        refreshCursor();
    } else if (responseCount > 0 && takeMenuPress(menu, MENU_UP)) {
        selected = selected - 1 < 0 ? responseCount - 1 : selected - 1;
        refreshCursor();
    }
    scheduleNextTick();
}

// Ends the dialogue without choosing, so no response action runs and no next step is made.
void Conversation::cancel()
{
    delete this;
}

// The conversation's tables are the level's data on the main state, read as engine work: one that
// raises is the level's own error, whichever script started the conversation.
void startConversation(const char* name)
{
    runScriptWork(
        [](void* data) {
            // The pointer is not kept on success: the scheduled task deletes itself later, in
            // update or cancel.
            auto* conversation = new Conversation(static_cast<const char*>(data));
            if (!conversation->start())
                delete conversation;
        },
        const_cast<char*>(name));
}
