/*
 * Binds the global script functions that find, make, move, question and delete game objects and
 * that wait for behaviours, sounds and time. Scripts hold objects as numeric ids, which are looked
 * up anew on each call, so the id of an object that has gone ends in a warning or a script error.
 * Functions that start a behaviour pack the Lua arguments into a BehaviorCommand; tellGameObject
 * and talkGameObject then leave a wait handle on top and yield it if asked to. A
 * CompletionWatcher, run by the scheduler tick after tick, completes such a handle when the
 * watched thing ends.
 */
#include "script/commands/GameObjectScriptApi.h"

#include "ai/query/QueryExpr.h"
#include "app/ScreenFader.h"
#include "app/World.h"
#include "audio/SoundVoices.h"
#include "body/Critter.h"
#include "core/Heading.h"
#include "core/Quat.h"
#include "core/ResourceManager.h"
#include "core/String.h"
#include "gameobject/Cameraman.h"
#include "gameobject/GameObject.h"
#include "gameobject/GameObjectFactory.h"
#include "gameobject/GameObjectGenerator.h"
#include "gameobject/GameObjectInitData.h"
#include "gameobject/GameObjectManager.h"
#include "gameobject/ScriptNames.h"
#include "gameobject/ZUvoGameObject.h"
#include "gameobject/behavior/BehaviorCommand.h"
#include "scene/CameraStack.h"
#include "scene/LevelGraphLookup.h"
#include "scene/LevelGraphLookupScript.h"
#include "scene/Node.h"
#include "scene/NodeGraphResource.h"
#include "scene/NodeScript.h"
#include "scene/NodeType.h"
#include "scene/SceneContext.h"
#include "scene/nodes/LevelNodes.h"
#include "scene/nodes/SoundFxNodes.h"
#include "script/LuaRef.h"
#include "script/LuaVector.h"
#include "script/ScriptCall.h"
#include "script/ScriptHost.h"
#include "script/ScriptNumbers.h"
#include "script/ScriptState.h"
#include "script/ScriptTask.h"

#include <lua.hpp>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// Behaviour ids that this code starts or kills directly, without a name lookup; they must match
// the ids the behaviours themselves go by.
constexpr s32 kCameraMoveBehavior = 4;
constexpr s32 kWarpToBehavior = 10;
constexpr s32 kPlayDialogBehavior = 16;
// The "sndfx" node the sound functions act on; null for any other node.
SoundFxNode* soundFxNode(Node* node)
{
    const bool isSoundFx = node && node->descriptor && std::strcmp(node->descriptor->name, "sndfx") == 0;
    return isSoundFx ? static_cast<SoundFxNode*>(node) : nullptr;
}
// The length without the end mark, for which the buffer adds one character. A key such as
// "param12" takes 7.
constexpr int kParameterNameLength = 31;

// Goes up in the watcher's constructor and down in its destructor, so a count that stays above 0
// means watchers are still waiting.
int watchersAlive = 0;

// A number, or a string that converts to one.
bool isNumeric(lua_State* L, int index)
{
    return lua_isnumber(L, index) != 0;
}

// A string, or a number (which converts to text).
bool isText(lua_State* L, int index)
{
    return lua_isstring(L, index) != 0;
}

// lua_tonumber gives 0 for a value that does not convert, and 0 could pass for a real id or slot,
// so callers test the argument's type first.
s32 integerAt(lua_State* L, int index)
{
    return scriptInteger(lua_tonumber(L, index));
}

// The library's argument error "%s expected, got %s" unless the argument has exactly that type.
void requireType(lua_State* L, int index, int type)
{
    // No conversion counts here, unlike in isNumeric and isText: the text "3" fails where a number
    // is required.
    if (lua_type(L, index) != type)
        luaL_typerror(L, index, lua_typename(L, type));
}

fw::GameObjectBase* objectWithId(s32 id)
{
    return GameObjectManager::instance().findObject(id);
}

// The "wait" option: suspends the calling script on the handle on top, else returns it.
int returnOrWait(lua_State* L, bool wait)
{
    // lua_yield has to be the return value of the C function itself, so callers return this result
    // at once. The single value passed on is the handle.
    return wait ? lua_yield(L, 1) : 1;
}

// The handle of a wait, left on top: watched on the current scheduler, or, without one, a handle
// that reads finished as soon as its behaviour or busy object says so.
void pushWatchedHandle(lua_State* L, fw::GameObjectBase* object, BehaviorBase* behavior,
                       BusyWaitObject* waitable, Node* soundNode)
{
    Scheduler* scheduler = currentScheduler(L);
    if (!scheduler) {
        if (waitable)
            makeBusyWaitHandle(L, waitable);
        else
            makeLifetimeWaitHandle(L, behavior);
        return;
    }
    // The pointer is not kept, because the watcher owns itself: it is a scheduled task that
    // deletes itself in run or cancel.
    auto* watcher = new CompletionWatcher(scheduler, object, behavior, waitable, soundNode);
    watcher->pushWaitHandle(L);
}

void locatorOrientation(Quat& out, const Locator& locator)
{
    getObjectOrientationQuat(out, locator.getParentMatrix());
}

zym::Cell* cellWithId(u16 id)
{
    const SceneContext* scene = sceneContext();
    // The id that stands for no cell and a missing scene both give null, which callers pass on as
    // "no cell".
    return id != kNoCellId && scene ? scene->getCellById(id) : nullptr;
}

void addPosition(BehaviorCommand& command, const Vec3& v)
{
    const f32 xyz[3] = {v.x, v.y, v.z};
    command.addVector(xyz);
}

void addOrientation(BehaviorCommand& command, const Quat& q)
{
    // The scalar part goes last, so a quaternion without rotation is written as 0, 0, 0, 1.
    const f32 xyzw[4] = {q.x, q.y, q.z, q.w};
    command.addVector4(xyzw);
}

