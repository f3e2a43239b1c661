/*
 * Builds a command's list of typed values and reads it back in order. An add method goes through
 * append and makeValue, which construct a tagged value inside the command's own 512 bytes or, when
 * those run short, on the process heap. A read method goes through readTagged, which compares the
 * tag at the cursor and moves on only when it matches, so readers must ask for the values in the
 * order they were added. Adding rewinds that same cursor. Destruction, cursor resets and the host
 * setting also reach the child commands.
 */
#include "gameobject/behavior/BehaviorCommand.h"

#include "core/Memory.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

namespace {

// Values live in their command's own bytes when there is room; the others come from the process
// heap through the checked wrapper (an exhausted heap is fatal).
template <typename Base> struct HeapValue : Base {
    // A member operator new hides the placement form in the derived types, so makeValue has to
    // write ::new to build in the command's bytes.
    static void* operator new(std::size_t size) { return memAllocZeroed(u32(size)); }
    static void operator delete(void* block) { memFree(block); }
};

struct BoolValue final : HeapValue<BehaviorParamValue> {
    explicit BoolValue(bool v) : value(v) {}
    int getTag() const override { return kParamBool; }
    bool getBool() const override { return value; }
    bool value;
};

struct IntValue final : HeapValue<BehaviorParamValue> {
    explicit IntValue(s32 v) : value(v) {}
    int getTag() const override { return kParamInt; }
    s32 getInt() const override { return value; }
    s32 value;
};

struct FloatValue final : HeapValue<BehaviorParamValue> {
    explicit FloatValue(f32 v) : value(v) {}
    int getTag() const override { return kParamFloat; }
    f32 getFloat() const override { return value; }
    f32 value;
};

struct VectorValue final : HeapValue<BehaviorParamValue> {
    // The size comes from the member: v is really a pointer here, and sizeof v would copy the
    // wrong number of bytes.
    explicit VectorValue(const f32 v[3]) { std::memcpy(value, v, sizeof value); }
    int getTag() const override { return kParamVector; }
    void getVector(f32 out[3]) const override { std::memcpy(out, value, sizeof value); }
    f32 value[3];
};

struct Vector4Value final : HeapValue<BehaviorParamValue> {
    explicit Vector4Value(const f32 v[4]) { std::memcpy(value, v, sizeof value); }
    int getTag() const override { return kParamVector4; }
    void getVector4(f32 out[4]) const override { std::memcpy(out, value, sizeof value); }
    f32 value[4];
};

struct PointerValue final : HeapValue<BehaviorParamValue> {
    explicit PointerValue(void* v) : value(v) {}
    int getTag() const override { return kParamWord; }
    void* getPointer() const override { return value; }
    void* value;
};

struct WordValue final : HeapValue<BehaviorParamValue> {
    explicit WordValue(u32 v) : value(v) {}
    int getTag() const override { return kParamWord; }
    u32 getWord() const override { return value; }
    u32 value;
};

// The copied text sits in the command's bytes too when there is room.
struct StringValue final : HeapValue<BehaviorParamValue> {
    // makeValue has already taken the room for the object when the constructor asks for the text's
    // bytes. The two are placed independently: a short object can sit in the command while its
    // long text goes to the heap. Null never reaches strlen or memcpy.
    StringValue(BehaviorCommand& command, const char* text)
    {
        const std::size_t size = std::strlen(text ? text : "") + 1;
        void* room = command.takeValueBytes(size, 1);
        onHeap = !room;
        char* copy = static_cast<char*>(room ? room : memAllocZeroed(u32(size)));
        std::memcpy(copy, text ? text : "", size);
        value = copy;
    }
    ~StringValue() override
    {
        if (onHeap)
            memFree(const_cast<char*>(value));
    }
    StringValue(const StringValue&) = delete;
    StringValue& operator=(const StringValue&) = delete;
    int getTag() const override { return kParamString; }
    const char* getString() const override { return value; }
    const char* value = nullptr;
    bool onHeap = false;
};

struct NodeValue final : HeapValue<BehaviorParamValue> {
    explicit NodeValue(Node* v) : value(v) {}
    int getTag() const override { return kParamNode; }
    Node* getNode() const override { return value; }
    Node* value; // not owned
};

struct ObjectValue final : HeapValue<BehaviorParamValue> {
    explicit ObjectValue(HandleTarget* v) : value(v) {}
    int getTag() const override { return kParamObject; }
    HandleTarget* getObject() const override { return value; }
    HandleTarget* value; // not owned
};

struct TableValue final : HeapValue<BehaviorParamValue> {
    explicit TableValue(const LuaRef& v) : value(v) {}
    int getTag() const override { return kParamTable; }
    LuaRef getTable() const override { return value; }
    LuaRef value;
};

struct FunctionValue final : HeapValue<BehaviorParamValue> {
    explicit FunctionValue(const LuaRef& v) : value(v) {}
    int getTag() const override { return kParamFunction; }
    LuaRef getFunction() const override { return value; }
    LuaRef value;
};

} // namespace

