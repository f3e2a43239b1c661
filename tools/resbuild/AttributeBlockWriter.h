// Writes the attribute block of a definition node: a 16-bit count, the 16-bit offsets of the
// attributes (from the end of the offset table), then each attribute: its 16-bit name length and
// name, a type byte and the value (0 boolean: one byte; 1 number: a 32-bit float; 2 text: a 16-bit
// length and the bytes). All little-endian, unaligned. Raw attributes of any type and offsets of
// the writer's choice let tests build blocks the reader must refuse. The property block of a
// "gameObject" node is the same block: its numbers are floats too, which the node's integer reader
// (PropertyBlock::getInt) truncates towards zero.
#pragma once

#include "core/Types.h"

#include <string>
#include <vector>

namespace resbuild {

class AttributeBlockWriter {
public:
    void addBool(const std::string& name, bool value);
    void addFloat(const std::string& name, f32 value);
    void addText(const std::string& name, const std::string& text);
    // An attribute of that type byte whose value is the bytes given.
    void addRaw(const std::string& name, u8 type, const std::vector<u8>& value);

    // The block; offsets, when given, replace the computed ones (one per attribute, or any number
    // for a broken block) and count, when not negative, the written count.
    std::vector<u8> build() const;
    std::vector<u8> build(const std::vector<u16>& offsets, int count = -1) const;

private:
    std::vector<std::vector<u8>> attributes;
};

} // namespace resbuild