// --- Finding objects ----------------------------------------------------------------------------

int w_getPlayer(lua_State* L)
{
    requireType(L, 1, LUA_TNUMBER);
    const s32 slot = integerAt(L, 1);
    // The manager keeps four slots; any other slot holds nobody.
    const bool inRange = slot >= 0 && slot < GameObjectManager::kPlayerSlots;
    fw::GameObjectBase* player = inRange ? GameObjectManager::instance().playerInSlot(slot) : nullptr;
    if (!player) {
        // No result reaches the script as nil, so it can test for a missing player without an
        // error being raised.
        scriptWarning("Warning: get_player(%d) couldn't find your gameobject\n", slot);
        return 0;
    }
    pushObjectId(L, player->objectId);
    return 1;
}

int w_findGameObject(lua_State* L)
{
    requireType(L, 1, LUA_TSTRING);
    const char* name = lua_tostring(L, 1);
    // An omitted index and an explicit nil both mean 0. Anything else must be a true number, so
    // the text "1" raises an error.
    int index = 0;
    if (!lua_isnoneornil(L, 2)) {
        requireType(L, 2, LUA_TNUMBER);
        index = integerAt(L, 2);
    }
    GameObjectGenerator* generator = GameObjectGenerator::find(name);
    if (!generator) {
        scriptWarning("Warning: findGameObject(%s) couldn't find game object generator\n", name);
        return 0;
    }
    // An index outside the generated objects gives the id -1, which names nobody.
    const s32 id = generator->getSpawnedId(index);
    // The generator only supplies an id. The manager must still find an object under it before the
    // script gets it back.
    if (fw::GameObjectBase* object = id == -1 ? nullptr : objectWithId(id)) {
        pushObjectId(L, object->objectId);
        return 1;
    }
    if (index == -1)
        scriptWarning("Warning: findGameObject(%s) couldn't find your gameobject\n", name);
    else
        scriptWarning("Warning: findGameObject(%s, %i) couldn't find your gameobject\n", name, index);
    return 0;
}

// --- Making and deleting ------------------------------------------------------------------------

// The type name's argument and the locator of makeGameObject's arguments, or a raised error. Holds
// nothing that needs destroying: a raised error leaves the function without unwinding.
Locator* scanMakeArguments(lua_State* L, int& typeIndex)
{
    // The type name and the locator may come in either order: the first string or number is the
    // type, and the last locator wins if several are given. For (node, "crate", 5) typeIndex
    // becomes 2, and the 5 is left for makeObjectAt to take as a parameter.
    const int top = lua_gettop(L);
    typeIndex = 0;
    Locator* locator = nullptr;
    for (int i = 1; i <= top; ++i) {
        const int type = lua_type(L, i);
        if (type == LUA_TSTRING || type == LUA_TNUMBER) {
            if (!typeIndex)
                typeIndex = i;
        } else if (Node* node = NodeLuaBinding::toNode(L, i)) {
            // A node that is no locator raises an error, while a value that toNode does not
            // recognise is passed over.
            locator = node->asLocator();
            if (!locator)
                luaL_error(L, "MakeGameObject: Invalid locator node: %s!", node->getName());
        }
    }
    if (!typeIndex)
        luaL_error(L, "MakeGameObject: Invalid Game Object Name - name must be a string.");
    if (!locator)
        luaL_error(L, "MakeGameObject: No locator node specified!");
    // luaL_error does not return, so at this point typeIndex is at least 1 and the locator is not
    // null. The caller relies on both without a test.
    return locator;
}

// Raises nothing once the record exists.
fw::GameObjectBase* makeObjectAt(lua_State* L, int typeIndex, const Locator& locator)
{
    fw::GameObjectInitData record;
    record.typeId = GameObjectTypeNames::idFromName(scriptValueText(L, typeIndex));
    record.secondId = -1;
    locator.getWorldPosition(record.position);
    locatorOrientation(record.orientation, locator);
    record.scale = {1.0f, 1.0f, 1.0f};
    record.cell = cellWithId(locator.cellId());
    const int top = lua_gettop(L);
    // Texts and numbers after the type name become parameters, numbered by how many the record
    // already holds. Other values are skipped without using up a number: ("crate", "a", node, 7)
    // gives param0 = "a" and param1 = "7".
    for (int i = typeIndex + 1; i <= top; ++i) {
        const int type = lua_type(L, i);
        if (type != LUA_TSTRING && type != LUA_TNUMBER)
            continue;
        char key[kParameterNameLength + 1];
        std::snprintf(key, sizeof key, "param%d", int(record.parameters.size()));
        record.addStringParameter(key, scriptValueText(L, i));
    }
    return GameObjectFactory::createWithAttributes(&record, &GameObjectManager::instance(), nullptr);
}

int w_makeGameObject(lua_State* L)
{
    int typeIndex = 0;
    Locator* locator = scanMakeArguments(L, typeIndex);
    fw::GameObjectBase* object = makeObjectAt(L, typeIndex, *locator);
    if (!object) {
        scriptWarning("MakeGameObject: no game object of type %s could be made\n",
                      scriptValueText(L, typeIndex));
        return 0;
    }
    pushObjectId(L, object->objectId);
    return 1;
}

int w_deleteGameObject(lua_State* L)
{
    // A nil id is accepted in silence, so a script can pass on the result of a lookup that found
    // nothing.
    if (lua_isnoneornil(L, 1))
        return 0;
    if (!isNumeric(L, 1))
        return luaL_error(L, "deleteGameObject requires a GameObject id");
    const s32 id = integerAt(L, 1);
    fw::GameObjectBase* object = objectWithId(id);
    if (!object) {
        scriptWarning("deleteGameObject(%d) - game object does not exist\n", id);
        return 0;
    }
    GameObjectManager::instance().deleteObject(object);
    return 0;
}

// --- Behaviours ---------------------------------------------------------------------------------

