// The frame renderer: turns the current level's scene into one frame of 3D drawing. Each frame it
// gathers the renderables visible from the camera's cell into draw lists, sorts them and draws
// them in five passes (opaque, portals, transparent, opaque glow, transparent glow), with the sky
// drawn from its own cell and an optional glow capture and bloom. It owns the level's static
// render data: the cell table, the placed level meshes and the terrain blocks, made at level load
// and released at unload. drawCellView draws any cell from any eye through a cache of four gathered views.
// One per application; main thread only.
#pragma once

#include "core/Vector.h"
#include "scene/World.h"
#include "scene/draw/LevelMeshInstance.h"
#include "scene/draw/LevelRecord.h"
#include "scene/draw/TerrainBlock.h"

class RenderItem;

using DrawListEntry = zym::RenderEntry; // renderable, sort key (equal: same render state), depth
// Opaque, transparent, opaque glow, transparent glow; lists keep their capacity between frames.
using DrawLists = zym::RenderLists;

constexpr int kDrawListOpaque = 0, kDrawListTransparent = 1, kDrawListOpaqueGlow = 2,
              kDrawListTransparentGlow = 3;
constexpr int kViewCacheSize = 4;
constexpr u32 kFirstVisitStamp = 100;

// The fog a cell or environment volume gives: start and end distances and the colour, and the
// record's two end bytes.
struct FogRecord {
    u32 word;
    f32 start;
    f32 end;
    f32 colour[4];
    u8 endBytes[2] = {0, 0};
};

struct CellViewCacheEntry {
    DrawLists lists;
};

class Renderer {
public:
    Renderer(); // empty lists with reserved capacities, no level, black background, no fog
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Level load from a checked level record; capacity goes to the cell table (0: its default).
    void init(const LevelRecord* level, s32 capacity);
    void releaseLevel(); // safe when nothing is loaded
    // Fog on while end > 0; a start past the end is clamped to it.
    void setFog(const FogRecord& fog);
    // The main gather of the frame from the camera's cell (null: nothing is gathered).
    void gather(zym::Cell* startCell);
    void renderScene();
    // One cell and what its portals show, from the eye with the current camera orientation.
    void drawCellView(zym::Cell* cell, const Vec3& eye, bool glowOnly);
    // Draws the entries whose renderable has a bit of the pass mask.
    void runPass(const std::vector<DrawListEntry>& list, s32 passMask);
    void sortTransparent(DrawListEntry* first, DrawListEntry* last);

    u32 visitStamp = kFirstVisitStamp;
    s32 levelMeshCount = 0;
    s32 terrainCount = 0;
    bool hasBackgroundColour = false;
    LevelMeshInstance* levelMeshes = nullptr; // owned, 32-byte aligned block
    TerrainBlock* terrainBlocks = nullptr;    // owned, one per terrain record
    Vec3 eyePosition = {0.0f, 0.0f, 0.0f};
    f32 backgroundColour[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    f32 distanceScale = 1.0f; // the camera's, stored by the application each frame
    f32 fogStart = 0.0f;
    f32 fogEnd = 0.0f;
    f32 fogColour[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    zym::World* cellTable = nullptr; // owned, made at level load
    Vec3 skyOrigin = {0.0f, 0.0f, 0.0f};
    u16 skyCellId = zym::kNoCell;
    DrawLists main;
    bool skyHasGlow = false;
    bool glowEnabled = true;
    CellViewCacheEntry viewCache[kViewCacheSize];
    zym::Cell* viewCacheKeys[kViewCacheSize] = {};
    s32 currentView = 0;
    s32 nextVictim = 0;

private:
    void drawSky(bool glowOnly);
    void sortByKey(std::vector<DrawListEntry>& list);
    void sortTransparentList(std::vector<DrawListEntry>& list);
    void drawLists(DrawLists& lists, bool glowOnly);
};

// Set by runPass before each draw: render code may skip re-binding when it is true.
extern bool sameSortKeyAsPrevious;
// Cleared by each main gather; a level mesh whose material needs the device's post-opaque hook sets it.
extern bool postOpaqueHookNeeded;
// The distance scale published for the visibility gather is zym::g_depthScale; this is its inverse.
extern f32 inverseDistanceScale;

// The one render item that every renderable draws with in the shadow-caster pass (mask 0x40).
RenderItem& casterRenderItem();
