/*
 * Keeps resource type records sorted by tag and finds them by binary search. One process-wide
 * registry is filled from a constant table on first use, and the free functions forward to it, so
 * code that registers types and code that looks them up share the same records. Records are added
 * but not removed, so a pointer handed out lasts as long as its registry.
 */
#include "core/ResourceType.h"

#include "core/Log.h"

#include <algorithm>

namespace {

// The order here is free, because add() places records by tag value, in which the last character
// weighs most: "raw " ends in 0x20 and "banm" in 0x6d, so at() gives "raw " before "banm".
const ResourceType kStandardTypes[] = {
    {makeResourceTag("banm"), 18, 32},  {makeResourceTag("bmsh"), 40, 32},  {makeResourceTag("body"), 76, 32},
    {makeResourceTag("font"), 1, 32},   {makeResourceTag("gshd"), 16, 32},  {makeResourceTag("hkx "), 3, 32},
    {makeResourceTag("indx"), 4, 8},    {makeResourceTag("levl"), 125, 32}, {makeResourceTag("lua!"), 0, 4},
    {makeResourceTag("mdat"), 3, 4096}, {makeResourceTag("minf"), 1, 8},    {makeResourceTag("musc"), 3, 8},
    {makeResourceTag("ndbg"), 4, 32},   {makeResourceTag("node"), 220, 32}, {makeResourceTag("raw "), 0, 64},
    {makeResourceTag("rdms"), 58, 64},  {makeResourceTag("rdtr"), 18, 64},  {makeResourceTag("rvb2"), 2, 32},
    {makeResourceTag("rvbg"), 2, 32},   {makeResourceTag("rvbp"), 2, 32},   {makeResourceTag("rvbr"), 3, 32},
    {makeResourceTag("rvbw"), 1, 32},   {makeResourceTag("rvbx"), 1, 32},   {makeResourceTag("sdta"), 1, 32},
    {makeResourceTag("surf"), 60, 128}, {makeResourceTag("tabl"), 5, 32},   {makeResourceTag("tern"), 6, 32},
    {makeResourceTag("wave"), 9, 32},   {makeResourceTag("xmb "), 0, 64},   {makeResourceTag("xmh "), 0, 32},
    {makeResourceTag("xms "), 0, 64},
};

} // namespace

// Inserted at its place, which keeps the records sorted by tag as a sort after each append would.
void ResourceTypeRegistry::add(ResourceTag tag, u32 version, u32 alignment)
{
    // The first record whose tag is not below the new one is both the one place a duplicate can be
    // and the insertion point.
    auto pos = std::lower_bound(records.begin(), records.end(), tag,
                                [](const auto& record, ResourceTag t) { return record->tag < t; });
    if (pos != records.end() && (*pos)->tag == tag)
        return;
    records.insert(pos, std::make_unique<ResourceType>(ResourceType{tag, version, alignment}));
}

const ResourceType* ResourceTypeRegistry::find(ResourceTag tag) const
{
    auto pos = std::lower_bound(records.begin(), records.end(), tag,
                                [](const auto& record, ResourceTag t) { return record->tag < t; });
    // For a missing tag the search stops at the next higher one or at the end, so both tests must
    // pass before the record is used.
    return pos != records.end() && (*pos)->tag == tag ? pos->get() : nullptr;
}

const ResourceType* ResourceTypeRegistry::at(int index) const
{
    return index >= 0 && index < count() ? records[index].get() : nullptr;
}

int ResourceTypeRegistry::count() const
{
    return static_cast<int>(records.size());
}

void registerStandardResourceTypes(ResourceTypeRegistry& registry)
{
    for (const ResourceType& type : kStandardTypes)
        registry.add(type.tag, type.version, type.alignment);
}

ResourceTypeRegistry& resourceTypes()
{
    // The set goes into a local registry and not through registerResourceType(), which would
    // re-enter this initialiser before it has finished.
    static ResourceTypeRegistry registry = [] {
        ResourceTypeRegistry standard;
        registerStandardResourceTypes(standard);
        return standard;
    }();
    return registry;
}

void registerResourceType(ResourceTag tag, u32 version, u32 alignment)
{
    resourceTypes().add(tag, version, alignment);
}

const ResourceType* findResourceType(ResourceTag tag)
{
    return resourceTypes().find(tag);
}
const ResourceType* resourceTypeAt(int index)
{
    return resourceTypes().at(index);
}

// The tag has no terminating null, so the message limits its print to four bytes.
const ResourceType& getResourceType(ResourceTag tag)
{
    const ResourceType* type = findResourceType(tag);
    // Little-endian: the tag's bytes are its four characters in order.
    if (!type)
        fatalError("unknown resource typecode: %.4s", reinterpret_cast<const char*>(&tag));
    return *type;
}
