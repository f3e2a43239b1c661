// The request to start one behaviour on one game object: the behaviour id, the shared flag it
// joins, how often it updates, and an ordered list of typed values that the behaviour's
// constructor reads one by one. Builders make a command as a local object, start it on the
// object's behaviour set and destroy it at once; the behaviour keeps only what it copied.
#pragma once

#include "core/Types.h"
#include "script/LuaRef.h"

#include <cstddef>
#include <string>
#include <vector>

class BehaviorSet;
class FrameStack;
class Node;
struct HandleTarget;
struct SharedFlag;

// Value tags; 0 is the base (no value), 12 what peekTag answers past the last value.
enum BehaviorParamTag : int {
    kParamNone = 0,
    kParamBool = 1,
    kParamInt = 2,
    kParamFloat = 3,
    kParamVector = 4,
    kParamVector4 = 5,
    kParamWord = 6,
    kParamString = 7,
    kParamNode = 8,
    kParamObject = 9,
    kParamTable = 10,
    kParamFunction = 11,
    kParamEnd = 12,
};

// One typed value. Each tag's class answers its own getter; every other getter gives the default.
class BehaviorParamValue {
public:
    virtual ~BehaviorParamValue() = default;
    virtual int getTag() const { return kParamNone; }
    virtual bool getBool() const { return false; }
    virtual s32 getInt() const { return 0; }
    virtual f32 getFloat() const { return 0.0f; }
    virtual void getVector(f32 out[3]) const;  // 0, 0, 0
    virtual void getVector4(f32 out[4]) const; // 0, 0, 0, 1
    virtual u32 getWord() const { return 0; }
    virtual void* getPointer() const { return nullptr; }
    virtual const char* getString() const { return nullptr; }
    virtual HandleTarget* getObject() const { return nullptr; }
    virtual Node* getNode() const { return nullptr; }
    virtual LuaRef getTable() const { return LuaRef(); }    // empty by default
    virtual LuaRef getFunction() const { return LuaRef(); } // empty by default
};

// The values of one command, in the order added. The first kInlineValues pointers live in the
// list itself; a longer list moves them to a heap block of its own.
class BehaviorValueList {
public:
    static constexpr std::size_t kInlineValues = 12;

    BehaviorValueList() = default;
    ~BehaviorValueList();
    BehaviorValueList(const BehaviorValueList&) = delete;
    BehaviorValueList& operator=(const BehaviorValueList&) = delete;

    BehaviorParamValue* const* begin() const { return items; }
    BehaviorParamValue* const* end() const { return items + count; }
    std::size_t size() const { return count; }
    bool empty() const { return count == 0; }
    BehaviorParamValue* operator[](std::size_t i) const { return items[i]; }
    void push_back(BehaviorParamValue* value);
    void clear() { count = 0; } // the owner destroys the values

private:
    BehaviorParamValue* inlineItems[kInlineValues] = {};
    BehaviorParamValue** items = inlineItems;
    std::size_t count = 0;
    std::size_t capacity = kInlineValues;
};

class BehaviorCommand {
public:
    // Bytes inside the command for its values and their texts; what does not fit comes from the
    // heap.
    static constexpr std::size_t kValueBytes = 512;

    BehaviorCommand(s32 id, SharedFlag** flagHolder, s32 interval);
    ~BehaviorCommand(); // deletes the values and the child commands
    BehaviorCommand(const BehaviorCommand&) = delete;
    BehaviorCommand& operator=(const BehaviorCommand&) = delete;

    // Each appends one value and rewinds the cursor to the first value.
    void addBool(bool value);
    void addInt(s32 value);
    void addFloat(f32 value);
    void addVector(const f32 value[3]);
    void addVector4(const f32 value[4]);
    void addTag6(u32 value);
    // A word value that carries an address of the caller's (such as a cell); its word reads 0.
    void addPointer(void* value);
    void addString(const char* text); // copied
    void addNode(Node* node);
    void addObject(HandleTarget* object); // a game object or a behaviour: the receiver knows which
    void addTable(const LuaRef& table);
    void addFunction(const LuaRef& function);
    // The values a parameter text of level data or a script describes (quoted strings, number
    // lists in parentheses, booleans, numbers and AI query names).
    void addFromText(const char* text);

    void addChild(BehaviorCommand* child); // owned from now on
    void deleteChildren();                 // recursively, each child's children first

    // Readers: false, touching neither the cursor nor the output, when no value is left or the
    // value under the cursor has another tag; otherwise the output is written and the cursor
    // advances.
    bool readBool(bool& out);
    bool readInt(s32& out);
    bool readFloat(f32& out);
    bool readVector(f32 out[3]);
    bool readVector4(f32 out[4]);
    bool readTag6(u32& out);
    bool readPointer(void*& out); // a word value's address; null for a plain word
    bool readString(std::string& out);
    bool readNode(Node*& out);
    bool readObject(HandleTarget*& out);
    bool readTable(LuaRef& out);
    bool readFunction(LuaRef& out);

    int peekTag() const; // kParamEnd past the last value
    bool atEnd() const;
    void rewind();
    void resetCursor(); // this command and, recursively, its children

    // Sets host on this command and, recursively, on its children.
    void setHost(BehaviorSet* set);

    s32 id;
    SharedFlag** flagHolder;           // not owned; the new behaviour shares that cell; null for a new one
    s32 interval;                      // ticks between updates
    BehaviorSet* host = nullptr;       // set by the start operation
    FrameStack* parentStack = nullptr; // set by the start operation
    std::vector<BehaviorCommand*> children; // owned
    BehaviorValueList values;               // owned, in the order added
    size_t cursor = 0;                      // index into values; values.size() is the end

    // Room for a value or a text inside the command; null when it is used up.
    void* takeValueBytes(std::size_t size, std::size_t alignment);
    bool ownsValueBytes(const void* block) const;

private:
    alignas(std::max_align_t) unsigned char valueBytes[kValueBytes];
    std::size_t valueBytesUsed = 0;
};
