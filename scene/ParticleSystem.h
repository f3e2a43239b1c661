// A running particle system: ParticleSystem owns its block of the shared pool and steps its
// components (emitters, forces, sinks, the shared integrator) and its renderer; the scene object
// ParticleSystemThing sits in the world's cells, ticks the system on its scheduler at two fixed
// rates (emission and update), keeps its world bounds and draws it in the transparent pass. A
// system nobody draws stops stepping after g_particleRunUp update steps, until it is drawn again.
#pragma once

#include "core/Bounds.h"
#include "render/particles/ParticleComponent.h"
#include "scene/draw/particles/EffectThing.h"

#include <memory>
#include <vector>

class ParticleRenderer;
class Scheduler;

// The update steps a system may run ahead of its drawing ("-particlerunup"; 60 by default).
extern s32 g_particleRunUp;

class ParticleSystem final : public ParticleSystemBase {
public:
    explicit ParticleSystem(Scheduler* scheduler); // active, no components, empty block
    ~ParticleSystem() override;                    // releases the block; the components are not owned

    // Room for capacity components (count 0), an empty block, max := max(maxParticles, 0).
    bool initComponents(s32 maxParticles, s32 capacity);
    // False when the array is full.
    bool addComponent(ParticleComponent* component);
    // By ascending priority.
    void sortComponents();
    void setRenderer(ParticleRenderer* r) { renderer = r; }
    // Releases the particles; clock, pending uploads 0; active again.
    void reset();

    bool isActive() const;
    // Every enabled component emits (while active); the last emit time moves on in every case.
    void emitStep();
    // Every enabled component kills, then every enabled component affects (while active); the
    // last update time moves on and the pending uploads count up in every case.
    void updateStep();
    // The world box of the particles (padded by the renderer's size) and of every emitter and
    // sink, recomputed only after a step.
    void getBounds(Aabb& out);
    // Draws through the renderer when the system is switched on and has an enabled renderer;
    // depth-sorts first when steps ran since the last draw. Resets the pending uploads.
    void draw();

    ParticleRange allocate(ParticleBlock& into, s32 n) override;

    Scheduler* scheduler; // not owned
    ParticleBlock block;
    std::vector<ParticleComponent*> components; // not owned; at most componentCapacity
    s32 componentCapacity = 0;
    ParticleRenderer* renderer = nullptr; // not owned
    s32 drawResult = 0;
    s32 pendingUploads = 0; // update steps since the renderer last took the particles
    bool active = true;
    f32 sortValue = 0.0f;
    Aabb bounds = kEmptyAabb; // world space
    bool boundsValid = false;
};

class ParticleSystemThing final : public EffectThing {
public:
    static constexpr f32 kDefaultEmitPeriod = 1.0f / 60.0f;
    static constexpr f32 kDefaultUpdatePeriod = 1.0f / 15.0f;

    // Takes the system's scheduler (the game's when it has none), the particle task group and
    // the transparent pass; queued for the next tick.
    explicit ParticleSystemThing(std::unique_ptr<ParticleSystem> system);
    ~ParticleSystemThing() override;

    // A remaining time longer than the new period is cut to it; the task is queued again.
    void setEmitPeriod(f32 seconds);
    void setUpdatePeriod(f32 seconds);
    // The system's frame, and the bounds refreshed.
    void bindMatrix(const Matrix44& m);
    // Resets the system and leaves the scheduler.
    void stop();
    // Queued again for the next tick.
    void restart() { queueNextTick(); }

    // One tick: at most one emit step and one update step when their periods are up; nothing at
    // all while the option "options/no particles [on load]" is set.
    void run() override;
    // Draws in the transparent pass when the entry's distance is within maxDrawDistance.
    void render(s32 pass, const zym::RenderEntry& entry) override;
    void draw(s32 pass) override;
    void getOrientation(Quat& out) const override;
    Quat& renderOrientation(Quat& out) const override;

    std::unique_ptr<ParticleSystem> system;
    f32 emitRemaining = kDefaultEmitPeriod;
    f32 updateRemaining = kDefaultUpdatePeriod;
    f32 emitPeriod = kDefaultEmitPeriod;
    f32 updatePeriod = kDefaultUpdatePeriod;
    f32 maxDrawDistance = 3.4028235e38f;
};
