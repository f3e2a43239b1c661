// libFuzzer target: an object-set stream "goml" as outside input, read into a small set of
// fixture objects (tools/fuzz/ObjectSetTargets.h). Every input must be read or refused without a
// read past its end. A stream that reads whole is written back and read again: the second read
// must succeed and rebuild as many objects, and writing that set gives the same bytes again.
#include "core/ByteBuffer.h"
#include "core/ByteReader.h"
#include "tools/fuzz/ObjectSetTargets.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

constexpr u32 kVersion = 1;

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "object set: %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size)
{
    if (size > 1u << 20)
        return 0;
    // An exact-size copy, so that a read past the input is a sanitizer report.
    std::unique_ptr<u8[]> input(new u8[size ? size : 1]);
    if (size)
        std::memcpy(input.get(), data, size);
    ByteReader reader(input.get(), u32(size));
    FuzzObjectSet first;
    if (!readObjectSet(first, kVersion, reader))
        return 0;
    if (reader.position > reader.end)
        fail("the reader passed its end");

    ByteBuffer written;
    if (!writeObjectSet(first, kVersion, written))
        fail("a set that read whole does not write");
    ByteReader again(written.begin, written.size());
    FuzzObjectSet second;
    if (!readObjectSet(second, kVersion, again) || again.remaining() != 0)
        fail("a written set does not read back");
    if (second.objects.size() != first.objects.size())
        fail("a written set reads back with another number of objects");
    ByteBuffer rewritten;
    writeObjectSet(second, kVersion, rewritten);
    if (rewritten.size() != written.size() ||
        std::memcmp(rewritten.begin, written.begin, written.size()) != 0)
        fail("a set read back writes other bytes");
    return 0;
}
