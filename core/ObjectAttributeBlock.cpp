/*
 * Reads packed attribute records in place and returns views and pointers into the caller's bytes,
 * which must outlive them. ObjectAttributeBlock::check has to accept a block first, because the
 * other readers follow its counts, offsets and lengths without testing them. PropertyBlock sits on
 * top: its find locates a value by name and type, and the typed getters decode what it points to.
 */
#include "core/ObjectAttributeBlock.h"

#include "core/String.h"
#include "core/Truncate.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

// One past the value of the attribute whose type byte is at typeAt; a text's length is read only
// when it lies inside size bytes (otherwise the answer passes size).
u64 valueEndOf(const u8* bytes, u64 typeAt, u64 size)
{
    // A text with its type byte at 10 and length 5 has its length word at 11 and ends at 18. An
    // unknown type ends right after its type byte, as its value's size is not known here.
    const u64 value = typeAt + 1;
    switch (bytes[typeAt]) {
    case kAttributeBool:
        return value + 1;
    case kAttributeFloat:
        return value + 4;
    case kAttributeText:
        return value + 2 > size ? value + 2 : value + 2 + u32(bytes[value] | (bytes[value + 1] << 8));
    default:
        return value;
    }
}

// The stored name is not terminated, so lengths are compared before characters. The casts matter
// because tolower accepts only unsigned char values and EOF.
bool sameNameNoCase(std::string_view a, const char* b)
{
    const size_t length = std::strlen(b);
    if (a.size() != length)
        return false;
    for (size_t k = 0; k < length; ++k)
        if (std::tolower(u8(a[k])) != std::tolower(u8(b[k])))
            return false;
    return true;
}

} // namespace

// Put together from single bytes, since words in the block may be unaligned and are little-endian.
u16 ObjectAttributeBlock::readU16(u32 offset) const
{
    return u16(bytes[offset] | (bytes[offset + 1] << 8));
}

// Offsets count from the end of the offset table: with 3 attributes, an offset of 10 means byte 2
// + 6 + 10 = 18.
u32 ObjectAttributeBlock::attributeStart(int index) const
{
    return 2 + 2 * u32(count()) + readU16(2 + 2 * u32(index));
}

int ObjectAttributeBlock::count() const
{
    return readU16(0);
}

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
    // For each record the length word is tested before it is read, then the name and type byte,
    // then the value. The sums are 64-bit so that none can wrap below byteCount.
    for (u32 i = 0; i < n; ++i) {
        const u64 start = attributeStart(int(i));
        // Name length and type byte.
        if (start + 2 > byteCount || start + 2 + readU16(u32(start)) + 1 > byteCount) {
            formatBounded(reason, capacity, "attribute %u (at %llu) runs past the block's %u bytes", i,
                          static_cast<unsigned long long>(start), byteCount);
            return reason;
        }
        const u64 valueEnd = valueEndOf(bytes, start + 2 + readU16(u32(start)), byteCount);
        if (valueEnd > byteCount) {
            formatBounded(reason, capacity, "the value of attribute %u runs past the block's %u bytes", i,
                          byteCount);
            return reason;
        }
    }
    return nullptr;
}

// The block must have passed check and index must be below count(). For an unknown type just name
// and type are filled in; the value fields keep their defaults.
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
        const u32 word = u32(bytes[value]) | u32(bytes[value + 1]) << 8 | u32(bytes[value + 2]) << 16 |
                         u32(bytes[value + 3]) << 24;
        // Copies the bit pattern into the float without a numeric conversion.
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

// The name must match exactly, case included, unlike PropertyBlock::find. When nothing matches,
// out is left as it was.
bool ObjectAttributeBlock::findFirst(std::string_view name, u8 type, ObjectAttribute& out) const
{
    const int n = count();
    for (int i = 0; i < n; ++i) {
        const ObjectAttribute attribute = at(i);
        if (attribute.type == type && attribute.name == name) {
            out = attribute;
            return true;
        }
    }
    return false;
}

const u8* PropertyBlock::find(const char* name, u8 type) const
{
    const int n = count();
    for (int i = 0; i < n && name; ++i) {
        const ObjectAttribute attribute = block.at(i);
        // The type byte directly follows the name, so the value begins one byte past the name's
        // end. For a text that is its length word, not its first character.
        if (attribute.type == type && sameNameNoCase(attribute.name, name))
            return reinterpret_cast<const u8*>(attribute.name.data() + attribute.name.size()) + 1;
    }
    return nullptr;
}

// A missing property leaves out untouched, so a caller can store its default there beforehand;
// getInt and getString behave the same way.
bool PropertyBlock::getBool(const char* name, bool& out) const
{
    const u8* value = find(name, kAttributeBool);
    if (value)
        out = *value != 0;
    return value != nullptr;
}

bool PropertyBlock::getInt(const char* name, s32& out) const
{
    const u8* value = find(name, kAttributeFloat);
    if (!value)
        return false;
    const u32 word = u32(value[0]) | u32(value[1]) << 8 | u32(value[2]) << 16 | u32(value[3]) << 24;
    f32 number;
    std::memcpy(&number, &word, 4);
    // 3.9 gives 3 and -3.9 gives -3.
    out = truncateToS32(number);
    return true;
}

bool PropertyBlock::getString(const char* name, const char*& out, u16& length) const
{
    const u8* value = find(name, kAttributeText);
    if (!value)
        return false;
    length = u16(value[0] | (value[1] << 8));
    out = reinterpret_cast<const char*>(value + 2);
    return true;
}

u8 PropertyBlock::typeAt(int index) const
{
    // count() is 0 for null data, so the block is not read in that case.
    return index >= 0 && index < count() ? block.at(index).type : kNoType;
}

void PropertyBlock::copyName(int index, char* out, int capacity) const
{
    if (capacity <= 0)
        return;
    // Terminated before the index is tested, so a bad index yields an empty text. With capacity 4,
    // "door" becomes "doo".
    out[0] = '\0';
    if (index < 0 || index >= count())
        return;
    const std::string_view name = block.at(index).name;
    const size_t length = std::min(name.size(), size_t(capacity - 1));
    std::memcpy(out, name.data(), length);
    out[length] = '\0';
}

// No size is passed in, so the bytes must already have passed check. The farthest end is kept
// because records need not lie in offset order; with no attributes the extent is the 2 bytes of
// the count.
u32 PropertyBlock::extentOf(const u8* checked)
{
    if (!checked)
        return 0;
    const u32 n = u32(checked[0] | (checked[1] << 8));
    u64 end = 2 + 2 * u64(n);
    for (u32 i = 0; i < n; ++i) {
        const u64 start = 2 + 2 * u64(n) + u32(checked[2 + 2 * i] | (checked[3 + 2 * i] << 8));
        const u64 typeAt = start + 2 + u32(checked[start] | (checked[start + 1] << 8));
        // The largest possible size turns off the limit on reading a text's length.
        end = std::max(end, valueEndOf(checked, typeAt, ~u64(0)));
    }
    return u32(end);
}
