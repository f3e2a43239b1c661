// What running effects, sounds and attached drawables ask of the thing that hosts them: its world
// matrix and cells, named points on its bodies, drawables hung on it and its animation table.
// Effects keep weak references to their host (the handle list of the graph-owner base); the
// host's destruction makes every one of them null. A host is the owner of the graph instances it
// plays: it answers the owner operations from its own.
#pragma once

#include "core/Matrix.h"
#include "scene/GraphOwner.h"

#include <vector>

namespace zym {
class Renderable;
}
struct TransformRecord;

class EffectHost : public GraphOwner {
public:
    EffectHost() = default;
    ~EffectHost() override = default;

    void getWorldMatrix(Matrix44& out) const override; // nothing written
    // The ids of the cells the host stands in (kNoCell never appears); empty when in none.
    virtual void getCellIds(std::vector<u16>& out) const = 0;
    // An effect's parameter values (null: none) exchanged with the host.
    virtual void exchangeParameters(std::vector<f32>* values);
    // Values an effect hands in.
    virtual void storeInputs(const std::vector<f32>& values);
    virtual u32 findPoint(const char* name) const; // 0: none
    // Fills the record of a point found by findPoint; one the host cannot resolve leaves both of
    // the record's valid flags clear.
    virtual void getPoint(u32 reference, TransformRecord& out) const;
    virtual void addAttachment(zym::Renderable* drawable);
    virtual void removeAttachment(zym::Renderable* drawable);
    // The per-animation pointer table of the host's main body; null when it has none.
    virtual const void* getAnimTable() const;

    // The owner operations, through the host's own: the cells from getCellIds (the instance's
    // cells stay when the host is in none), the inputs through exchangeParameters, the outputs
    // through storeInputs, bones as points.
    void getCells(CellIdList& cells) const override;
    void getEffectInputs(std::vector<f32>& values) override;
    void setEffectOutputs(const std::vector<f32>& values) override;
    u32 findBone(const char* name) const override;
    void getBoneSnapshot(u32 bone, TransformSnapshot& out) const override;
};

// Clears both valid flags of a point record.
void clearPointRecord(TransformRecord& out);
