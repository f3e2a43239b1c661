#include "ai/AICookie.h"

void AICookieRecord::addPoint(const Vec3&) {}

AICookieRegistry* AICookieRegistry::create()
{
    return new AICookieRegistry;
}

void AICookieRegistry::destroy(AICookieRegistry* registry)
{
    delete registry;
}

namespace AICookie {
bool isCookieName(const char*)
{
    return false;
}
u32 bitForName(const char*)
{
    return 0;
}
u32 maskFromText(const char*)
{
    return 0;
}
AICookieRecord* create(AICookieRegistry&, const char*, u32)
{
    return nullptr;
}
int collect(const AICookieRegistry&, u32, std::vector<AICookieRecord*>& out)
{
    out.clear();
    return 0;
}
int find(const AICookieRegistry& registry, const char* text, std::vector<AICookieRecord*>& out)
{
    return collect(registry, maskFromText(text), out);
}
} // namespace AICookie
