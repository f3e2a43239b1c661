// What running effects, sounds and attached drawables ask of the thing that hosts them: its world
// matrix and cells, named points on its bodies, drawables hung on it and its animation table.
// Effects keep weak references to their host (the handle list of the HandleTarget base); the
// host's destruction makes every one of them null.
#pragma once

#include "core/IntrusiveList.h"
#include "core/Matrix.h"

#include <vector>

namespace zym {
class Renderable;
}
struct TransformRecord;

class EffectHost : public HandleTarget {
public:
    EffectHost() = default;
    virtual ~EffectHost() = default;
    EffectHost(const EffectHost&) = delete;
    EffectHost& operator=(const EffectHost&) = delete;

    virtual void getWorldMatrix(Matrix44& out) const; // nothing written
    // The ids of the cells the host stands in (kNoCell never appears); empty when in none.
    virtual void getCells(std::vector<u16>& out) const = 0;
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
};

// Clears both valid flags of a point record.
void clearPointRecord(TransformRecord& out);
