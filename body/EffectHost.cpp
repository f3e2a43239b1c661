#include "body/EffectHost.h"

#include "body/BodyInstance.h"

void EffectHost::getWorldMatrix(Matrix44&) const {}
void EffectHost::exchangeParameters(std::vector<f32>*) {}
void EffectHost::storeInputs(const std::vector<f32>&) {}
u32 EffectHost::findPoint(const char*) const
{
    return 0;
}
void EffectHost::getPoint(u32, TransformRecord& out) const
{
    clearPointRecord(out);
}
void EffectHost::addAttachment(zym::Renderable*) {}
void EffectHost::removeAttachment(zym::Renderable*) {}
const void* EffectHost::getAnimTable() const
{
    return nullptr;
}

void clearPointRecord(TransformRecord& out)
{
    out.valid[0] = 0;
    out.valid[1] = 0;
}
