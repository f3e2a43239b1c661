// The layout of a ".res" file and the checks and fixups the loader applies to its sections once
// they are in memory. A resource file is outside input: every count, offset and size in it is
// checked against the data area before it is used, and a bad file ends the program through
// fatalError with a message naming the file. These functions hold no resources of their own, so a
// fatal-error hook that jumps back out of them leaves nothing behind.
//
// File layout (all numbers little-endian):
//   header      64 bytes, then the rest of the type table padded to 16 bytes; at most 4096 bytes
//   main        mainSize bytes at mainOffset: the resources and the name directory
//   meta-data   metaSize bytes at metaOffset: {count, entries} and the fixup words of each resource
// In memory the data area holds the main section at 0 and the meta-data at mainSize rounded up to 4.
#pragma once

#include "core/NameTable.h"
#include "core/ResourceType.h"
#include "core/Types.h"

constexpr u32 kResourceMagic = 0x0A736572; // "res\n"
constexpr u32 kResourceHeaderSize = 64;
constexpr u32 kResourceHeaderAreaCapacity = 4096;
// The most types whose table fits the header area: 56 + 8 * 504 + padding = 4096 bytes.
constexpr u32 kMaxResourceTypes = 504;
constexpr u8 kResourceArchitecturePc = 1;
constexpr int kResourceArchitectureCount = 4;

struct ResourceTypeEntry {
    ResourceTag tag;
    u16 version;
    u16 alignment; // bytes
};
static_assert(sizeof(ResourceTypeEntry) == 8);

struct ResourceFileHeader {
    u32 magic;
    u16 unused4;
    u8 architecture; // 0..3, only kResourceArchitecturePc loads
    u8 unused7;
    u32 unused8;
    u32 mainOffset; // file offset of the main section
    u32 mainSize;
    u32 streamOffset; // file offset that streamed reads of a kept-open file count from
    u32 unused24;
    u32 directoryOffset; // from the start of the main section
    u32 metaOffset;      // file offset of the meta-data section
    u32 metaSize;
    u32 unused40[3];
    u32 typeCount;
    ResourceTypeEntry types[1]; // typeCount entries; those past the first follow the header

    const ResourceTypeEntry* typeTable() const { return types; }
};
static_assert(sizeof(ResourceFileHeader) == kResourceHeaderSize);

// Fixup word: bit 31 set for a pointer, clear for a relative reference; bits 2..30 the offset of the
// field from the resource's start; bits 0..1 the target area.
constexpr u32 kFixupPointer = 0x80000000u;
constexpr u32 kFixupOffsetMask = 0x7FFFFFFCu;
constexpr u32 kFixupAreaMask = 3u;
enum ResourceFixupArea : u32 {
    FIXUP_MAIN = 0,
    FIXUP_AUXILIARY = 1,
    FIXUP_MAIN_ALSO = 2,
    FIXUP_EXTERNAL = 3,
};

// Bit 0 of a meta-data entry's offset marks a resource of the auxiliary area.
constexpr u32 kResourceAuxiliaryBit = 1u;

struct ResourceMetaEntry {
    ResourceTag tag;
    u32 offset; // from the start of the main section; bit 0: auxiliary area
    u32 size;
    s32 fixupCount;
    RelPtr<const u32> fixups;

    u32 start() const { return offset & ~kResourceAuxiliaryBit; }
    bool auxiliary() const { return (offset & kResourceAuxiliaryBit) != 0; }
};
static_assert(sizeof(ResourceMetaEntry) == 20);

struct ResourceMetaHeader {
    s32 count;
    RelPtr<const ResourceMetaEntry> entries;
};
static_assert(sizeof(ResourceMetaHeader) == 8);

// Where each section goes in the data area and how much of the file each read asks for.
struct ResourceAreaLayout {
    u32 dataSize;     // main rounded up to 4 plus meta-data rounded up to 32
    u32 metaBase;     // mainSize rounded up to 4
    u32 mainReadSize; // mainSize rounded up to 32, never past the end of the area
    u32 metaReadSize; // metaSize rounded up to 32, never past the end of the area
};

// Bytes of the type table that follow the 64-byte header: (8 * n + 7) rounded down to 16.
u32 resourceTypeTableTail(u32 typeCount);

// "load of "%s" failed: %s\n", with the reason formatted from the rest.
[[noreturn]] void failResourceLoad(const char* name, const char* reasonFormat, ...)
    __attribute__((format(printf, 2, 3)));

// Magic, architecture and type count of the first 64 bytes.
void checkResourceHeader(const ResourceFileHeader& header, const char* name);
// The data area for the header's sections; fatal when it cannot be addressed in 32 bits.
ResourceAreaLayout resourceAreaLayout(const ResourceFileHeader& header, const char* name);
// The header's sections against the file's size, before anything is allocated for them.
void checkResourceSections(const ResourceFileHeader& header, u64 fileSize, const char* name);

// The file's type table against the registry: an unknown tag is registered with the file's values;
// with versionCheck a known one must agree in version, then alignment.
void checkResourceTypes(ResourceTypeRegistry& registry, const ResourceFileHeader& header, const char* name,
                        bool versionCheck);
// The largest alignment the file's type table asks for (at least 4).
u32 resourceAreaAlignment(const ResourceFileHeader& header);

// The name directory and the meta-data entries of a loaded area, without changing a byte; no two
// resources may share a byte.
void checkResourceArea(const u8* area, const ResourceFileHeader& header, const char* name);
// Patches the pointer fields the meta-data lists; checks each fixup before it touches the area,
// then the directory as the fixups left it, and that no resource lies over it or its names.
void applyResourceFixups(u8* area, const ResourceFileHeader& header, const char* name);

// The meta-data entries of a checked area; none when the section is empty.
struct ResourceMetaEntries {
    const ResourceMetaEntry* first;
    s32 count;
};
ResourceMetaEntries resourceMetaEntries(const u8* area, const ResourceFileHeader& header);
const NameTable* resourceDirectory(const u8* area, const ResourceFileHeader& header);

// The loader's steps over a whole file held in memory, for tools, tests and the fuzz target: the
// same checks, the same rounded section reads (cut where the file ends), the type table, the area
// checks and the fixups. The area comes from os::lowAlloc and is set in the image as soon as it
// exists, so a caller whose fatal-error hook jumps out can still release it.
struct ResourceImage {
    alignas(8) u8 headerArea[kResourceHeaderAreaCapacity];
    ResourceAreaLayout layout{};
    u8* area = nullptr;

    const ResourceFileHeader& header() const
    {
        return *reinterpret_cast<const ResourceFileHeader*>(headerArea);
    }
    void release(); // frees the area
};
void loadResourceImage(ResourceImage& image, const u8* file, u64 fileSize, const char* name,
                       ResourceTypeRegistry& registry, bool versionCheck);