int w_warpGameObject(lua_State* L)
{
    requireType(L, 1, LUA_TNUMBER);
    requireType(L, 2, LUA_TSTRING);
    const s32 id = integerAt(L, 1);
    const char* name = lua_tostring(L, 2);
    NodeGraph* graph = lua_gettop(L) >= 3 ? graphFromArg(L, 3) : nullptr;
    fw::GameObjectBase* object = objectWithId(id);
    // The object is tested before the locator, so a wrong locator name raises an error only when
    // there is something to warp. The command is built after both tests, because a raised error
    // would skip its destructor.
    if (!object) {
        scriptWarning("warpGameObject(%d,'%s') - game object does not exist\n", id, name);
        return 0;
    }
    Locator* locator = findLocatorNode(graph, name);
    if (!locator)
        return luaL_argerror(L, 2, "locator does not exist or node is not a locator");

    Vec3 position;
    locator->getWorldPosition(position);
    Quat orientation;
    locatorOrientation(orientation, *locator);
    zym::Cell* cell = nullptr;
    if (PlayerLocationNode* spot = locator->asPlayerLocation()) {
        // A player location carries the placed object's cells: the first one is where it stands.
        cell = cellWithId(spot->cellId());
    }
    BehaviorCommand command(kWarpToBehavior, nullptr, 1);
    addPosition(command, position);
    addOrientation(command, orientation);
    // The pointer is added even when it is null, so position, orientation and cell keep the same
    // places for every kind of locator.
    command.addPointer(cell);
    object->startBehavior(command);
    return 0;
}

// A table whose first entries, in traversal order, are the keys 1, 2, 3 (and 4) with number
// values is a vector (a four-number value); any other table is kept by reference (true).
bool addTableParameter(lua_State* L, int index, BehaviorCommand& command)
{
    // {1, 2, 3} runs out after three matches and becomes a vector; {1, 2, 3, 4} becomes a
    // four-number value. {1, 2, 3, x = 5} has a fourth key other than 4 and is still a vector. {1,
    // 2, 3, "a"} has the key 4 with a text value, so it is kept as a table.
    f32 numbers[4] = {};
    int matched = 0;
    bool ended = false;
    bool fourthKeyIsFour = false;
    lua_pushnil(L);
    while (true) {
        // lua_next takes the previous key off the stack and pushes the next key and value, or
        // nothing at the end, so this way out needs no pop. The index must be positive, since a
        // negative one would shift with these pushes.
        if (!lua_next(L, index)) {
            ended = true;
            break;
        }
        // The type test keeps a text key such as "1" from converting and counting as the number 1.
        const bool keyMatches = lua_type(L, -2) == LUA_TNUMBER && lua_tonumber(L, -2) == matched + 1;
        if (matched == 3)
            fourthKeyIsFour = keyMatches;
        if (!keyMatches || lua_type(L, -1) != LUA_TNUMBER) {
            lua_pop(L, 2);
            break;
        }
        numbers[matched++] = scriptFloat(lua_tonumber(L, -1));
        // Only the value is dropped; the key has to stay on top for the next lua_next.
        lua_pop(L, 1);
        if (matched == 4) {
            // After the fourth match the key is still on the stack, because lua_next does not run
            // again to take it.
            lua_pop(L, 1);
            break;
        }
    }
    if (matched == 4) {
        command.addVector4(numbers);
    } else if (matched == 3 && (ended || !fourthKeyIsFour)) {
        command.addVector(numbers);
    } else {
        // A copy is pushed for the reference, so the argument itself keeps its index for the rest
        // of the scan.
        lua_pushvalue(L, index);
        command.addTable(LuaRef::fromTop(L));
        return true;
    }
    return false;
}

// Arguments first .. last as behaviour parameters; true when one of them was the text "wait".
// tables tells whether a table went in by reference.
bool addScriptParameters(lua_State* L, int first, BehaviorCommand& command, bool& tables)
{
    // The word "wait" is taken out wherever it stands, so a behaviour does not receive it as text.
    // tellGameObject(7, "go", 2, "wait", true) adds the float 2 and the bool true, and this
    // returns true.
    bool wait = false;
    tables = false;
    const int top = lua_gettop(L);
    for (int i = first; i <= top; ++i) {
        // lua_type reports the exact type without conversion, so the text "2" stays a string
        // parameter and does not become a float.
        switch (lua_type(L, i)) {
        case LUA_TBOOLEAN:
            command.addBool(lua_toboolean(L, i) != 0);
            break;
        case LUA_TNUMBER:
            command.addFloat(scriptFloat(lua_tonumber(L, i)));
            break;
        case LUA_TSTRING:
            if (std::strcmp(lua_tostring(L, i), "wait") == 0)
                wait = true;
            else
                command.addString(lua_tostring(L, i));
            break;
        case LUA_TTABLE:
            // The call stands to the left of the || so that it runs for each table. The other way
            // round, the tables after the first one kept by reference would be left out of the
            // command.
            tables = addTableParameter(L, i, command) || tables;
            break;
        case LUA_TFUNCTION:
        case LUA_TLIGHTUSERDATA:
            lua_pushvalue(L, i);
            command.addFunction(LuaRef::fromTop(L));
            break;
        case LUA_TUSERDATA:
            // The order of the tests matters, because nodes and vectors are userdata too. What
            // neither test recognises is kept as a plain reference if it has a metatable; userdata
            // without one adds no parameter.
            if (Node* node = NodeLuaBinding::toNode(L, i)) {
                command.addNode(node);
            } else if (LuaVector::is(L, i)) {
                command.addVector(LuaVector::get(L, i));
            } else if (lua_getmetatable(L, i)) {
                // lua_getmetatable pushes the metatable only when there is one. It served as a
                // test and is dropped before the copy is made.
                lua_pop(L, 1);
                lua_pushvalue(L, i);
                command.addFunction(LuaRef::fromTop(L));
            }
            break;
        // A nil leaves no gap in the command: the parameters after it move up by one place.
        default: // nil, none, thread
            break;
        }
    }
    return wait;
}

