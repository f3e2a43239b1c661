/*
 * Collects each attribute as a finished run of bytes and joins the runs when the block is built.
 * The typed add methods encode their value and pass it to addRaw, which puts the header before it,
 * so attributes lie in the block in the order they were added. Building leaves the stored runs
 * unchanged and can be repeated with other offsets.
 */
#include "tools/resbuild/AttributeBlockWriter.h"

#include <cstring>

namespace resbuild {

namespace {

void putU16(std::vector<u8>& out, u32 value)
{
    out.push_back(u8(value & 0xFF));
    out.push_back(u8((value >> 8) & 0xFF));
}

std::vector<u8> header(const std::string& name, u8 type)
{
    std::vector<u8> bytes;
    putU16(bytes, u32(name.size()));
    bytes.insert(bytes.end(), name.begin(), name.end());
    bytes.push_back(type);
    return bytes;
}

} // namespace

void AttributeBlockWriter::addBool(const std::string& name, bool value)
{
    addRaw(name, 0, {u8(value ? 1 : 0)});
}

// Takes the float's bits and writes them low byte first on any host: 1.0 is 0x3F800000, stored as
// 00 00 80 3F.
void AttributeBlockWriter::addFloat(const std::string& name, f32 value)
{
    u32 word;
    std::memcpy(&word, &value, 4);
    addRaw(name, 1, {u8(word), u8(word >> 8), u8(word >> 16), u8(word >> 24)});
}

void AttributeBlockWriter::addText(const std::string& name, const std::string& text)
{
    std::vector<u8> value;
    putU16(value, u32(text.size()));
    value.insert(value.end(), text.begin(), text.end());
    addRaw(name, 2, value);
}

void AttributeBlockWriter::addRaw(const std::string& name, u8 type, const std::vector<u8>& value)
{
    std::vector<u8> attribute = header(name, type);
    attribute.insert(attribute.end(), value.begin(), value.end());
    attributes.push_back(std::move(attribute));
}

std::vector<u8> AttributeBlockWriter::build() const
{
    std::vector<u16> offsets;
    u32 offset = 0;
    for (const std::vector<u8>& attribute : attributes) {
        // The first attribute is at 0; a boolean named "a" takes 2 + 1 + 1 + 1 = 5 bytes, so the
        // next one starts at 5.
        offsets.push_back(u16(offset));
        offset += u32(attribute.size());
    }
    return build(offsets);
}

std::vector<u8> AttributeBlockWriter::build(const std::vector<u16>& offsets, int count) const
{
    std::vector<u8> block;
    // The default count follows the offsets given, not the attributes added.
    putU16(block, count < 0 ? u32(offsets.size()) : u32(count));
    for (u16 offset : offsets)
        putU16(block, offset);
    for (const std::vector<u8>& attribute : attributes)
        block.insert(block.end(), attribute.begin(), attribute.end());
    return block;
}

} // namespace resbuild
