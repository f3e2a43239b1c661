// AI cookie crumbs: level markers named "AICookie/" followed by ";"-separated crumb names ("boss",
// "spawn", "escape", "path00" .. "path15"), each one bit of a crumb mask. The level start makes one
// empty registry per level; records are added for markers and looked up by exact mask.
#pragma once

#include "core/Types.h"
#include "core/Vector.h"

#include <map>
#include <vector>

struct AICookieBox {
    Vec3 minimum;
    Vec3 maximum;
};

// Made only by AICookie::create, from the process heap; the registry that holds it frees it.
struct AICookieRecord {
    AICookieBox bounds;
    u32 firstWords[4];
    AICookieBox secondBounds;
    u32 secondWords[4];
    u32 twoWords[2];
    u32 mask;
    u32 value;

    void addPoint(const Vec3& point); // grows the bounds to hold the point
};

// Owns its records; destroying it (or AICookieRegistry::destroy) frees them.
struct AICookieRegistry {
    AICookieRegistry() = default;
    AICookieRegistry(const AICookieRegistry&) = delete;
    AICookieRegistry& operator=(const AICookieRegistry&) = delete;
    ~AICookieRegistry();

    std::map<u32, AICookieRecord*> records; // by creation number, so lookups list them in that order
    u32 nextKey = 0;

    static AICookieRegistry* create();
    static void destroy(AICookieRegistry* registry); // frees every record and the registry; null ignored
};

namespace AICookie {
constexpr int kNameBuffer = 260; // a text is read up to 259 characters
constexpr int kPrefixLength = 9; // "AICookie/"

bool isCookieName(const char* text); // null: false
u32 bitForName(const char* name);    // 0 for no crumb name
u32 maskFromText(const char* text);  // 0 for null or empty text
// The mask comes from the marker's name after its "AICookie/" prefix (0 when it is shorter).
AICookieRecord* create(AICookieRegistry& registry, const char* markerName, u32 value);
int collect(const AICookieRegistry& registry, u32 mask, std::vector<AICookieRecord*>& out);
int find(const AICookieRegistry& registry, const char* text, std::vector<AICookieRecord*>& out);
} // namespace AICookie