// The id and name tests that tellGameObject and askGameObjectBool share.
void checkIdAndName(lua_State* L, const char* idMessage, const char* nameMessage)
{
    if (!isNumeric(L, 1))
        luaL_error(L, "%s", idMessage);
    // A number passes as a name as well; the later lua_tostring then turns the argument itself
    // into text.
    if (!isText(L, 2))
        luaL_error(L, "%s", nameMessage);
}

// Starts the behaviour with arguments 3 .. last and leaves its handle on top; true for "wait".
bool startTold(lua_State* L, fw::GameObjectBase& object, s32 behaviorId)
{
    // The command is destroyed when this function returns, which is before the caller yields or
    // goes back to Lua.
    BehaviorCommand command(behaviorId, nullptr, 1);
    bool tables = false;
    const bool wait = addScriptParameters(L, 3, command, tables);
    BehaviorBase* started = nullptr;
    // Tables went in by reference and are still unread, so this start goes through runScriptWork.
    if (tables) {
        started = startBehaviorReadingTables(object, command);
    } else {
        const WeakObjectRef<BehaviorBase> running = object.startBehavior(command);
        // The target may be null if the behaviour did not outlast its start. pushBehaviorHandle
        // accepts that: the watcher then finds nothing running and ends the wait on its first run.
        started = running.target();
    }
    pushBehaviorHandle(L, &object, started);
    return wait;
}

int w_tellGameObject(lua_State* L)
{
    checkIdAndName(L, "tellGameObject: first arg must be GameObject id",
                   "tellGameObject: second arg must be behavior");
    const s32 id = integerAt(L, 1);
    const char* name = lua_tostring(L, 2);
    // The empty name is tested before the object, so it raises an error even for an id that names
    // nobody.
    if (!*name)
        return luaL_error(L, "tellGameObject: you need to tell the GameObject to do *something*!");
    fw::GameObjectBase* object = objectWithId(id);
    if (!object) {
        scriptWarning("tellGameObject(%d,'%s') - GameObject does not exist\n", id, name);
        return 0;
    }
    return returnOrWait(L, startTold(L, *object, BehaviorNames::idFromName(name)));
}

int w_askGameObjectBool(lua_State* L)
{
    checkIdAndName(L, "askGameObjectBool: first arg must be GameObject id",
                   "askGameObjectBool: second arg must be behavior");
    const s32 id = integerAt(L, 1);
    const char* question = lua_tostring(L, 2);
    if (!*question)
        return luaL_error(L, "askGameObjectBool: you need to ask the GameObject *something*!");
    fw::GameObjectBase* object = objectWithId(id);
    if (!object) {
        scriptWarning("askGameObjectBool(%d,'%s') - GameObject does not exist\n", id, question);
        return 0;
    }
    // A question that does not parse gives no result. The script sees nil, which acts as false in
    // a condition but can be told apart from a real answer of false.
    std::unique_ptr<QueryExprNode> expression = QueryExpr::parseText(question);
    if (!expression)
        return 0;
    lua_pushboolean(L, expression->evaluate(object, 0));
    return 1;
}

int w_killBehavior(lua_State* L)
{
    checkIdAndName(L, "killBehavior: first arg must be GameObject id",
                   "killBehavior: second arg must be behavior");
    const s32 id = integerAt(L, 1);
    const char* name = lua_tostring(L, 2);
    fw::GameObjectBase* object = objectWithId(id);
    if (!object) {
        scriptWarning("killBehavior(%d, %s) - GameObject does not exist\n", id, name);
        return 0;
    }
    // The object comes first here: an unknown id with an empty name only warns, whereas
    // tellGameObject raises an error for the same pair.
    if (!*name)
        return luaL_error(L, "killBehavior: you need to give a behavior name to kill!");
    object->killById(BehaviorNames::idFromName(name));
    return 0;
}

// --- Effects on bodies --------------------------------------------------------------------------

int w_attachToGameObject(lua_State* L)
{
    if (!isNumeric(L, 1))
        return luaL_error(L, "attachToGameObject: first arg must be GameObject id");
    const s32 id = integerAt(L, 1);
    fw::GameObjectBase* object = objectWithId(id);
    // A missing object is an error here, unlike in the functions that start, kill or delete, which
    // warn and go on.
    if (!object)
        return luaL_error(L, "attachToGameObject: GameObject does not exist");
    ZUvoCritter* critter = object->getCritter();
    if (!critter) {
        char text[128];
        std::snprintf(text, sizeof text,
                      "attachGameObject : GameObject %d doesn't have an active critter to attach to", id);
        return luaL_error(L, "%s", text);
    }
    const char* name = scriptValueText(L, 2);
    // An argument without text gives a null name; the search is then skipped and the error prints
    // "(null)".
    const void* effect = name ? ResourceManager::find(name, kNodeGraphTag) : nullptr;
    if (!effect)
        return luaL_error(L, "attachGameObject : Can't find effect %s", name ? name : "(null)");
    // The number returned is the effect id that detachEffect and stopEffect take as their second
    // argument.
    lua_pushinteger(L, critter->attachEffect(effect));
    return 1;
}

// The wording in which the two callers of effectHost differ. The last text is used as a format
// with the id as its argument, so it must contain exactly one %d.
struct EffectCallTexts {
    const char* badId;
    const char* badEffect;
    const char* noObject;
    const char* noCritter; // formatted with the object id
};

