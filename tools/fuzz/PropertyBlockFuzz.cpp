// libFuzzer target: a property block (a "gameObject" node's, a definition node's attribute block)
// as outside input. A block the check refuses is never read; one it accepts must read whole through
// every reader without a read past its end, and span no more than its bytes.
#include "core/ObjectAttributeBlock.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "property block: %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size)
{
    if (size > 1u << 17)
        return 0;
    // An exact-size copy, so that a read past the input is a sanitizer report.
    std::unique_ptr<u8[]> input(new u8[size ? size : 1]);
    if (size)
        std::memcpy(input.get(), data, size);
    char reason[160];
    if (ObjectAttributeBlock(input.get(), u32(size)).check(reason, int(sizeof reason)))
        return 0;
    if (PropertyBlock::extentOf(input.get()) > size)
        fail("a checked block spans more than its bytes");
    const PropertyBlock block(input.get(), u32(size));
    for (int i = 0; i < block.count(); ++i) {
        char name[64];
        block.copyName(i, name, int(sizeof name));
        bool flag;
        s32 number;
        const char* text;
        u16 length;
        block.getBool(name, flag);
        block.getInt(name, number);
        if (block.getString(name, text, length) &&
            text + length > reinterpret_cast<const char*>(input.get()) + size)
            fail("a text runs past the block");
        block.find(name, block.typeAt(i));
    }
    return 0;
}
