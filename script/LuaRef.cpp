/*
 * Ties a C++ handle to a script value by storing the value in the Lua registry and keeping the
 * slot number in ref. Reads push the referenced value on the current reading stack, index it,
 * convert the result and restore the stack height; writes push table, key and value in that order
 * and then set. Replacing the referenced value goes through takeTop, clear or the assignment
 * operators, which free the old slot through release. The reading stack is shared by all handles,
 * so whoever changes it with setReadingStack decides which Lua thread the following operations run
 * on.
 */
#include "script/LuaRef.h"

#include "script/LuaVector.h"
#include "script/ScriptState.h"

#include <lua.hpp>

#include <cctype>
#include <climits>
#include <cstring>

namespace {

// Caps just the keys cut out by the last branch of pushKey; a key starting with a letter is passed
// on at full length.
constexpr int kMaxKeyRun = 255;

// Null stands for g_luaState, so the fallback follows that global if it changes.
lua_State* currentReadingStack = nullptr;

// The cast matters: the ctype functions are undefined for negative values, which a plain char can
// hold for bytes above 127.
bool isLetter(char c)
{
    return std::isalpha(static_cast<unsigned char>(c)) != 0;
}
bool isDigit(char c)
{
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}
bool isLetterOrDigit(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) != 0;
}

// The leading decimal digits of text as an integer (saturating), and where they end.
lua_Integer leadingNumber(const char* text, const char** end)
{
    lua_Integer value = 0;
    while (isDigit(*text)) {
        // The test comes before the multiplication, so the value cannot pass INT_MAX, and once it
        // is INT_MAX it stays there. For "12ab" the result is 12 and end points at 'a'.
        value = value > (INT_MAX - 9) / 10 ? INT_MAX : value * 10 + (*text - '0');
        ++text;
    }
    *end = text;
    return value;
}

const char* skipLettersAndDigits(const char* text)
{
    while (isLetterOrDigit(*text))
        ++text;
    return text;
}

// The key rule of keyed reads: a key starting with a letter is used whole; one starting with a
// digit is the number of its leading digits; otherwise the first character is dropped and the run
// of letters and digits after it is a string key.
void pushKey(lua_State* L, const char* key)
{
    // Examples: "speed2" stays the string "speed2", "3abc" becomes the integer 3, and "_foo"
    // becomes the string "foo". Null and "" both become the empty string key.
    if (!key)
        key = "";
    if (isLetter(key[0])) {
        lua_pushstring(L, key);
    } else if (isDigit(key[0])) {
        const char* end;
        lua_pushinteger(L, leadingNumber(key, &end));
    } else {
        const char* start = key[0] ? key + 1 : key;
        const char* end = skipLettersAndDigits(start);
        std::size_t length = std::size_t(end - start);
        lua_pushlstring(L, start, length > kMaxKeyRun ? kMaxKeyRun : length);
    }
}

// Accepts numbers and strings that convert to one, such as "2.5". On failure out is not written,
// so callers must test the result before using it.
bool numberAt(lua_State* L, int index, lua_Number* out)
{
    const int type = lua_type(L, index);
    if (type != LUA_TNUMBER && type != LUA_TSTRING)
        return false;
    if (!lua_isnumber(L, index))
        return false;
    *out = lua_tonumber(L, index);
    return true;
}

// The string "12" is reported as a number, in line with what numberAt accepts. Full userdata,
// which includes LuaVector values, falls to the default and gives kLuaKindNone.
int kindAtIndex(lua_State* L, int index)
{
    switch (lua_type(L, index)) {
    case LUA_TSTRING:
        return lua_isnumber(L, index) ? kLuaKindNumber : kLuaKindString;
    case LUA_TNUMBER:
        return kLuaKindNumber;
    case LUA_TBOOLEAN:
        return kLuaKindBoolean;
    case LUA_TTABLE:
        return kLuaKindTable;
    case LUA_TLIGHTUSERDATA:
        return kLuaKindPointer;
    default:
        return kLuaKindNone;
    }
}

// The table-vector rule: the default, with each element 1..count of a table at index that is a
// number (or numeric string) replacing its component.
void readTableVector(lua_State* L, int index, f32* out, const f32* fallback, int count)
{
    // The defaults go in first, so a missing or non-numeric element keeps its own. With count 3
    // and a null fallback, {5, "7"} gives 5, 7, 0.
    for (int i = 0; i < count; ++i)
        out[i] = fallback ? fallback[i] : 0.0f;
    if (!lua_istable(L, index))
        return;
    for (int i = 0; i < count; ++i) {
        lua_rawgeti(L, index, i + 1);
        lua_Number value;
        if (numberAt(L, -1, &value))
            out[i] = f32(value);
        // Popping each element before the next read keeps a relative index such as -1 pointing at
        // the table.
        lua_pop(L, 1);
    }
}