// detachEffect and stopEffect: the object's body and the effect id, or a raised error.
ZUvoCritter* effectHost(lua_State* L, const EffectCallTexts& texts, s32& effectId)
{
    if (!isNumeric(L, 1))
        luaL_error(L, "%s", texts.badId);
    if (!isNumeric(L, 2))
        luaL_error(L, "%s", texts.badEffect);
    const s32 id = integerAt(L, 1);
    effectId = integerAt(L, 2);
    fw::GameObjectBase* object = objectWithId(id);
    if (!object)
        luaL_error(L, "%s", texts.noObject);
    ZUvoCritter* critter = object->getCritter();
    if (!critter) {
        char text[128];
        std::snprintf(text, sizeof text, texts.noCritter, id);
        luaL_error(L, "%s", text);
    }
    // The errors above do not return, so the body handed back is not null and callers call through
    // it directly.
    return critter;
}

int w_detachEffect(lua_State* L)
{
    static const EffectCallTexts texts = {
        "detachFromGameObject: first arg must be GameObject id",
        "detachFromGameObject: second arg must be effect id",
        "detachFrom: GameObject does not exist",
        "attachGameObject : GameObject %d doesn't have an active critter to detach from",
    };
    s32 effectId = 0;
    effectHost(L, texts, effectId)->detachEffect(effectId, false);
    return 0;
}

int w_stopEffect(lua_State* L)
{
    static const EffectCallTexts texts = {
        "detachFromGameObject: first arg must be GameObject id",
        "detachFromGameObject: second arg must be effect id",
        "detachFromGameObject: GameObject does not exist",
        "attachGameObject : GameObject %d doesn't have an active critter to stop on",
    };
    s32 effectId = 0;
    effectHost(L, texts, effectId)->stopEffect(effectId);
    return 0;
}

// --- Camera -------------------------------------------------------------------------------------

int w_pointCamera(lua_State* L)
{
    const int top = lua_gettop(L);
    NodeGraph* graph = graphFromArg(L, 1);
    Vec3 target;
    // Text that converts to a number counts as an object id too, so a locator named "12" can't be
    // aimed at by its name.
    if (isNumeric(L, 2)) {
        const s32 id = integerAt(L, 2);
        fw::GameObjectBase* object = objectWithId(id);
        if (!object) {
            // Nothing to look at: the camera stays as it is.
            scriptWarning("point_camera: (%d) - game object does not exist\n", id);
            return 0;
        }
        object->getPosition(target);
    } else if (lua_type(L, 2) == LUA_TSTRING) {
        const char* name = lua_tostring(L, 2);
        Locator* locator = findLocatorNode(graph, name);
        if (!locator)
            return luaL_error(L, "point_camera: can't find node %s", name);
        locator->getWorldPosition(target);
    } else {
        return luaL_error(L, "point_camera: second arg must be a character ID or locator");
    }
    if (!isText(L, 3))
        return luaL_error(L, "point_camera: third arg must be the name of the locator to move to");
    const char* destinationName = lua_tostring(L, 3);
    Locator* destinationLocator = findLocatorNode(graph, destinationName);
    if (!destinationLocator)
        return luaL_error(L, "point_camera: can't find node %s", destinationName);
    Vec3 destination;
    destinationLocator->getWorldPosition(destination);
    f32 speed = 0.0f;
    // The speed is read only when there are exactly four arguments; otherwise the behaviour gets
    // 0.
    if (top == 4) {
        if (lua_type(L, 4) != LUA_TNUMBER)
            return luaL_error(L, "point_camera: fourth arg must be the camera speed");
        speed = scriptFloat(lua_tonumber(L, 4));
    }
    const SceneContext* scene = sceneContext();
    // Only camera-men go on the game instance's camera stack.
    CameraObject* top_camera = scene && scene->cameraStack ? scene->cameraStack->top() : nullptr;
    if (!top_camera)
        return luaL_error(L, "Could not find cameraman");
    // The cast holds only while that rule about the stack is kept; a camera of another class on
    // top would be used as a Cameraman.
    auto* cameraman = static_cast<Cameraman*>(top_camera);

    Quat look;
    // The direction runs from the place the camera will move to, not from where it stands now.
    // With the destination at (0, 0, 2) and the target at (0, 0, 5) it is (0, 0, 3).
    quatFromDirection(look, target - destination, 0.0f);
    BehaviorCommand command(kCameraMoveBehavior, nullptr, 1);
    addPosition(command, destination);
    addOrientation(command, look);
    command.addFloat(speed);
    cameraman->startBehavior(command);
    return 0;
}

// --- Sounds and dialogue ------------------------------------------------------------------------

int w_yieldSound(lua_State* L)
{
    const int type = lua_type(L, 1);
    // Userdata of either sort is taken for a sound handle, so the form with a graph and a node
    // name is reached only with a first argument of another type.
    if (type == LUA_TUSERDATA || type == LUA_TLIGHTUSERDATA) {
        // A script's sound handle names one hand-out of a voice; it is decoded, never used as an
        // address, so a stale or made-up handle only reads as a sound that has ended.
        const void* handle = lua_touserdata(L, 1);
        if (!handle)
            return luaL_error(L, "yield_sound: passed-in sound not valid");
        if (Scheduler* scheduler = currentScheduler(L)) {
            auto* watcher = new CompletionWatcher(scheduler, nullptr, nullptr, nullptr, nullptr);
            // Must be set before pushWaitHandle, which chooses the form of the handle by it.
            // Without it the result would be a lifetime handle with no behaviour behind it, and
            // the sound would not be waited for.
            watcher->soundHandle = handle;
            watcher->pushWaitHandle(L);
        } else if (SoundVoice* voice = SoundVoices::fromHandle(handle)) {
            // Without a scheduler no watcher can run, so the handle asks the voice directly
            // whether it still plays.
            makeBusyWaitHandle(L, voice);
        } else {
            makeLifetimeWaitHandle(L, nullptr);
        }
    } else {
        if (!isText(L, 2))
            return luaL_error(L, "yield_sound: second arg must be sound effect node name");
        const char* name = lua_tostring(L, 2);
        if (!name || !*name)
            return luaL_error(L, "yield_sound: no sound effect node name provided");
        DagNode* node = findDagNode(graphFromArg(L, 1), name);
        if (!node) {
            char text[160];
            std::snprintf(text, sizeof text, "could not find sound effect node %s", name);
            return luaL_error(L, "%s", text);
        }
        // Only a sound effect node is waited for; any other reads as a sound that has ended.
        pushWatchedHandle(L, nullptr, nullptr, nullptr, soundFxNode(node));
    }
    // Each path that gets here has left exactly one handle on top, and that is the value the yield
    // passes on. There is no form of this function that returns without waiting.
    return lua_yield(L, 1);
}

