// Lightning: jagged electric bolts from the effect's position to its locators, with random side
// branches that may jump to further locators. Bolts are built by recursive midpoint displacement
// across the camera's view, turned into camera-facing ribbons, and built again at a fixed interval
// while their opacity fades. Building a set can take several ticks (the bolt budget spreads it):
// the last complete set is drawn meanwhile from the other of two buffers. A scene object and a task
// of its scheduler; the locators belong to whoever made them. Main thread only.
#pragma once

#include "core/Bounds.h"
#include "core/Matrix.h"
#include "render/Device.h"
#include "scene/draw/RenderItem.h"
#include "scene/draw/particles/EffectThing.h"

#include <vector>

class Scheduler;
struct SurfaceShader;

// A point the bolts aim at. Its position is the translation row of its matrix.
class LightningLocator {
public:
    LightningLocator();
    virtual ~LightningLocator() = default;

    const Matrix44& getMatrix() const { return matrix; }
    void setMatrix(const Matrix44& m);
    const Matrix44& getInverse(); // refreshed when the matrix changed
    Vec3 position() const { return matrix.row(3); }

    Matrix44 matrix;
    Matrix44 inverseMatrix;
    Vec3 localPosition = {0.0f, 0.0f, 0.0f};
    bool matrixDirty = false;
    bool enabled = true;
    f32 radius = 1.0f;
    bool mainAttractor = true; // main attractors take the main bolts; the others catch branches
    f32 attractChance = 1.0f;  // kept for the locator's node; the lightning does not read it
    bool available = true;     // a secondary locator catches one branch per set
};

struct LightningPoint {
    Vec3 position;
    f32 width; // the ribbon's half width here
};

struct LightningBolt {
    std::vector<LightningPoint> points;
    u8 level; // 0 for main bolts, the parent's level + 1 for branches
    Vec3 target;
};

constexpr int kMaxBoltPoints = 65;
constexpr u32 kUnlimitedBolts = 0xFFFFFFFFu;
// The vertices one set may hold: its strip is indexed with 16-bit indices.
constexpr u32 kMaxLightningVertices = 65536;

class Lightning : public EffectThing {
public:
    explicit Lightning(Scheduler* scheduler = nullptr); // the game's scheduler when null
    ~Lightning() override;

    // Off to on starts a set at once; on queues the task for the next tick.
    void setEnabled(bool on);
    void setMatrix(const Matrix44& m);
    // interval = the integer part of rate x 1/60 seconds (a rate below 1 gives 0: a set every tick).
    void setUpdateRate(f32 rate);
    void tick();
    void setLights(SurfaceShader* shader);
    void reserveLocators(int n) { locators.reserve(std::size_t(n)); }
    void addLocator(LightningLocator* locator) { locators.push_back(locator); }

    // The bolts one tick may add: maxBolts / interval x 60 + 0.5, unlimited at interval 0.
    u32 budgetStep() const;
    // Starts a new set into the other buffer; false without a camera (nothing changes).
    bool startSet();
    // The buffer drawn: the one built last.
    const std::vector<gfx::BatchVertex>& drawnVertices() const { return vertices[1 - buffer]; }
    const std::vector<u16>& drawnIndices() const { return indices[1 - buffer]; }

    void run() override { tick(); }
    void draw(s32 pass) override;

    Matrix44 matrix;
    bool enabled = false; // off until enabled
    f32 widthMin = 1.0f, widthMax = 1.0f;
    f32 startWidth = 0.2f, endWidth = 0.05f;
    f32 minBoltVariance = -1.0f, maxBoltVariance = 1.0f;
    f32 jaginess = 1.0f;
    f32 branchLengthScale = 0.5f;
    f32 branchProb = 0.2f;
    f32 segLength = 1.0f;
    f32 interval = 0.0f; // seconds between sets; the rate attribute's default gives 0 as well
    f32 timer = 0.0f;
    f32 startAlpha = 1.0f, endAlpha = 0.5f;
    RenderItem renderItem;
    Vec3 viewDirection = {0.0f, 0.0f, 0.0f};
    Vec3 origin = {0.0f, 0.0f, 0.0f};
    std::vector<u16> indices[2];
    std::vector<gfx::BatchVertex> vertices[2];
    std::vector<LightningBolt> bolts;
    s32 branchPoint = 0;
    s32 branchBolt = 0;
    u32 budget = 0;
    s32 maxBolts = 1;
    std::vector<LightningLocator*> locators; // not owned
    u8 branchDepth = 1;
    u8 buffer = 0; // the buffer being built
    u16 locatorCursor = 0;
    bool setFull = false; // the set's vertices reached the 16-bit limit: nothing more is added

private:
    // Adds a bolt to the set being built unless its ribbon would pass the vertex limit.
    void appendBolt(LightningBolt&& bolt, f32 w0, f32 w1);
    void subdivide(std::vector<LightningPoint>& points, u8 level, f32 minLength, f32 amplitude, const Vec3& a,
                   const Vec3& b, const Vec3& side);
    void ribbon(std::vector<LightningPoint>& points, f32 w0, f32 w1);
    void branchAt(s32 bolt, s32 point);
    bool mainPass(const Vec3& cameraX);
    void branchPass();
    void updateBounds();
};