void BehaviorParamValue::getVector(f32 out[3]) const
{
    out[0] = out[1] = out[2] = 0.0f;
}

void BehaviorParamValue::getVector4(f32 out[4]) const
{
    out[0] = out[1] = out[2] = 0.0f;
    out[3] = 1.0f;
}

BehaviorCommand::BehaviorCommand(s32 id, SharedFlag** flagHolder, s32 interval)
    : id(id), flagHolder(flagHolder), interval(interval)
{}

BehaviorValueList::~BehaviorValueList()
{
    if (items != inlineItems)
        memFree(items);
}

// When full, the capacity doubles: the 13th value moves the 12 inline pointers to a block for 24.
// Only the pointers move; the values stay where they were built.
void BehaviorValueList::push_back(BehaviorParamValue* value)
{
    if (count == capacity) {
        const std::size_t grown = capacity * 2;
        auto* block =
            static_cast<BehaviorParamValue**>(memAllocZeroed(u32(grown * sizeof(BehaviorParamValue*))));
        std::memcpy(block, items, count * sizeof(BehaviorParamValue*));
        // inlineItems is part of the list and must not be freed. The copy above has to come before
        // the old block goes.
        if (items != inlineItems)
            memFree(items);
        items = block;
        capacity = grown;
    }
    items[count++] = value;
}

BehaviorCommand::~BehaviorCommand()
{
    for (BehaviorParamValue* value : values) {
        // A value inside the command gets only its destructor call: delete would hand memFree an
        // address in the middle of the command. For the others, the virtual destructor leads
        // delete to HeapValue's operator delete.
        if (ownsValueBytes(value))
            value->~BehaviorParamValue();
        else
            delete value;
    }
    deleteChildren();
}

// Rounds the used count up to the alignment, which must be a power of two, then takes size bytes.
// With 5 bytes used, alignment 8 and size 16, start is (5 + 7) & ~7 = 8 and the new count 24.
// Rounding the offset is enough because valueBytes itself is aligned for max_align_t.
void* BehaviorCommand::takeValueBytes(std::size_t size, std::size_t alignment)
{
    const std::size_t start = (valueBytesUsed + alignment - 1) & ~(alignment - 1);
    // Comparing with the bytes left avoids an overflow of start + size. A refusal leaves the count
    // alone, so a smaller value can still fit: at 500 used, 16 bytes aligned to 8 fail (start 504,
    // 8 left), yet 12 bytes aligned to 4 then fill it to 512.
    if (start > kValueBytes || size > kValueBytes - start)
        return nullptr;
    valueBytesUsed = start + size;
    return valueBytes + start;
}

bool BehaviorCommand::ownsValueBytes(const void* block) const
{
    // Compared as integers because < between pointers into unrelated objects has no dependable
    // result in C++.
    const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(block);
    const std::uintptr_t first = reinterpret_cast<std::uintptr_t>(valueBytes);
    return at >= first && at < first + kValueBytes;
}

namespace {

// A value of type T in the command's own bytes, or on the heap when they are used up.
template <typename T, typename... Args>
BehaviorParamValue* makeValue(BehaviorCommand& command, Args&&... args)
{
    if (void* room = command.takeValueBytes(sizeof(T), alignof(T)))
        return ::new (room) T(std::forward<Args>(args)...);
    return new T(std::forward<Args>(args)...);
}

template <typename T, typename... Args> void append(BehaviorCommand& command, Args&&... args)
{
    command.values.push_back(makeValue<T>(command, std::forward<Args>(args)...));
    command.cursor = 0;
}

} // namespace

void BehaviorCommand::addBool(bool value)
{
    append<BoolValue>(*this, value);
}

void BehaviorCommand::addInt(s32 value)
{
    append<IntValue>(*this, value);
}

void BehaviorCommand::addFloat(f32 value)
{
    append<FloatValue>(*this, value);
}

void BehaviorCommand::addVector(const f32 value[3])
{
    append<VectorValue>(*this, value);
}

void BehaviorCommand::addVector4(const f32 value[4])
{
    append<Vector4Value>(*this, value);
}

void BehaviorCommand::addPointer(void* value)
{
    append<PointerValue>(*this, value);
}

void BehaviorCommand::addTag6(u32 value)
{
    append<WordValue>(*this, value);
}