// Starts "PlayDialog" from talkGameObject's arguments and leaves its handle on top; true for "wait".
bool startTalk(lua_State* L, fw::GameObjectBase& object)
{
    const char* path = lua_tostring(L, 2);
    bool wait = false;
    const char* extra = nullptr;
    const int top = lua_gettop(L);
    // From the fifth argument on, "wait" is an option and the last other text becomes the extra
    // parameter; values without text are passed over. The text pointers stay valid because the
    // arguments stay on the stack.
    for (int i = 5; i <= top; ++i) {
        if (!isText(L, i))
            continue;
        const char* text = lua_tostring(L, i);
        if (std::strcmp(text, "wait") == 0)
            wait = true;
        else
            extra = text;
    }
    LuaRef subtitle;
    if (lua_type(L, 4) == LUA_TFUNCTION) {
        lua_pushvalue(L, 4);
        subtitle = LuaRef::fromTop(L);
    } else {
        // When the fourth argument is no function, the global "showSubtitle" takes its place. If
        // that is no function either, the reference stays empty.
        lua_getfield(L, LUA_GLOBALSINDEX, "showSubtitle");
        if (lua_type(L, -1) == LUA_TFUNCTION)
            subtitle = LuaRef::fromTop(L);
        else
            lua_pop(L, 1);
    }
    BehaviorCommand command(kPlayDialogBehavior, nullptr, 1);
    command.addString(path);
    // The subtitle is passed on even when it is empty, so the order of path, subtitle and lip-sync
    // flag does not depend on what the script supplied.
    command.addFunction(subtitle);
    command.addBool(lua_toboolean(L, 3) != 0);
    if (extra)
        command.addString(extra);
    WeakObjectRef<BehaviorBase> started = object.startBehavior(command);
    pushBehaviorHandle(L, &object, started.target());
    return wait;
}

int w_talkGameObject(lua_State* L)
{
    if (!isNumeric(L, 1))
        return luaL_error(L, "talkGameObject: first arg must be a character ID");
    if (!isText(L, 2))
        return luaL_error(L, "talkGameObject: second arg must be sound file path!");
    // Only a real boolean will do: 0, 1 and nil raise an error and are not read as truth values.
    if (lua_type(L, 3) != LUA_TBOOLEAN)
        return luaL_error(L, "talkGameObject: third arg must be bool (enable lipsync true/false )");
    const char* path = lua_tostring(L, 2);
    if (!path || !*path)
        return luaL_error(L, "talkGameObject: no sound path specified!");
    const s32 id = integerAt(L, 1);
    fw::GameObjectBase* object = objectWithId(id);
    if (!object) {
        scriptWarning("talkGameObject: (%d) - game object does not exist\n", id);
        return 0;
    }
    return returnOrWait(L, startTalk(L, *object));
}

int w_stopTalking(lua_State* L)
{
    NodeGraph* graph = graphFromArg(L, 1);
    if (!isNumeric(L, 2))
        return luaL_error(L, "stop_talking: second arg must be a character ID");
    if (!isText(L, 3))
        return luaL_error(L, "stop_talking: third arg must be sound effect node name");
    const char* name = lua_tostring(L, 3);
    if (!name || !*name)
        return luaL_error(L, "stop_talking: no sound effect node name provided");
    // The node is looked up before the object, so a wrong node name raises an error even when the
    // character has already gone.
    Node* node = findNamedNode(graph, name);
    if (!node) {
        char text[160];
        std::snprintf(text, sizeof text, "stop_talking: could not find sound effect node %s", name);
        return luaL_error(L, "%s", text);
    }
    const s32 id = integerAt(L, 2);
    fw::GameObjectBase* object = objectWithId(id);
    if (!object) {
        scriptWarning("stop_talking: (%d) - game object does not exist\n", id);
        return 0;
    }
    // Only a sound effect node is switched off: any other node keeps its attributes.
    if (SoundFxNode* sound = soundFxNode(node))
        sound->setFloatAttribute(SoundFxNode::kEnable, 0.0f);
    // Runs whatever kind of node was found, so the dialogue behaviour is killed even when there
    // was no sound to switch off.
    object->killById(kPlayDialogBehavior);
    return 0;
}

int w_doesResourceExist(lua_State* L)
{
    const char* name = scriptValueText(L, 1);
    // Only resources under the "lua!" tag count: one of another kind with the same name gives
    // false. A missing argument gives false as well, so the script gets a boolean in either case.
    lua_pushboolean(L, name && ResourceManager::find(name, makeResourceTag("lua!")) != nullptr);
    return 1;
}

// --- Cut scenes, time, values and fades ---------------------------------------------------------

int w_cutscenePlaceholder(lua_State*)
{
    // Stands behind both cutscene names until registerCutsceneFunctions puts other functions
    // there. It returns nothing, so a script that uses the result sees nil.
    return 0;
}

int w_ticksPerSecond(lua_State* L)
{
    Scheduler* scheduler = currentScheduler(L);
    if (!scheduler) {
        scriptWarning("ticks_per_second(): No scheduler available");
        return 0;
    }
    lua_pushnumber(L, scheduler->scaledTickRate);
    return 1;
}

