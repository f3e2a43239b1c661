#include "render/QuadShadow.h"

#include <algorithm>

QuadShadow::QuadShadow()
{
    flags = zym::kRenderListSecond;
}

QuadShadow::~QuadShadow()
{
    clearReceivers();
}

void QuadShadow::addReceiver(zym::Renderable* receiver)
{
    if (caster && (receiver == caster || caster->rejectsReceiver(receiver)))
        return;
    // A receiver that declined the link is not kept: it would never tell this shadow it is gone.
    if (receiver->addShadowLink(this))
        receivers.push_back(receiver);
}

void QuadShadow::clearReceivers()
{
    // The list is taken first: each receiver's removeShadowLink must not find it half emptied.
    std::vector<zym::Renderable*> released;
    released.swap(receivers);
    for (zym::Renderable* receiver : released)
        receiver->removeShadowLink(this);
    released.clear();
    receivers.swap(released);
}

void QuadShadow::forgetReceiver(const zym::Renderable* receiver)
{
    auto found = std::find(receivers.begin(), receivers.end(), receiver);
    if (found != receivers.end())
        receivers.erase(found);
}

bool QuadShadow::hasReceiver(const zym::Renderable* receiver) const
{
    return std::find(receivers.begin(), receivers.end(), receiver) != receivers.end();
}

bool QuadShadow::isVisible(const Vec3& eye, f32& distanceOut)
{
    const Vec3 centre = (box.min + box.max) * 0.5f;
    distanceOut = vec3Length(eye - centre);
    return distanceOut <= maxDistance;
}

void QuadShadow::createTexture()
{
    hasTexture = true;
}

bool QuadShadow::renderTexture()
{
    return hasTexture;
}

s32 QuadShadow::sortKey() const
{
    return 0;
}

int QuadShadow::getCells(zym::Cell* const*& cells) const
{
    cells = nullptr;
    return 0;
}

namespace {

// By blendMode 0..3; other values read as 2, the default.
constexpr s32 kLayerBlendCodes[4] = {10, 0, 4, 5};
constexpr s32 kStageCodes[4] = {1, 24, 9, 2};

int blendRow(s32 blendMode, bool hasTexture)
{
    return hasTexture || blendMode < 0 || blendMode > 3 ? 2 : blendMode;
}

} // namespace

s32 QuadShadow::layerBlendCode() const
{
    return kLayerBlendCodes[blendRow(blendMode, hasTexture)];
}

s32 QuadShadow::stageCode() const
{
    return kStageCodes[blendRow(blendMode, hasTexture)];
}
