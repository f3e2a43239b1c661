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

struct AICookieRegistry {
    std::map<u32, AICookieRecord*> records; // by creation number
    u32 nextKey = 0;

    static AICookieRegistry* create();
    static void destroy(AICookieRegistry* registry); // frees every record and the registry
};

namespace AICookie {
bool isCookieName(const char* text);
u32 bitForName(const char* name);
u32 maskFromText(const char* text);
AICookieRecord* create(AICookieRegistry& registry, const char* markerName, u32 value);
int collect(const AICookieRegistry& registry, u32 mask, std::vector<AICookieRecord*>& out);
int find(const AICookieRegistry& registry, const char* text, std::vector<AICookieRecord*>& out);
} // namespace AICookie
