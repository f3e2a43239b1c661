/*
 * Gives a host default answers that do nothing or return 0 or null, and builds the cell, parameter
 * and bone calls on those hooks, so overriding exchangeParameters, as Critter does, also changes
 * getEffectInputs.
 */
#include "body/EffectHost.h"

#include "body/BodyInstance.h"
#include "scene/nodes/TransformNode.h"

#include <cstring>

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

void EffectHost::getCells(CellIdList& cells) const
{
    std::vector<u16> ids;
    getCellIds(ids);
    // With no ids the caller's list keeps its contents; otherwise it is replaced, not extended.
    if (ids.empty())
        return;
    cells = CellIdList();
    for (u16 id : ids)
        cells.add(id);
}

void EffectHost::getEffectInputs(std::vector<f32>& values)
{
    // Data goes both ways: Critter's override captures the values on its first call, then writes
    // its stored block over them.
    exchangeParameters(&values);
}

void EffectHost::setEffectOutputs(const std::vector<f32>& values)
{
    storeInputs(values);
}

u32 EffectHost::findBone(const char* name) const
{
    return findPoint(name);
}

void EffectHost::getBoneSnapshot(u32 bone, TransformSnapshot& out) const
{
    TransformRecord record;
    // Cleared first so that a getPoint that writes nothing still reports both flags as 0.
    record.valid[0] = 0;
    record.valid[1] = 0;
    getPoint(bone, record);
    // Copied whatever the flags say, so check attributesValid and hasMatrix before using the data.
    out.localMatrix = record.matrix;
    out.rotation = {record.rotation[0], record.rotation[1], record.rotation[2], record.rotation[3]};
    std::memcpy(out.translation, record.translation, sizeof record.translation);
    out.translation[3] = 0.0f;
    std::memcpy(out.scale, record.scale, sizeof record.scale);
    out.attributesValid = record.valid[0];
    out.hasMatrix = record.valid[1];
}
