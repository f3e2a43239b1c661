/*
 * Steps a set of components over one block of pooled particle records, draws the result and ties
 * both to a scheduler. Each tick, run() advances the clock, lets emitStep() add records and
 * updateStep() kill and move them, then publishes fresh bounds and queues the next tick. Drawing
 * feeds back into stepping through pendingUploads: updateStep() counts it up, draw() clears it,
 * and isActive() stops the work once it passes g_particleRunUp. Steps and matrix changes clear
 * boundsValid, so getBounds() rebuilds its box only when needed.
 */
#include "scene/ParticleSystem.h"

#include "core/DebugOption.h"
#include "core/Quat.h"
#include "core/Scheduler.h"
#include "render/Frame.h"
#include "render/particles/ParticleRenderer.h"
#include "scene/ParticlePool.h"

#include <algorithm>

s32 g_particleRunUp = 60;

namespace {

// The shortest remaining time that still counts as "not yet": float steps never land on 0.
constexpr f32 kStepSlack = 0.00001f;

bool particlesSwitchedOff()
{
    static DebugOption* option = nullptr;
    if (!option)
        option = findDebugOption("options/no particles [on load]");
    return option && option->value != 0;
}

} // namespace

ParticleSystem::ParticleSystem(Scheduler* owner) : scheduler(owner) {}

ParticleSystem::~ParticleSystem()
{
    // The pool's list links to this member, so it must be off the list before the member dies.
    ParticlePool::instance().release(block);
}

bool ParticleSystem::initComponents(s32 maxParticles, s32 capacity)
{
    if (capacity < 0)
        return false;
    components.clear();
    components.reserve(std::size_t(capacity));
    componentCapacity = capacity;
    ParticlePool::instance().release(block);
    block.max = std::max(maxParticles, 0);
    block.peak = 0;
    return true;
}

bool ParticleSystem::addComponent(ParticleComponent* component)
{
    // componentCapacity starts at 0, so every add is refused until initComponents() has run.
    if (!component || s32(components.size()) >= componentCapacity)
        return false;
    components.push_back(component);
    return true;
}

void ParticleSystem::sortComponents()
{
    // Both steps walk the components in this order. std::sort is not stable, so equal priorities
    // may end up either way round.
    std::sort(
        components.begin(), components.end(),
        [](const ParticleComponent* a, const ParticleComponent* b) { return a->priority() < b->priority(); });
}

void ParticleSystem::reset()
{
    ParticlePool::instance().release(block);
    time = lastEmitTime = lastUpdateTime = 0.0f;
    pendingUploads = 0;
    active = true;
    boundsValid = false;
}

bool ParticleSystem::isActive() const
{
    // With the default of 60, counts 0 to 60 pass, so 61 update steps do work after a draw.
    return active && pendingUploads <= g_particleRunUp;
}

void ParticleSystem::emitStep()
{
    if (isActive()) {
        for (ParticleComponent* c : components)
            if (c->enabled)
                c->emit(block, *this);
        boundsValid = false;
    }
    lastEmitTime = time;
}

void ParticleSystem::updateStep()
{
    if (isActive()) {
        // All kills finish before the first affect, so no component works on a record that a later
        // one removes in this step.
        for (ParticleComponent* c : components)
            if (c->enabled)
                c->kill(block, *this);
        for (ParticleComponent* c : components)
            if (c->enabled)
                c->affect(block, *this);
        boundsValid = false;
    }
    lastUpdateTime = time;
    ++pendingUploads;
}

