// Resource types: the layout version and alignment the code was written against, one record per
// four-character code. The loader refuses a file whose type table disagrees.
#pragma once

#include "core/Types.h"

#include <memory>
#include <vector>

// Four characters in memory order, first in the lowest byte, so "%.4s" on its bytes prints it.
using ResourceTag = u32;

constexpr ResourceTag makeResourceTag(const char* code)
{
    return u32(u8(code[0])) | u32(u8(code[1])) << 8 | u32(u8(code[2])) << 16 | u32(u8(code[3])) << 24;
}

struct ResourceType {
    ResourceTag tag;
    u32 version;
    u32 alignment; // bytes
};

class ResourceTypeRegistry {
public:
    // The first registration of a tag wins, unchecked: every reader registers the same set.
    void add(ResourceTag tag, u32 version, u32 alignment);
    const ResourceType* find(ResourceTag tag) const; // null when unknown
    const ResourceType* at(int index) const;         // ascending tag value; null outside
    int count() const;

private:
    // Heap records, so pointers handed out survive the re-sort of a later add.
    std::vector<std::unique_ptr<ResourceType>> records;
};

// The process-wide registry, made on first use with the standard set in it, so static
// initialisers may register in any order and the loader always knows the standard types.
ResourceTypeRegistry& resourceTypes();

// The types every reader of resource files knows, with the versions and alignments they expect.
void registerStandardResourceTypes(ResourceTypeRegistry& registry);

void registerResourceType(ResourceTag tag, u32 version, u32 alignment);
const ResourceType* findResourceType(ResourceTag tag);
// The application's "-dumpversions" switch walks the registry with this, in ascending tag order.
const ResourceType* resourceTypeAt(int index);
const ResourceType& getResourceType(ResourceTag tag); // unknown: fatal