// The value is on top of the table and the key that beginFieldWrite pushed.
void finishFieldWrite(lua_State* L)
{
    scriptSetTable(L);
    lua_pop(L, 1);
}

// Pushes t[key] for the table on top, the key as a plain string.
void pushField(lua_State* L, const char* key)
{
    // The table stays below the result, so callers have to drop both or remove the table
    // themselves.
    lua_pushstring(L, key ? key : "");
    scriptGetTable(L);
}

} // namespace

lua_State* LuaRef::readingStack()
{
    return currentReadingStack ? currentReadingStack : g_luaState;
}

// Returning the previous stack lets the caller put it back afterwards, so nested changes can
// unwind in order.
lua_State* LuaRef::setReadingStack(lua_State* L)
{
    lua_State* previous = currentReadingStack;
    currentReadingStack = L;
    return previous;
}

// A copy takes a registry slot of its own. Sharing the number would make two destructors free the
// same slot.
LuaRef::LuaRef(const LuaRef& other)
{
    if (other.ref >= 0) {
        lua_State* L = readingStack();
        other.push(L);
        ref = luaL_ref(L, LUA_REGISTRYINDEX);
    } else {
        ref = other.ref;
    }
}

// Takes over the slot without touching Lua; other is left empty so that its destructor frees
// nothing.
LuaRef::LuaRef(LuaRef&& other) noexcept : ref(other.ref)
{
    other.ref = kLuaNoRef;
}

LuaRef::LuaRef(const LuaRef& parent, const char* path)
{
    // An empty parent turns into kLuaNilRef here, not kLuaNoRef, so empty() is false afterwards.
    assign(parent);
    if (path)
        descend(path);
}

LuaRef::~LuaRef()
{
    release();
}

LuaRef& LuaRef::operator=(const LuaRef& other)
{
    if (this == &other)
        return *this;
    if (other.ref >= 0) {
        lua_State* L = readingStack();
        other.push(L);
        takeTop(L);
    } else {
        release();
        ref = other.ref;
    }
    return *this;
}

LuaRef& LuaRef::operator=(LuaRef&& other) noexcept
{
    // Without this test a self-move would free the slot and leave the object empty.
    if (this != &other) {
        release();
        ref = other.ref;
        other.ref = kLuaNoRef;
    }
    return *this;
}

LuaRef LuaRef::fromTop(lua_State* L)
{
    LuaRef result;
    // An empty stack holds nothing to pop: index -1 would be the calling function itself.
    result.ref = lua_gettop(L) > 0 ? luaL_ref(L, LUA_REGISTRYINDEX) : kLuaNilRef;
    return result;
}

LuaRef LuaRef::fromStack(int index)
{
    lua_State* L = readingStack();
    lua_pushvalue(L, index);
    return fromTop(L);
}

LuaRef LuaRef::fromGlobalPath(const char* path)
{
    LuaRef result;
    result.setGlobals();
    // The result of descend is dropped. For "a.b", if a is no table the result stays on the
    // globals table; if just b is none, it stays on a. A null or empty path also gives the globals
    // table.
    result.descend(path);
    return result;
}

void LuaRef::setFromStack(int index)
{
    // Clearing first means a nil value leaves kLuaNoRef, whereas fromStack gives kLuaNilRef for
    // nil.
    clear();
    lua_State* L = readingStack();
    if (!lua_isnil(L, index)) {
        lua_pushvalue(L, index);
        ref = luaL_ref(L, LUA_REGISTRYINDEX);
    }
}

LuaRef& LuaRef::assign(const LuaRef& other)
{
    lua_State* L = readingStack();
    other.push(L); // before the release: other may be this very reference
    takeTop(L);
    return *this;
}

void LuaRef::setGlobals()
{
    lua_State* L = readingStack();
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    takeTop(L);
}

void LuaRef::createGlobalTable(const char* name)
{
    lua_State* L = readingStack();
    lua_newtable(L);
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    lua_pushstring(L, name ? name : "");
    // The stack is now new table, globals, name, so -3 is the new table. The set uses up this
    // copy, and the original stays at the bottom for takeTop.
    lua_pushvalue(L, -3);
    scriptSetTable(L);
    lua_pop(L, 1);
    takeTop(L);
}

void LuaRef::createTable()
{
    lua_State* L = readingStack();
    lua_newtable(L);
    takeTop(L);
}

