#include "ui/hud/MultiHud.h"

void initBlastMarker(MinimapMarker& marker, u32 side, const Vec3& position)
{
    marker.kind = 2;
    marker.side = side;
    marker.position = position;
    marker.size = 1.0f;
}

MultiHud& MultiHud::instance()
{
    static MultiHud hud;
    return hud;
}

void MultiHud::load() {}
void MultiHud::unload() {}
void MultiHud::update(f32) {}
void MultiHud::draw() {}
void MultiHud::drawAttackArrows() {}
bool MultiHud::addNotice(u32, u32) { return false; }
bool MultiHud::addMarker(const MinimapMarker&) { return false; }
void MultiHud::incStandingTargets(s32) {}
void MultiHud::decStandingTargets(s32) {}
void MultiHud::setStandingTargets(u32) {}
gfx::TextureRecord* MultiHud::getPortrait(s32) const { return nullptr; }
gfx::TextureRecord* MultiHud::texture(int) const { return nullptr; }