void ParticleSystem::getBounds(Aabb& out)
{
    if (!boundsValid) {
        Aabb box = kEmptyAabb;
        f32 largest = 0.0f;
        for (const ParticleRecord* p = block.begin; p != block.end; ++p) {
            aabbExtend(box, p->position);
            largest = std::max(largest, p->scale);
        }
        boundsValid = true;
        if (renderer && box.min.x <= box.max.x) {
            // Half the largest particle's size: factor 2 and scale 3 pad each side by 3, before
            // the matrix applies.
            const f32 pad = renderer->sizeFactor() * largest * 0.5f;
            box.min = box.min - Vec3{pad, pad, pad};
            box.max = box.max + Vec3{pad, pad, pad};
        }
        if (box.min.x <= box.max.x)
            aabbTransform(bounds, box, matrix);
        else
            bounds = kEmptyAabb;
    }
    // Emitters and sinks extend only the caller's copy, so their positions are read on each call
    // and never cached.
    out = bounds;
    for (const ParticleComponent* c : components)
        if (c->isEmitter() || c->isSink())
            aabbExtend(out, c->worldPosition());
}

void ParticleSystem::draw()
{
    if (!active || !renderer || !renderer->enabled)
        return;
    gfx::setWorld(matrix);
    if (pendingUploads > 0) {
        if (renderer->wantsUpdate())
            renderer->update(block.begin, block.end);
        // Cleared even if the renderer wanted no update, since this is what wakes a paused system.
        pendingUploads = 0;
    }
    renderer->setTime(time);
    drawResult = renderer->draw(block.begin, block.end, time - lastUpdateTime, maxScale);
}

ParticleRange ParticleSystem::allocate(ParticleBlock& into, s32 n)
{
    return ParticlePool::instance().allocate(into, n);
}

// The base is built before the system member, so owned->scheduler is read before the pointer is
// moved away.
ParticleSystemThing::ParticleSystemThing(std::unique_ptr<ParticleSystem> owned)
    : EffectThing(owned ? owned->scheduler : nullptr), system(std::move(owned))
{
    orderWord = (orderWord & 0x00FFFFFFu) | (u32(SCHED_PARTICLES) << 24);
    queueNextTick();
}

ParticleSystemThing::~ParticleSystemThing() = default;

void ParticleSystemThing::setEmitPeriod(f32 seconds)
{
    emitPeriod = seconds;
    emitRemaining = std::min(emitRemaining, seconds);
    if (!isQueued())
        queueNextTick();
}

void ParticleSystemThing::setUpdatePeriod(f32 seconds)
{
    updatePeriod = seconds;
    updateRemaining = std::min(updateRemaining, seconds);
    if (!isQueued())
        queueNextTick();
}

void ParticleSystemThing::bindMatrix(const Matrix44& m)
{
    system->setMatrix(m);
    // The cached box is in world space, so without this getBounds() would return it for the old
    // matrix.
    system->boundsValid = false;
    system->getBounds(bounds);
    publishBounds();
}

void ParticleSystemThing::stop()
{
    system->reset();
    unlink();
}

void ParticleSystemThing::run()
{
    // Returns before queueNextTick(), so this tick does not queue another.
    if (particlesSwitchedOff())
        return;
    const f32 dt = scheduler ? scheduler->scaledSecondsPerTick : 0.0f;
    emitRemaining -= dt;
    updateRemaining -= dt;
    system->time += dt;
    // Four ticks of 1/60 s may leave a tiny remainder of 1/15 s; the slack avoids waiting for a
    // fifth. The reload drops any overshoot, so a long tick is not made up with extra steps.
    if (emitRemaining <= kStepSlack) {
        emitRemaining = emitPeriod;
        system->emitStep();
    }
    if (updateRemaining <= kStepSlack) {
        updateRemaining = updatePeriod;
        system->updateStep();
    }
    system->getBounds(bounds);
    publishBounds();
    queueNextTick();
}

void ParticleSystemThing::render(s32 pass, const zym::RenderEntry& entry)
{
    if (entry.distance <= maxDrawDistance)
        draw(pass);
}

void ParticleSystemThing::draw(s32 pass)
{
    if (pass == 0x4)
        system->draw();
}

void ParticleSystemThing::getOrientation(Quat& out) const
{
    quatFromMatrix(out, system->matrix);
}

Quat& ParticleSystemThing::renderOrientation(Quat& out) const
{
    quatFromMatrix(out, system->matrix);
    return out;
}