void LuaRef::clear()
{
    release();
    ref = kLuaNoRef;
}

void LuaRef::release()
{
    // A freed slot number can be handed out again by the next luaL_ref, so the members here that
    // call this overwrite ref at once, apart from the destructor. The registry is shared by all
    // threads of a state, so freeing through g_luaState works whichever thread made the slot.
    // Negative refs own no slot.
    if (ref >= 0 && g_luaState)
        luaL_unref(g_luaState, LUA_REGISTRYINDEX, ref);
}

void LuaRef::push(lua_State* L) const
{
    if (ref >= 0)
        lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
    else
        lua_pushnil(L);
}

void LuaRef::takeTop(lua_State* L)
{
    // The new slot is taken before the old one is freed, so if luaL_ref raises a memory error the
    // object still holds its old value. A nil on top gives kLuaNilRef and uses no slot.
    const int slot = luaL_ref(L, LUA_REGISTRYINDEX);
    release();
    ref = slot;
}

void LuaRef::pushKeyed(lua_State* L, const char* key) const
{
    push(L);
    pushKey(L, key);
    scriptGetTable(L);
    // Removing the table leaves exactly one new value, so readers need to pop just one.
    lua_remove(L, -2);
}

void LuaRef::pushAt(lua_State* L, int index) const
{
    push(L);
    // lua_rawgeti requires a table; the test turns other values into nil, which the readers map to
    // their fallback.
    if (lua_istable(L, -1))
        lua_rawgeti(L, -1, index);
    else
        lua_pushnil(L);
    lua_remove(L, -2);
}

f32 LuaRef::getFloat(const char* key, f32 fallback) const
{
    lua_State* L = readingStack();
    pushKeyed(L, key);
    lua_Number value;
    const f32 result = numberAt(L, -1, &value) ? f32(value) : fallback;
    lua_pop(L, 1);
    return result;
}

const char* LuaRef::getString(const char* key, const char* fallback) const
{
    lua_State* L = readingStack();
    pushKeyed(L, key);
    const char* text = scriptValueText(L, -1);
    // After the pop the text lives on only as long as something else holds the string, normally
    // the table. A string freshly made by an __index metamethod may have no such holder.
    lua_pop(L, 1);
    return text ? text : fallback;
}

bool LuaRef::getBool(const char* key, bool fallback) const
{
    lua_State* L = readingStack();
    pushKeyed(L, key);
    bool result = fallback;
    lua_Number value;
    // Numbers count by value, so 0 and "0" give false, although a Lua condition treats both as
    // true. Text such as "true" gives the fallback.
    if (lua_type(L, -1) == LUA_TBOOLEAN)
        result = lua_toboolean(L, -1) != 0;
    else if (numberAt(L, -1, &value))
        result = value != 0;
    lua_pop(L, 1);
    return result;
}

void* LuaRef::getPointer(const char* key, void* fallback) const
{
    lua_State* L = readingStack();
    pushKeyed(L, key);
    void* result = lua_type(L, -1) == LUA_TLIGHTUSERDATA ? lua_touserdata(L, -1) : fallback;
    lua_pop(L, 1);
    return result;
}

void LuaRef::getVector2(const char* key, f32* out, const f32* fallback) const
{
    lua_State* L = readingStack();
    pushKeyed(L, key);
    readTableVector(L, -1, out, fallback, 2);
    lua_pop(L, 1);
}

void LuaRef::getVector3(const char* key, f32* out, const f32* fallback) const
{
    lua_State* L = readingStack();
    pushKeyed(L, key);
    // A vector value is userdata, which readTableVector would answer with the fallback, so it is
    // tested first. The copy is made while the value is still on the stack and cannot be
    // collected.
    if (LuaVector::is(L, -1))
        std::memcpy(out, LuaVector::get(L, -1), 3 * sizeof(f32));
    else
        readTableVector(L, -1, out, fallback, 3);
    lua_pop(L, 1);
}

void LuaRef::getVector4(const char* key, f32* out, const f32* fallback) const
{
    lua_State* L = readingStack();
    pushKeyed(L, key);
    readTableVector(L, -1, out, fallback, 4);
    lua_pop(L, 1);
}

int LuaRef::kindOf(const char* key) const
{
    lua_State* L = readingStack();
    push(L);
    // The key skips the rule of pushKey: kindOf("1") looks at the string key "1", while
    // getFloat("1") reads the integer key 1. getTable looks up its key in the same way as here.
    pushField(L, key);
    const int kind = kindAtIndex(L, -1);
    lua_pop(L, 2);
    return kind;
}

