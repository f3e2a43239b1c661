// The attribute block of a definition node: the typed values (booleans, numbers, texts) a level
// gives the objects it places. Little-endian, unaligned: a 16-bit count n, n 16-bit offsets, then
// the attributes, attribute i at 2 + 2n + offset i: a 16-bit name length, the name's bytes, a type
// byte and the value (type 0: one byte, non-zero true; type 1: a 32-bit float; type 2: a 16-bit
// length and that many bytes of text). Other types carry values of their own kind and are skipped.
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
