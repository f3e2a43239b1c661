/*
 * Reads a packed block of named, typed attributes: a 16-bit count, a table of 16-bit offsets, then
 * for each attribute a name length, the name, a type byte and the value. check walks the whole
 * block with bounds tests; the other methods read without them, so call them only after check has
 * returned null. Names and texts are handed out as views into the block and are good only as long
 * as its bytes.
 */
#include "gameobject/ObjectAttributeBlock.h"

#include "core/String.h"

#include <cstring>

// Low byte first: the bytes 0x34, 0x12 read as 0x1234.
u16 ObjectAttributeBlock::readU16(u32 offset) const
{
    return u16(bytes[offset] | (bytes[offset + 1] << 8));
}

// Offsets count from the end of the offset table: with 3 attributes the table ends at byte 8, so
// an offset of 5 means byte 13.
u32 ObjectAttributeBlock::attributeStart(int index) const
{
    return 2 + 2 * u32(count()) + readU16(2 + 2 * u32(index));
}

int ObjectAttributeBlock::count() const
{
    return readU16(0);
}

// Null means the block is sound; otherwise the result is the caller's reason buffer, describing
// the first problem found.
const char* ObjectAttributeBlock::check(char* reason, int capacity) const
{
    if (!bytes || byteCount < 2) {
        formatBounded(reason, capacity, "%u bytes hold no attribute count", byteCount);
        return reason;
    }
    const u32 n = count();
    const u64 tableEnd = 2 + 2 * u64(n);
    if (tableEnd > byteCount) {
        formatBounded(reason, capacity, "%u attributes need %llu bytes of offsets, the block has %u", n,
                      static_cast<unsigned long long>(tableEnd), byteCount);
        return reason;
    }
    for (u32 i = 0; i < n; ++i) {
        // The offset can be read because the table is known to fit. In the test below, the first
        // half makes sure the two length bytes exist before the second half reads them.
        const u64 start = attributeStart(int(i));
        // Name length and type byte.
        if (start + 2 > byteCount || start + 2 + readU16(u32(start)) + 1 > byteCount) {
            formatBounded(reason, capacity, "attribute %u (at %llu) runs past the block's %u bytes", i,
                          static_cast<unsigned long long>(start), byteCount);
            return reason;
        }
        // An attribute at 13 with a 4-byte name has the name at 15 to 18, its type at 19 and its
        // value from 20.
        const u64 typeAt = start + 2 + readU16(u32(start));
        const u8 type = bytes[typeAt];
        u64 valueEnd = typeAt + 1;
        // A text whose length field does not fit gets an end past the block without the field
        // being read, and the test below reports it. An unlisted type counts as having no value
        // bytes and passes.
        if (type == kAttributeBool)
            valueEnd += 1;
        else if (type == kAttributeFloat)
            valueEnd += 4;
        else if (type == kAttributeText)
            valueEnd = valueEnd + 2 > byteCount ? valueEnd + 2 : valueEnd + 2 + readU16(u32(valueEnd));
        if (valueEnd > byteCount) {
            formatBounded(reason, capacity, "the value of attribute %u runs past the block's %u bytes", i,
                          byteCount);
            return reason;
        }
    }
    return nullptr;
}

// The index must lie between 0 and count() - 1; it is not tested here.
ObjectAttribute ObjectAttributeBlock::at(int index) const
{
    ObjectAttribute attribute;
    const u32 start = attributeStart(index);
    const u16 nameLength = readU16(start);
    attribute.name = std::string_view(reinterpret_cast<const char*>(bytes + start + 2), nameLength);
    const u32 typeAt = start + 2 + nameLength;
    attribute.type = bytes[typeAt];
    const u32 value = typeAt + 1;
    switch (attribute.type) {
    case kAttributeBool:
        attribute.boolValue = bytes[value] != 0;
        break;
    case kAttributeFloat: {
        // Built byte by byte, so neither the host's byte order nor the value's alignment matters;
        // memcpy then carries the bit pattern into the float.
        const u32 word = u32(bytes[value]) | u32(bytes[value + 1]) << 8 | u32(bytes[value + 2]) << 16 |
                         u32(bytes[value + 3]) << 24;
        std::memcpy(&attribute.floatValue, &word, 4);
        break;
    }
    case kAttributeText:
        attribute.text = std::string_view(reinterpret_cast<const char*>(bytes + value + 2), readU16(value));
        break;
    default:
        break;
    }
    return attribute;
}

bool ObjectAttributeBlock::findFirst(std::string_view name, u8 type, ObjectAttribute& out) const
{
    const int n = count();
    for (int i = 0; i < n; ++i) {
        const ObjectAttribute attribute = at(i);
        // An attribute with the right name but another type is passed over, and the search goes
        // on. Without a match, out keeps what it held.
        if (attribute.type == type && attribute.name == name) {
            out = attribute;
            return true;
        }
    }
    return false;
}