int w_yieldSeconds(lua_State* L)
{
    // When a test here fails the function returns without yielding, so the script carries on at
    // once after the warning.
    if (lua_gettop(L) < 1) {
        scriptWarning("yield_seconds(): No parameter supplied");
        return 0;
    }
    if (!isNumeric(L, 1)) {
        scriptWarning("yield_seconds(): Parameter must be a number");
        return 0;
    }
    const f32 seconds = scriptFloat(lua_tonumber(L, 1));
    Scheduler* scheduler = currentScheduler(L);
    if (!scheduler) {
        scriptWarning("yield_seconds (%f): No scheduler available to determine refresh rate",
                      double(seconds));
        return 0;
    }
    // The value yielded is a number of ticks, not seconds: 2 seconds at a scaled rate of 30 ticks
    // per second yields 60.
    lua_pushnumber(L, seconds * scheduler->scaledTickRate);
    return lua_yield(L, 1);
}

int w_makeVector(lua_State* L)
{
    // lua_tonumber reads a missing or non-numeric argument as 0, so makeVector(1) gives (1, 0, 0)
    // and no error.
    LuaVector::push(L, scriptFloat(lua_tonumber(L, 1)), scriptFloat(lua_tonumber(L, 2)),
                    scriptFloat(lua_tonumber(L, 3)));
    return 1;
}

int w_isVector(lua_State* L)
{
    lua_pushboolean(L, LuaVector::is(L, 1));
    return 1;
}

int fade(lua_State* L, bool fadeIn)
{
    // A missing length, or one that is no number, counts as 1 second.
    const f32 length = lua_gettop(L) >= 1 && isNumeric(L, 1) ? scriptFloat(lua_tonumber(L, 1)) : 1.0f;
    static const f32 kBlack[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    // The sound fades with the picture, and the black is shown: a fade that hid its colour would
    // leave the screen as it was.
    if (Fader* fader = fw::gameScreenFader()) {
        if (fadeIn)
            fader->fadeIn(length, kBlack, true, true);
        else
            fader->fadeOut(length, kBlack, true, true);
    }
    Scheduler* scheduler = currentScheduler(L);
    // The fade does not hold the script up. It returns its length in ticks, the unit yieldSeconds
    // yields, so the script can wait by itself: 0.5 seconds at 60 ticks per second gives 30.
    // Without a scheduler the result is 0, and without a fader the length is returned all the
    // same.
    lua_pushnumber(L, scheduler ? length * scheduler->scaledTickRate : 0.0f);
    return 1;
}

int w_fadeIn(lua_State* L)
{
    return fade(L, true);
}

int w_fadeOut(lua_State* L)
{
    return fade(L, false);
}

} // namespace

// Asks three sources in turn: the pointer in the script's own globals, the game's script
// scheduler, and the one of the running world. The result is null when none of them has one, and
// callers have to allow for that.
Scheduler* currentScheduler(lua_State* L)
{
    lua_pushstring(L, "__scheduler"); // set raw by every spawn
    // The raw read passes by any metatable on the globals, so looking for a name that is not there
    // can't set off a metamethod.
    lua_rawget(L, LUA_GLOBALSINDEX);
    const int type = lua_type(L, -1);
    // A global of another type, nil included, counts as no scheduler. The pointer is taken before
    // the pop, which leaves the stack as it was found.
    void* pointer = type == LUA_TLIGHTUSERDATA || type == LUA_TUSERDATA ? lua_touserdata(L, -1) : nullptr;
    lua_pop(L, 1);
    if (pointer)
        return static_cast<Scheduler*>(pointer);
    if (Scheduler* game = scriptGameScheduler())
        return game;
    const fw::World* world = fw::gameInstance();
    return world ? world->scheduler : nullptr;
}

void pushObjectId(lua_State* L, s32 id)
{
    // The id passes through u32 first, so a negative one reaches the script as a large positive
    // number: -1 becomes 4294967296 after rounding to a float. A float holds every whole number
    // exactly only up to 16777216, so ids are exact within that range.
    lua_pushnumber(L, f32(u32(id)));
}

// --- CompletionWatcher --------------------------------------------------------------------------

CompletionWatcher::CompletionWatcher(Scheduler* scheduler, fw::GameObjectBase* object, BehaviorBase* behavior,
                                     BusyWaitObject* waitable, Node* soundNode)
    : Task(scheduler, SCHED_FX), waitable(waitable), soundNode(soundNode)
{
    this->object.set(object);
    this->behavior.set(behavior);
    ++watchersAlive;
    // The first run comes one tick later, which gives the creator time to set soundHandle and to
    // call pushWaitHandle before run needs either. Without a scheduler the watcher is not
    // scheduled at all.
    if (scheduler)
        scheduleAt(scheduler->currentTick + 1);
}

CompletionWatcher::~CompletionWatcher()
{
    // Without a reference, or once the script state is gone, there is no handle to complete or
    // release.
    TaskHandle* handle = handleRef != kLuaNoRef && g_luaState ? taskHandleFromRef(handleRef) : nullptr;
    // Only a sound wait hands out the watcher itself as the busy object, so only such a handle
    // would be left pointing at it.
    if (handle && (soundNode || soundHandle) && handle->waitable)
        completeTaskHandle(handle); // it would otherwise ask a watcher that has gone
    // The registry reference keeps the handle from being collected, so it has to be given back
    // here.
    if (handle)
        luaL_unref(g_luaState, LUA_REGISTRYINDEX, handleRef);
    handleRef = kLuaNoRef;
    object.reset();
    behavior.reset();
    --watchersAlive;
}