f32 LuaRef::getFloatAt(int i, f32 fallback) const
{
    lua_State* L = readingStack();
    pushAt(L, i + 1);
    lua_Number value;
    const f32 result = numberAt(L, -1, &value) ? f32(value) : fallback;
    lua_pop(L, 1);
    return result;
}

bool LuaRef::getBoolAt(int i, bool fallback) const
{
    lua_State* L = readingStack();
    pushAt(L, i + 1);
    const bool result = lua_type(L, -1) == LUA_TBOOLEAN ? lua_toboolean(L, -1) != 0 : fallback;
    lua_pop(L, 1);
    return result;
}

const char* LuaRef::getStringAt(int i, const char* fallback) const
{
    lua_State* L = readingStack();
    pushAt(L, i + 1);
    const char* text = scriptValueText(L, -1);
    lua_pop(L, 1);
    return text ? text : fallback;
}

int LuaRef::kindAt(int i) const
{
    lua_State* L = readingStack();
    pushAt(L, i + 1);
    const int kind = kindAtIndex(L, -1);
    lua_pop(L, 1);
    return kind;
}

bool LuaRef::getTable(const char* key, LuaRef& out) const
{
    lua_State* L = readingStack();
    push(L);
    pushField(L, key);
    lua_remove(L, -2);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return false;
    }
    // out may be this same reference, because the table found is already on the stack when the old
    // slot is freed.
    out.takeTop(L);
    return true;
}

bool LuaRef::getTableAt(int index, LuaRef& out) const
{
    lua_State* L = readingStack();
    // The index is used as given, so getTableAt(1) and getFloatAt(0) look at the same element.
    pushAt(L, index);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return false;
    }
    out.takeTop(L);
    return true;
}

// For {5, {}, {}}, n = 1 fills out and returns 1, while n = 5 leaves out alone and returns 2. Lua
// does not define the traversal order, so n is no stable name for an entry once the table changes.
int LuaRef::getChildTable(int n, LuaRef& out) const
{
    lua_State* L = readingStack();
    const int top = lua_gettop(L);
    push(L);
    int seen = 0;
    if (lua_istable(L, -1)) {
        lua_pushnil(L);
        while (lua_next(L, -2) != 0) {
            if (lua_istable(L, -1)) {
                if (seen == n) {
                    out.takeTop(L);
                    lua_settop(L, top);
                    return n;
                }
                ++seen;
            }
            // Drops the value but keeps the key, which lua_next needs to find the following entry.
            lua_pop(L, 1);
        }
    }
    lua_settop(L, top);
    return seen;
}

// Differs from length: {1, 2, x = 3} has count 3 and length 2.
int LuaRef::count() const
{
    lua_State* L = readingStack();
    push(L);
    int entries = 0;
    if (lua_istable(L, -1)) {
        lua_pushnil(L);
        while (lua_next(L, -2) != 0) {
            ++entries;
            lua_pop(L, 1);
        }
    }
    lua_pop(L, 1);
    return entries;
}

const char* LuaRef::getStringByOrder(int n) const
{
    lua_State* L = readingStack();
    const int top = lua_gettop(L);
    push(L);
    const char* text = nullptr;
    if (lua_istable(L, -1) && n >= 0) {
        lua_pushnil(L);
        for (int i = 0; lua_next(L, -2) != 0; ++i) {
            // Every entry counts towards n, including those without a text form; if the n-th is
            // one of these, the result is null as well.
            if (i == n) {
                text = scriptValueText(L, -1); // the table keeps a string value reachable
                break;
            }
            lua_pop(L, 1);
        }
    }
    lua_settop(L, top);
    return text;
}

const char* LuaRef::toString() const
{
    lua_State* L = readingStack();
    push(L);
    const char* text = scriptValueText(L, -1); // kept alive by this reference
    lua_pop(L, 1);
    return text;
}

int LuaRef::length() const
{
    lua_State* L = readingStack();
    push(L);
    const int result = lua_istable(L, -1) ? int(lua_objlen(L, -1)) : 0;
    lua_pop(L, 1);
    return result;
}

