// One placed static mesh of a level (a building, a rock, a prop): a drawable that lives in up to
// five cells, picks one of up to four distance levels of detail when the gather prepares it,
// shares one lit render item with every placement that would draw identically, and draws its
// model with its placement transform. The frame renderer creates them at level load and destroys
// them at unload; they never move.
#pragma once

#include "core/Matrix.h"
#include "render/Device.h"
#include "scene/Renderable.h"
#include "scene/draw/LevelRecord.h"

#include <map>

struct CachedRenderItem;
struct LightingRecord;
class Renderer;
class RenderItem;
struct SurfaceShader;

// Pass bits the preparation sets besides 0x02 (prepare at each gather).
constexpr u16 kPassOpaque = 0x01;
constexpr u16 kPassPrepare = 0x02;
constexpr u16 kPassTransparent = 0x04;
constexpr u16 kPassOpaquePlain = 0x08;
constexpr u16 kPassOpaqueGlow = 0x10;
constexpr u16 kPassTransparentGlow = 0x20;
constexpr u16 kPassShadowCaster = 0x40;
constexpr u16 kPassPortal = 0x80;
constexpr u16 kPassTransparentPlain = 0x100;
constexpr u16 kPassDrawFlag = 0x1000; // handed to the render item's draw
constexpr u16 kPassKeptByPreparation = 0x36C2;

// Enters the renderable into the first five cells of a checked record's cell list that exist and
// stores them in cells; returns how many.
int enterRecordCells(zym::Renderable& renderable, const u16* ids, s32 count, const Renderer& renderer,
                     zym::Cell** cells);
int enterRecordCells(zym::Renderable& renderable, const u16* ids, s32 count, const zym::World* cellTable,
                     zym::Cell** cells);

struct LevelMeshLod {
    const LevelModelRecord* record; // inside the level resource
    SurfaceShader* model;           // the record's shader; null for none
    f32 maxDistance;
};

class LevelMeshInstance : public zym::Renderable {
public:
    LevelMeshInstance(); // pass flags 0x601, no cells, no LODs, fades 0
    ~LevelMeshInstance() override;

    // From a checked level mesh record; with registerCells the instance enters its cells.
    void init(const LevelMeshRecord& record, Renderer& renderer, bool registerCells);
    // What a placed mesh and a moving part take alike from their records: the placement from the
    // flags' matrix elements, the bounds and the record flags; full fades, no lights, no shared
    // item, prepare at the next gather.
    void initPlacement(u32 flagsOfRecord, const f32* matrixElements, const f32 bounds[6], Renderer* owner);
    // At most five cells; null entries are skipped.
    void setCells(zym::Cell* const* newCells, int count);
    void setFadeA(f32 value);
    void setFadeB(f32 value);
    // Swaps models (or, with useRecordTargets, the records' own shaders) found in the map.
    void remapModels(const std::map<const SurfaceShader*, SurfaceShader*>& map, bool useRecordTargets);
    // The drawing of render, with the given item and no reuse of bound state.
    void renderWithItem(s32 pass, RenderItem& item);

    void updateRenderBounds() override;
    f32 drawDistance() const override;
    int getCells(zym::Cell* const*& out) const override;
    s32 getSortKey() const override;
    void onStateChanged(zym::RenderEntry& entry) override; // the preparation
    void render(s32 pass, const zym::RenderEntry& entry) override;
    const Aabb& getBounds() const override;

    mutable bool drawDistanceValid = false;
    mutable f32 drawDistanceCache = 0.0f;
    bool boundsValid = false;
    CachedRenderItem* sharedItem = nullptr;   // one reference held while set
    const LevelMeshLod* currentLod = nullptr; // null: not drawn this gather
    gfx::DrawRecord drawRecord{};             // world: placement
    u32 recordFlags = 0;
    Matrix44 placement;
    zym::Cell* cells[6] = {};
    int cellCount = 0;
    Aabb localBounds = kEmptyAabb;
    f32 fadeA = 0.0f;
    f32 fadeB = 0.0f;
    bool drawFlagsFour = false;
    LevelMeshLod lods[kMaxMeshLods] = {};
    int lodCount = 0;
    u8* drawnNotify = nullptr;    // a drawn flag set on every normal draw; not owned
    Renderer* renderer = nullptr; // not owned

private:
    void chooseLod(f32 depth);
    void shareItem();
    void releaseItem();
    void drawWith(RenderItem& item, s32 pass, bool mayReuse);
};