void CompletionWatcher::pushWaitHandle(lua_State* L)
{
    // A busy object that was passed in is asked directly. For a sound the watcher stands in as the
    // busy object, and its isActive answers for the node or voice. What remains follows the
    // behaviour's lifetime, and a null behaviour is allowed.
    if (waitable)
        makeBusyWaitHandle(L, waitable);
    else if (soundNode || soundHandle)
        makeBusyWaitHandle(L, this);
    else
        makeLifetimeWaitHandle(L, behavior.target());
    // luaL_ref takes the handle off the stack, so it is pushed again for the caller. Through the
    // reference, run and the destructor can still reach the handle after the script has dropped
    // it.
    handleRef = luaL_ref(L, LUA_REGISTRYINDEX);
    lua_rawgeti(L, LUA_REGISTRYINDEX, handleRef);
}

// While the watched thing goes on, each run only books the next tick. The run that finds it ended
// completes the handle and sets finished, and the run after that deletes the watcher. If the end
// is seen at tick 10, the handle is completed at 10 and the watcher goes at 11.
void CompletionWatcher::run()
{
    fw::GameObjectBase* watched = object.target();
    // An object that has gone, with no busy object or sound named, also leaves nothing to watch.
    // Nothing may touch a member after the delete, hence the immediate return.
    if (finished || (!watched && !waitable && !soundNode && !soundHandle)) {
        delete this;
        return;
    }
    const u32 next = scheduler->currentTick + 1;
    BehaviorBase* running = behavior.target();
    // It is not enough that the behaviour still exists: the wait goes on only while the object
    // still holds it.
    if (watched && running && watched->containsBehavior(running)) {
        scheduleAt(next);
        return;
    }
    if ((soundNode || soundHandle) && isActive()) {
        scheduleAt(next);
        return;
    }
    if (waitable && waitable->isActive()) {
        scheduleAt(next);
        return;
    }
    if (TaskHandle* handle = taskHandleFromRef(handleRef))
        completeTaskHandle(handle);
    finished = true;
    scheduleAt(next);
}

bool CompletionWatcher::isActive()
{
    // A sound handle goes before a node and is decoded on each call, so the wait ends as soon as
    // the handle no longer names a voice.
    if (soundHandle) {
        SoundVoice* voice = SoundVoices::fromHandle(soundHandle);
        return voice && voice->isActive();
    }
    // The attribute count guards the index into values: a node too short to have the playing flag
    // reads as silent. Any value other than 0 counts as playing.
    return soundNode && soundNode->attributeCount() > SoundFxNode::kIsPlaying &&
           soundNode->values[SoundFxNode::kIsPlaying] != 0.0f;
}

void CompletionWatcher::cancel()
{
    // The watcher is its own owner, so whoever cancels it must not use the pointer afterwards. The
    // destructor settles the handle.
    delete this;
}

int CompletionWatcher::liveCount()
{
    return watchersAlive;
}

// --- Registration -------------------------------------------------------------------------------

void registerGameObjectScriptApi(lua_State* L)
{
    // moveGameObject is a second name for tellGameObject, so its errors and warnings speak of
    // tellGameObject. The table can be local because Lua keeps its own copy of each name and
    // function pointer.
    const luaL_Reg functions[] = {
        {"getPlayer", w_getPlayer},
        {"findGameObject", w_findGameObject},
        {"makeGameObject", w_makeGameObject},
        {"deleteGameObject", w_deleteGameObject},
        {"warpGameObject", w_warpGameObject},
        {"tellGameObject", w_tellGameObject},
        {"askGameObjectBool", w_askGameObjectBool},
        {"moveGameObject", w_tellGameObject},
        {"attachToGameObject", w_attachToGameObject},
        {"detachEffect", w_detachEffect},
        {"stopEffect", w_stopEffect},
        {"pointCamera", w_pointCamera},
        {"yieldSound", w_yieldSound},
        {"talkGameObject", w_talkGameObject},
        {"stopTalking", w_stopTalking},
        {"doesResourceExist", w_doesResourceExist},
        {"killBehavior", w_killBehavior},
        {"findNode", scriptFindNode},
        {"findShapeNode", scriptFindShapeNode},
        {"findNodeByPath", scriptFindNodeByPath},
        {"getFirstChild", scriptGetFirstChild},
        {"getNextChild", scriptGetNextChild},
        {"__c_beginCutscene", w_cutscenePlaceholder},
        {"__c_endCutscene", w_cutscenePlaceholder},
        {"ticksPerSecond", w_ticksPerSecond},
        {"yieldSeconds", w_yieldSeconds},
        {"makeVector", w_makeVector},
        {"isVector", w_isVector},
        {"isNode", scriptIsNode},
        {"fadeIn", w_fadeIn},
        {"fadeOut", w_fadeOut},
    };
    for (const luaL_Reg& f : functions)
        lua_register(L, f.name, f.func);
}

void registerCutsceneFunctions(lua_CFunction begin, lua_CFunction end)
{
    // Works on the global script state and does nothing without one. It has to follow
    // registerGameObjectScriptApi on the same state, since that call would put the placeholders
    // back.
    lua_State* L = g_luaState;
    if (!L)
        return;
    lua_register(L, "__c_beginCutscene", begin);
    lua_register(L, "__c_endCutscene", end);
}

BehaviorBase* startBehaviorReadingTables(fw::GameObjectBase& object, BehaviorCommand& command)
{
    // runScriptWork takes a plain function and one pointer, so the lambda captures nothing, and
    // the arguments and the result travel through this struct. started stays null if the work does
    // not reach its last line.
    struct Start {
        fw::GameObjectBase* object;
        BehaviorCommand* command;
        BehaviorBase* started;
    } start{&object, &command, nullptr};
    runScriptWork(
        [](void* data) {
            Start& s = *static_cast<Start*>(data);
            const WeakObjectRef<BehaviorBase> running = s.object->startBehavior(*s.command);
            s.started = running.target();
        },
        &start);
    return start.started;
}

void pushBehaviorHandle(lua_State* L, fw::GameObjectBase* object, BehaviorBase* behavior)
{
    // No busy object and no sound is named, so the handle follows the behaviour alone.
    pushWatchedHandle(L, object, behavior, nullptr, nullptr);
}