void BehaviorCommand::addString(const char* text)
{
    // The command goes in twice: makeValue places the object with the first, and the StringValue
    // constructor takes room for the text from the second.
    append<StringValue>(*this, *this, text);
}

void BehaviorCommand::addNode(Node* node)
{
    append<NodeValue>(*this, node);
}

void BehaviorCommand::addObject(HandleTarget* object)
{
    append<ObjectValue>(*this, object);
}

void BehaviorCommand::addTable(const LuaRef& table)
{
    append<TableValue>(*this, table);
}

void BehaviorCommand::addFunction(const LuaRef& function)
{
    append<FunctionValue>(*this, function);
}

// Null is ignored. The child must come from new and belong to one parent only, since
// deleteChildren deletes it. A host set earlier is not passed on here, so setHost has to run after
// the child is added.
void BehaviorCommand::addChild(BehaviorCommand* child)
{
    if (child)
        children.push_back(child);
}

// The child's list is already empty when its destructor calls this method again, so nothing is
// deleted twice.
void BehaviorCommand::deleteChildren()
{
    for (BehaviorCommand* child : children) {
        child->deleteChildren();
        delete child;
    }
    children.clear();
}

namespace {

// Hands the value under the cursor to write and advances when it has the tag; otherwise false,
// with the cursor left where it is.
template <typename Write> bool readTagged(BehaviorCommand& command, int tag, Write write)
{
    // The list's operator[] does not check its index, so the end test has to come first.
    if (command.cursor >= command.values.size())
        return false;
    const BehaviorParamValue& value = *command.values[command.cursor];
    if (value.getTag() != tag)
        return false;
    write(value);
    ++command.cursor;
    return true;
}

} // namespace

bool BehaviorCommand::readBool(bool& out)
{
    return readTagged(*this, kParamBool, [&](const BehaviorParamValue& value) { out = value.getBool(); });
}

bool BehaviorCommand::readInt(s32& out)
{
    return readTagged(*this, kParamInt, [&](const BehaviorParamValue& value) { out = value.getInt(); });
}

bool BehaviorCommand::readFloat(f32& out)
{
    return readTagged(*this, kParamFloat, [&](const BehaviorParamValue& value) { out = value.getFloat(); });
}

bool BehaviorCommand::readVector(f32 out[3])
{
    return readTagged(*this, kParamVector, [&](const BehaviorParamValue& value) { value.getVector(out); });
}

bool BehaviorCommand::readVector4(f32 out[4])
{
    return readTagged(*this, kParamVector4, [&](const BehaviorParamValue& value) { value.getVector4(out); });
}

bool BehaviorCommand::readPointer(void*& out)
{
    return readTagged(*this, kParamWord, [&](const BehaviorParamValue& value) { out = value.getPointer(); });
}

bool BehaviorCommand::readTag6(u32& out)
{
    return readTagged(*this, kParamWord, [&](const BehaviorParamValue& value) { out = value.getWord(); });
}

// The text is copied into out and so outlives the command. The tag test ensures a StringValue,
// whose pointer is not null; std::string could not take the base's null.
bool BehaviorCommand::readString(std::string& out)
{
    return readTagged(*this, kParamString, [&](const BehaviorParamValue& value) { out = value.getString(); });
}

bool BehaviorCommand::readNode(Node*& out)
{
    return readTagged(*this, kParamNode, [&](const BehaviorParamValue& value) { out = value.getNode(); });
}

bool BehaviorCommand::readObject(HandleTarget*& out)
{
    return readTagged(*this, kParamObject, [&](const BehaviorParamValue& value) { out = value.getObject(); });
}

bool BehaviorCommand::readTable(LuaRef& out)
{
    return readTagged(*this, kParamTable, [&](const BehaviorParamValue& value) { out = value.getTable(); });
}

bool BehaviorCommand::readFunction(LuaRef& out)
{
    return readTagged(*this, kParamFunction,
                      [&](const BehaviorParamValue& value) { out = value.getFunction(); });
}

int BehaviorCommand::peekTag() const
{
    return cursor < values.size() ? values[cursor]->getTag() : int(kParamEnd);
}

bool BehaviorCommand::atEnd() const
{
    return cursor >= values.size();
}

void BehaviorCommand::rewind()
{
    cursor = 0;
}

// Each command keeps its own cursor, so rewind alone would leave the children where their last
// read stopped.
void BehaviorCommand::resetCursor()
{
    rewind();
    for (BehaviorCommand* child : children)
        child->resetCursor();
}

void BehaviorCommand::setHost(BehaviorSet* set)
{
    host = set;
    for (BehaviorCommand* child : children)
        child->setHost(set);
}
