// Property sets: designers' named booleans, numbers and short texts, packed into byte blocks and
// looked up by type and name; a lookup that misses falls back along the parent chain. Level
// scripts define the shared, named sets ("cNewGoProps", "cNewMkProps"); objects, templates and
// markers own sets of their own.
#pragma once

#include "core/RTTI.h"
#include "core/String.h"
#include "core/Types.h"

#include <memory>
#include <vector>

class LuaRef;
struct lua_State;

// Entry types; kPropAny matches every type in a lookup.
constexpr u8 kPropBool = 0;
constexpr u8 kPropFloat = 1;
constexpr u8 kPropString = 2;
constexpr u8 kPropAny = 3;

constexpr int kPropNameMax = 32;                      // bytes of a stored name
constexpr int kPropTextMax = 64;                      // characters of a stored text
constexpr int kPropFixedTextField = kPropTextMax + 1; // a text's field in a fixedStrings block
constexpr int kPropFirstBlockSize = 256;              // the first block a setter makes
constexpr int kPropBlockSizeMax = 0xFFFF;             // the 16-bit size field's limit

// One block of packed entries: u16 entry size (itself included), u8 type, u8 name length n, the
// name's n bytes, then the value (1 byte, a 32-bit float, or a terminated text).
struct PropBlock {
    bool fixedStrings; // texts take a fixed 65-byte field, so they can be overwritten
    u16 count;
    u16 size;
    u16 free;        // unused bytes at the end of data
    u8* data;        // owned, zero-filled, size bytes
    PropBlock* next; // owned
};

// One named value of a script table, as initFromEntries reads it. Texts are not owned.
struct PropValue {
    const char* key;
    u8 type; // kPropBool, kPropFloat or kPropString
    bool flag;
    f32 number;
    const char* text;
};

// A script table's parts that make a set: its "name", its "goParent" and its other entries in
// traversal order (only name keys with text, number or boolean values; numeric texts as numbers).
struct PropTable {
    const char* name = "";
    const char* goParent = "";
    std::vector<PropValue> entries;
};

class ZUvoGameObjectGenProps {
public:
    ZUvoGameObjectGenProps() = default;
    ZUvoGameObjectGenProps(const ZUvoGameObjectGenProps&) = delete;
    ZUvoGameObjectGenProps& operator=(const ZUvoGameObjectGenProps&) = delete;
    virtual const fw::RTTI& getClassRecord() const { return classRecord(); }
    static const fw::RTTI& classRecord(); // "ZUvoGameObjectGenProps"
    virtual ~ZUvoGameObjectGenProps();    // frees the blocks; the parent is not touched

    // Typed lookups along the parent chain: true and the value in out on a hit, else the default
    // and false. A text points into the owning set's storage. Null names read as "".
    bool getString(const char* name, const char*& out, const char* fallback) const;
    bool getFloat(const char* name, f32& out, f32 fallback) const;
    bool getBool(const char* name, bool& out, bool fallback) const;

    // Sets in this set only. False when the entry came from a script table (those stay as they
    // are); otherwise the value is overwritten or appended. length cuts the text (at most 64).
    bool setString(const char* name, const char* text, int length);
    bool setFloat(const char* name, f32 value);
    bool setBool(const char* name, bool value);

    // (Re)builds the set. table null: an empty set without table. parent null: the set named by
    // "goParent", if defined yet. registerSet lists a table's set for findGoProps (markerSet false)
    // or findMkProps (true). A parent whose chain leads back to this set is refused: no parent.
    void initFromEntries(const PropTable* table, ZUvoGameObjectGenProps* parent, bool registerSet,
                         bool markerSet);
    // The same from a script table reference (null or nil: no table); in PropsScript.cpp.
    void initFromTable(const LuaRef* table, ZUvoGameObjectGenProps* parent, bool registerSet, bool markerSet);

    // A new set (the caller's) with the source's flag and names, the given parent, and the
    // source's first block with the blocks a large table filled after it; a setter's later blocks
    // are not copied.
    static ZUvoGameObjectGenProps* copy(const ZUvoGameObjectGenProps& source, ZUvoGameObjectGenProps* parent);

    // The first listed set of that exact name; null when none.
    static ZUvoGameObjectGenProps* findGoProps(const char* name);
    static ZUvoGameObjectGenProps* findMkProps(const char* name);
    // Keeps a set a script defined for the rest of the run (or to clearNamedSets).
    static ZUvoGameObjectGenProps* keepScriptSet(std::unique_ptr<ZUvoGameObjectGenProps> set);
    // Empties both lists and frees the sets kept for the scripts; the sets a caller made stay its
    // own (tests).
    static void clearNamedSets();

    bool noTable = true;
    FixedString<64> name;
    FixedString<64> parentName;
    ZUvoGameObjectGenProps* parent = nullptr; // not owned
    PropBlock* blocks = nullptr;              // owned, with its chain

private:
    const u8* findEntry(const char* name, u8 type) const; // along the parent chain
    u8* findOwnEntry(const char* name, u8 type, const PropBlock** owner) const;
    PropBlock* blockWithRoom(int entrySize); // making blocks at the end as needed
    bool setValue(const PropValue& value);
    void setParent(ZUvoGameObjectGenProps* candidate);
    void freeBlocks();
};

// The script functions "cNewGoProps" and "cNewMkProps"; in PropsScript.cpp.
void registerPropsScripts(lua_State* L);