// Moves this reference one table further per step, so a failure, or an indexing error raised
// midway, leaves it on the last table reached. For "a.b[3].c" the keys are "a", "b", the integer 3
// and "c". The last value must be a table too, or the result is false.
bool LuaRef::descend(const char* path)
{
    if (!path || !*path)
        return true;
    lua_State* L = readingStack();
    const int top = lua_gettop(L);
    push(L);
    const char* p = path;
    const char* end = path + std::strlen(path);
    // Stops at the end of the path, so an unclosed "a[3" does not run past the terminator.
    auto skip = [&](int count) {
        while (count-- > 0 && p < end)
            ++p;
    };
    while (p < end) {
        if (isLetter(*p)) {
            const char* start = p;
            while (p < end && *p != '.' && *p != '[')
                ++p;
            lua_pushlstring(L, start, std::size_t(p - start));
        } else {
            if (!isDigit(*p))
                ++p;
            if (isDigit(*p)) {
                const char* digitsEnd;
                lua_pushinteger(L, leadingNumber(p, &digitsEnd));
                p = skipLettersAndDigits(p);
                skip(1); // the closing bracket
            } else {
                const char* start = p;
                p = skipLettersAndDigits(p);
                lua_pushlstring(L, start, std::size_t(p - start));
                skip(2); // the closing bracket and the separator after it
            }
        }
        scriptGetTable(L);
        if (!lua_istable(L, -1)) {
            lua_settop(L, top);
            return false;
        }
        // takeTop consumes the copy; removing the previous table then leaves the new one as the
        // base of the next step.
        lua_pushvalue(L, -1);
        takeTop(L);
        lua_remove(L, -2);
        if (p < end && (*p == '.' || *p == '['))
            ++p;
    }
    lua_settop(L, top);
    return true;
}

// The key is not passed through pushKey: setNumber("1", 5) writes the string key "1", which
// getFloat("1") does not read. The caller must push exactly one value and then call
// finishFieldWrite.
lua_State* LuaRef::beginFieldWrite(const char* key) const
{
    lua_State* L = readingStack();
    push(L);
    lua_pushstring(L, key ? key : "");
    return L;
}

void LuaRef::setNumber(const char* key, int value) const
{
    lua_State* L = beginFieldWrite(key);
    lua_pushinteger(L, value);
    finishFieldWrite(L);
}

void LuaRef::setFloat(const char* key, f32 value) const
{
    lua_State* L = beginFieldWrite(key);
    lua_pushnumber(L, value);
    finishFieldWrite(L);
}

void LuaRef::setBool(const char* key, bool value) const
{
    lua_State* L = beginFieldWrite(key);
    lua_pushboolean(L, value);
    finishFieldWrite(L);
}

void LuaRef::setString(const char* key, const char* value) const
{
    lua_State* L = beginFieldWrite(key);
    // A null value pushes nil, so the set removes the field.
    lua_pushstring(L, value);
    finishFieldWrite(L);
}

void LuaRef::setPointer(const char* key, void* value) const
{
    lua_State* L = beginFieldWrite(key);
    // Stores the bare address, with no ownership. A null pointer is still light userdata, not nil,
    // so kindOf reports kLuaKindPointer.
    lua_pushlightuserdata(L, value);
    finishFieldWrite(L);
}

void LuaRef::setVector(const char* key, const f32* value, int count) const
{
    lua_State* L = readingStack();
    push(L);
    pushField(L, key);
    // An existing table is reused, so scripts holding it see the new numbers, and elements past
    // count remain: setVector2 with 8, 9 on {1, 2, 3, 4} gives {8, 9, 3, 4}.
    if (!lua_istable(L, -1)) {
        // A field holding something else is replaced too: raw writes need a table.
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushvalue(L, -2);
        lua_pushstring(L, key ? key : "");
        lua_pushvalue(L, -3);
        scriptSetTable(L);
        lua_pop(L, 1);
    }
    for (int i = 0; i < count; ++i) {
        lua_pushnumber(L, value[i]);
        lua_rawseti(L, -2, i + 1);
    }
    lua_pop(L, 2);
}

void LuaRef::setVector2(const char* key, const f32* value) const
{
    setVector(key, value, 2);
}
void LuaRef::setVector3(const char* key, const f32* value) const
{
    setVector(key, value, 3);
}
void LuaRef::setVector4(const char* key, const f32* value) const
{
    setVector(key, value, 4);
}

bool LuaRef::operator==(const LuaRef& other) const
{
    lua_State* L = readingStack();
    push(L);
    other.push(L);
    // No __eq metamethod runs, so two separate vectors with equal components differ. An empty
    // reference equals one holding nil, since both push nil.
    const bool equal = lua_rawequal(L, -1, -2) != 0;
    lua_pop(L, 2);
    return equal;
}

bool LuaRef::operator<(const LuaRef& other) const
{
    lua_State* L = readingStack();
    push(L);
    other.push(L);
    // Numbers, booleans and nil have no address and give null, so among them neither is less than
    // the other. The order of tables depends on their addresses and can change from run to run.
    const bool less = lua_topointer(L, -2) < lua_topointer(L, -1);
    lua_pop(L, 2);
    return less;
}
