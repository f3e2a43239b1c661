// The attribute block of a definition node, also the property block of a level graph's
// "gameObject" node: the typed values (booleans, numbers, texts) a level gives the objects it
// places. Little-endian, unaligned: a 16-bit count n, n 16-bit offsets, then the attributes,
// attribute i at 2 + 2n + offset i: a 16-bit name length, the name's bytes, a type byte and the
// value (type 0: one byte, non-zero true; type 1: a 32-bit float; type 2: a 16-bit length and that
// many bytes of text). Other types carry values of their own kind and are skipped. (Counted from
// byte 2n instead, each record starts with two bytes no reader uses: the same positions.)
//
// Type 1 is a float for every reader: PropertyBlock::getInt answers it truncated towards zero.
#pragma once

#include "core/Types.h"

#include <string_view>

enum AttributeType : u8 {
    kAttributeBool = 0,
    kAttributeFloat = 1,
    kAttributeText = 2,
};

struct ObjectAttribute {
    std::string_view name;
    u8 type = 0;
    bool boolValue = false;
    f32 floatValue = 0.0f;
    std::string_view text; // type 2
};

class ObjectAttributeBlock {
public:
    ObjectAttributeBlock(const u8* data, u32 size) : bytes(data), byteCount(size) {}

    // Null when every count, offset and length lies inside the block; otherwise why not, written
    // into reason.
    const char* check(char* reason, int capacity) const;

    // Of a checked block.
    int count() const;
    ObjectAttribute at(int index) const;
    // The first attribute with that name and type; false when none.
    bool findFirst(std::string_view name, u8 type, ObjectAttribute& out) const;

private:
    u16 readU16(u32 offset) const;
    u32 attributeStart(int index) const;

    const u8* bytes;
    u32 byteCount;
};

// The readers a spawned object uses on the property block of the node that placed it. Names
// match without regard to case; the first property in block order of the name and type wins.
class PropertyBlock {
public:
    static constexpr u8 kNoType = 0xFF; // typeAt past the last property

    // A block that passed ObjectAttributeBlock::check; null data is an empty block.
    PropertyBlock(const u8* data, u32 size) : block(data, size), empty(data == nullptr) {}

    // The value's first byte; null when no property has that name and type.
    const u8* find(const char* name, u8 type) const;
    bool getBool(const char* name, bool& out) const;
    // The float truncated towards zero, saturated at the ends of the range (NaN gives 0).
    bool getInt(const char* name, s32& out) const;
    // The characters are not terminated.
    bool getString(const char* name, const char*& out, u16& length) const;

    int count() const { return empty ? 0 : block.count(); }
    u8 typeAt(int index) const;
    // The name of property index, terminated and cut to capacity - 1 characters; "" past the last.
    void copyName(int index, char* out, int capacity) const;

    // The bytes a checked block spans: from its count to the end of its farthest value.
    static u32 extentOf(const u8* checked);

private:
    ObjectAttributeBlock block;
    bool empty;
};
