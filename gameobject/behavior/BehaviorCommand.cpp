#include "gameobject/behavior/BehaviorCommand.h"

#include "core/Memory.h"

#include <cstring>
#include <new>

namespace {

// Values come from the process heap through the checked wrapper: an exhausted heap is fatal.
template <typename Base> struct HeapValue : Base {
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

struct StringValue final : HeapValue<BehaviorParamValue> {
    explicit StringValue(const char* text) : value(text ? text : "") {}
    int getTag() const override { return kParamString; }
    const char* getString() const override { return value.c_str(); }
    std::string value;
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

BehaviorCommand::~BehaviorCommand()
{
    for (BehaviorParamValue* value : values)
        delete value;
    deleteChildren();
}

namespace {

void append(BehaviorCommand& command, BehaviorParamValue* value)
{
    command.values.push_back(value);
    command.cursor = 0;
}

} // namespace

void BehaviorCommand::addBool(bool value)
{
    append(*this, new BoolValue(value));
}

void BehaviorCommand::addInt(s32 value)
{
    append(*this, new IntValue(value));
}

void BehaviorCommand::addFloat(f32 value)
{
    append(*this, new FloatValue(value));
}

void BehaviorCommand::addVector(const f32 value[3])
{
    append(*this, new VectorValue(value));
}

void BehaviorCommand::addVector4(const f32 value[4])
{
    append(*this, new Vector4Value(value));
}

void BehaviorCommand::addPointer(void* value)
{
    append(*this, new PointerValue(value));
}

void BehaviorCommand::addTag6(u32 value)
{
    append(*this, new WordValue(value));
}

void BehaviorCommand::addString(const char* text)
{
    append(*this, new StringValue(text));
}

void BehaviorCommand::addNode(Node* node)
{
    append(*this, new NodeValue(node));
}

void BehaviorCommand::addObject(HandleTarget* object)
{
    append(*this, new ObjectValue(object));
}

void BehaviorCommand::addTable(const LuaRef& table)
{
    append(*this, new TableValue(table));
}

void BehaviorCommand::addFunction(const LuaRef& function)
{
    append(*this, new FunctionValue(function));
}

void BehaviorCommand::addChild(BehaviorCommand* child)
{
    if (child)
        children.push_back(child);
}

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
