/*
 * Turns the crumb names in a marker's name into a bit mask and stores a record under it. Creating
 * and finding use the same parser, so case and order do not matter: "spawn;BOSS" and "boss;spawn"
 * both give 3. A lookup compares whole masks, so a record with mask 3 is not found by "boss"
 * alone, which gives 1.
 */
#include "ai/AICookie.h"

#include "core/Memory.h"

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <cstring>
#include <new>

namespace {

// In bit order: the crumb at index i is bit 1 << i.
const char* const kCrumbNames[] = {
    "boss",   "spawn",  "escape", "path00", "path01", "path02", "path03", "path04", "path05", "path06",
    "path07", "path08", "path09", "path10", "path11", "path12", "path13", "path14", "path15",
};

bool sameIgnoringCase(const char* a, const char* b, std::size_t length)
{
    for (std::size_t i = 0; i < length; ++i) {
        const int x = std::tolower(static_cast<unsigned char>(a[i]));
        const int y = std::tolower(static_cast<unsigned char>(b[i]));
        if (x != y)
            return false;
        if (x == 0)
            return true;
    }
    return true;
}

// An inverted box: the first addPoint beats both corners and so sets minimum and maximum to that
// same point.
void makeEmpty(AICookieBox& box)
{
    box.minimum = {FLT_MAX, FLT_MAX, FLT_MAX};
    box.maximum = {-FLT_MAX, -FLT_MAX, -FLT_MAX};
}

} // namespace

void AICookieRecord::addPoint(const Vec3& point)
{
    bounds.minimum = {std::min(bounds.minimum.x, point.x), std::min(bounds.minimum.y, point.y),
                      std::min(bounds.minimum.z, point.z)};
    bounds.maximum = {std::max(bounds.maximum.x, point.x), std::max(bounds.maximum.y, point.y),
                      std::max(bounds.maximum.z, point.z)};
}

AICookieRegistry::~AICookieRegistry()
{
    for (auto& [key, record] : records) {
        // The record was built by placement new in allocator memory, so it is destroyed and
        // released in two steps; a plain delete would not match.
        record->~AICookieRecord();
        memFree(record);
    }
    records.clear();
}

AICookieRegistry* AICookieRegistry::create()
{
    return new AICookieRegistry;
}

void AICookieRegistry::destroy(AICookieRegistry* registry)
{
    delete registry;
}

namespace AICookie {

bool isCookieName(const char* text)
{
    return text && sameIgnoringCase(text, "AICookie/", kPrefixLength);
}

u32 bitForName(const char* name)
{
    if (!name)
        return 0;
    // The length counts the terminator, so the whole name must match: "path0" and "path001" give
    // 0, while "path00", at index 3, gives 8.
    for (std::size_t i = 0; i < sizeof kCrumbNames / sizeof kCrumbNames[0]; ++i)
        if (sameIgnoringCase(name, kCrumbNames[i], std::strlen(kCrumbNames[i]) + 1))
            return 1u << i;
    return 0;
}

u32 maskFromText(const char* text)
{
    if (!text)
        return 0;
    char buffer[kNameBuffer];
    std::strncpy(buffer, text, kNameBuffer - 1);
    // strncpy adds no terminator when the text fills the buffer.
    buffer[kNameBuffer - 1] = '\0';
    u32 mask = 0;
    char* piece = buffer;
    for (char* at = buffer;; ++at) {
        if (*at != ';' && *at != '\0')
            continue;
        // Must be read before the separator is overwritten, or each piece would look like the
        // last.
        const bool last = *at == '\0';
        *at = '\0';
        mask |= bitForName(piece);
        if (last)
            return mask;
        piece = at + 1;
    }
}

AICookieRecord* create(AICookieRegistry& registry, const char* markerName, u32 value)
{
    auto* record = new (memAllocZeroed(sizeof(AICookieRecord))) AICookieRecord{};
    makeEmpty(record->bounds);
    makeEmpty(record->secondBounds);
    record->firstWords[2] = record->firstWords[3] = 0;
    record->secondWords[2] = record->secondWords[3] = 0;
    // Only the length is tested here, which keeps the skip inside the string; isCookieName
    // compares the prefix itself.
    const bool prefixed = markerName && std::strlen(markerName) >= std::size_t(kPrefixLength);
    record->mask = prefixed ? maskFromText(markerName + kPrefixLength) : 0;
    record->value = value;
    registry.records.emplace(registry.nextKey++, record);
    return record;
}

int collect(const AICookieRegistry& registry, u32 mask, std::vector<AICookieRecord*>& out)
{
    out.clear();
    for (const auto& [key, record] : registry.records)
        if (record->mask == mask)
            out.push_back(record);
    return static_cast<int>(out.size());
}

int find(const AICookieRegistry& registry, const char* text, std::vector<AICookieRecord*>& out)
{
    // Null text or unknown names give mask 0, which lists the records that have no known crumb.
    return collect(registry, maskFromText(text), out);
}

} // namespace AICookie
