// The particle system runtime on a hand-driven scheduler: the two step rates, the run-up freeze
// of a system nobody draws, where a particle born late in an emit interval is drawn, the bounds,
// and the option that keeps particles frozen.
#include "scene/ParticleSystem.h"
#include "core/DebugOption.h"
#include "core/Scheduler.h"
#include "render/particles/ParticleEmitter.h"
#include "render/particles/ParticleRenderer.h"
#include "scene/ParticlePool.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Counts the passes it is part of.
class CountingComponent final : public ParticleComponent {
public:
    // Counts one per pass, however many particles the block holds, and leaves the block as it is.
    // The number therefore tells how many emit steps the system took.
    void emit(ParticleBlock&, ParticleSystemBase&) override { ++emits; }
    void affect(ParticleBlock&, ParticleSystemBase&) override { ++affects; }
    int emits = 0;
    int affects = 0;
};

// Keeps what the system hands it instead of drawing.
class CapturingRenderer final : public ParticleRenderer {
public:
    s32 draw(const ParticleRecord* first, const ParticleRecord* end, f32 offset, f32) override
    {
        drawTimeOffset = offset;
        ++draws;
        // Copies the records, so a test can still read them after later ticks have moved or freed
        // the block they came from.
        records.assign(first, end);
        return 0;
    }
    int draws = 0;
    std::vector<ParticleRecord> records;
};

// A system with its own scheduler at 60 ticks a second. The thing owns the system and is declared
// last, so it is destroyed before the scheduler that the system points to.
struct Rig {
    explicit Rig(s32 maxParticles = 100)
    {
        scheduler.secondsPerTick = 1.0f / 60.0f;
        auto owned = std::make_unique<ParticleSystem>(&scheduler);
        // The plain pointer is taken before ownership moves into the thing, since owned is empty
        // afterwards.
        system = owned.get();
        thing = std::make_unique<ParticleSystemThing>(std::move(owned));
        // Room for four components, of which the integrator takes the first.
        system->initComponents(maxParticles, 4);
        system->addComponent(&ParticleIntegrator::instance());
    }
    void link(ParticleComponent& c)
    {
        system->addComponent(&c);
        system->sortComponents();
    }
    // Counts on from the current tick, so calls add up: ticks(34) and then ticks(1) end at tick
    // 35.
    void ticks(u32 n) { scheduler.run(scheduler.currentTick + n, 1.0f); }

    Scheduler scheduler;
    ParticleSystem* system = nullptr;
    std::unique_ptr<ParticleSystemThing> thing;
};

TEST(ParticleSystem, StepsAtItsTwoRatesAndOnceAtMostPerTick)
{
    Rig rig;
    CountingComponent counter;
    rig.link(counter);
    // One second: an emit step at every tick gives 60, an update at every fourth tick gives 15.
    rig.ticks(60);
    EXPECT_EQ(counter.emits, 60);
    EXPECT_EQ(counter.affects, 15);
    EXPECT_NEAR(rig.system->time, 1.0f, 1e-4f);

    rig.scheduler.secondsPerTick = 1.0f; // a tick longer than either period
    rig.ticks(1);
    EXPECT_EQ(counter.emits, 61) << "one emit step, the missed ones not caught up";
    EXPECT_EQ(counter.affects, 16);
}

TEST(ParticleSystem, SortsItsComponentsWithTheIntegratorFirst)
{
    Rig rig;
    CountingComponent counter;
    ParticleEmitter emitter;
    rig.system->addComponent(&counter);
    rig.system->addComponent(&emitter);
    rig.system->sortComponents();
    EXPECT_EQ(rig.system->components.front(), &ParticleIntegrator::instance());
    // Integrator, counter and emitter fill three of the four slots, so spare still fits and the
    // next one is refused.
    CountingComponent spare, oneTooMany;
    EXPECT_TRUE(rig.system->addComponent(&spare));
    EXPECT_FALSE(rig.system->addComponent(&oneTooMany))
        << "the array holds what initComponents made room for";
}

// With the run-up limit of 60 and 15 updates a second, an undrawn system simulates for about
// 4 seconds and then freezes until it is drawn.
TEST(ParticleSystem, AnUndrawnSystemFreezesAfterItsRunUp)
{
    // The counts below are worked out from this limit, so the test ends here if the setting
    // differs.
    ASSERT_EQ(g_particleRunUp, 60);
    Rig rig;
    CountingComponent counter;
    rig.link(counter);
    CapturingRenderer renderer;
    rig.system->setRenderer(&renderer);
    rig.ticks(240); // 4 seconds
    EXPECT_EQ(counter.affects, 60);
    // These 60 ticks would hold 15 updates, but one runs before the freeze.
    rig.ticks(60);
    EXPECT_EQ(counter.affects, 61) << "the step that reached the limit was the last";
    EXPECT_FALSE(rig.system->isActive());
    const int emits = counter.emits;
    rig.ticks(60);
    EXPECT_EQ(counter.affects, 61);
    EXPECT_EQ(counter.emits, emits) << "emission freezes too";

    rig.thing->draw(0x4);
    EXPECT_EQ(renderer.draws, 1) << "a frozen system is still drawn";
    EXPECT_TRUE(rig.system->isActive());
    // Drawing ended the freeze, so 8 ticks bring two more updates, 61 + 2.
    rig.ticks(8);
    EXPECT_EQ(counter.affects, 63);
}

// The emitter moved to x = 3 between passes and emits one particle at the very end of the emit
// interval, after the last update: drawn at that moment, it sits at the emitter.
TEST(ParticleSystem, AParticleBornLateIsDrawnAtTheEmitter)
{
    Rig rig;
    ParticleEmitter emitter;
    // No particle may be born during the first 34 ticks, so that the one emitted later is alone in
    // the block.
    emitter.emitRate = 0.0f;
    emitter.velocityBase = {0.0f, 2.0f, 0.0f};
    rig.link(emitter);
    CapturingRenderer renderer;
    rig.system->setRenderer(&renderer);
    rig.thing->setUpdatePeriod(0.5f); // cuts nothing: updates at ticks 4, 34, 64 ...
    // Ends on an update tick. The next update is at tick 64, so the emit step of tick 35 has no
    // update after it before the draw.
    rig.ticks(34);
    ASSERT_NEAR(rig.system->lastUpdateTime, 34.0f / 60.0f, 1e-4f);
    Matrix44 moved;
    mat44FromTranslation(moved, {3.0f, 0.0f, 0.0f});
    emitter.setMatrix(moved);
    emitter.emitRate = 90.0f; // 1.5 per emit step: one particle, born at the step's end
    rig.ticks(1);
    ASSERT_EQ(rig.system->block.used(), 1);
    rig.thing->draw(0x4);
    ASSERT_EQ(renderer.records.size(), 1u);
    const ParticleRecord& p = renderer.records[0];
    // The renderer carries the stored state forward by the offset. The particle is born one tick
    // after the last update, so its stored age must be about -1/60 for the sum to be 0 at the
    // draw.
    const Vec3 drawn = p.position + p.velocity * renderer.drawTimeOffset;
    EXPECT_NEAR(drawn.x, 3.0f, 1e-3f);
    EXPECT_NEAR(drawn.y, 0.0f, 1e-3f);
    EXPECT_NEAR(p.age + renderer.drawTimeOffset, 0.0f, 1e-4f) << "just born";
    EXPECT_NEAR(renderer.drawTimeOffset, 1.0f / 60.0f, 1e-4f);
}

TEST(ParticleSystem, BoundsHoldTheParticlesPaddedByTheRendererAndTheEmitters)
{
    Rig rig;
    ParticleEmitter emitter;
    emitter.emitRate = 0.0f;
    Matrix44 at;
    mat44FromTranslation(at, {10.0f, 0.0f, 5.0f});
    emitter.setMatrix(at);
    rig.link(emitter);
    ParticleRenderer renderer;
    renderer.setSizes(1.0f, 4.0f);
    rig.system->setRenderer(&renderer);
    // Taken straight from the system, so the box depends on two hand-placed particles and not on
    // emission.
    ParticleRange r = rig.system->allocate(rig.system->block, 2);
    ASSERT_EQ(r.count(), 2);
    r.first[0].position = {1.0f, 0.0f, 0.0f};
    r.first[1].position = {-1.0f, 0.0f, 0.0f};
    // The first record keeps scale 1, so the padding must come from the largest scale and not from
    // the last one read.
    r.first[1].scale = 0.5f;
    Matrix44 world;
    mat44FromTranslation(world, {10.0f, 0.0f, 0.0f});
    rig.thing->bindMatrix(world);
    const Aabb& box = rig.thing->bounds;
    // The particles reach from 9 to 11 in the world, and padding by 4 x 1 x 0.5 = 2 gives 7 to 13.
    // The emitter's x of 10 lies inside that, but its z of 5 lies beyond the particles' 2.
    EXPECT_FLOAT_EQ(box.min.x, 10.0f - 1.0f - 2.0f) << "size factor 4 x largest scale 1 x 0.5";
    EXPECT_FLOAT_EQ(box.max.x, 10.0f + 1.0f + 2.0f);
    EXPECT_FLOAT_EQ(box.min.z, -2.0f);
    EXPECT_FLOAT_EQ(box.max.z, 5.0f) << "grown by the emitter's place";
}

TEST(ParticleSystem, ResetReleasesTheParticlesAndStopLeavesTheScheduler)
{
    Rig rig;
    ParticleEmitter emitter;
    // Ten particles per emit step, so the block is sure to hold some after 10 ticks.
    emitter.emitRate = 600.0f;
    rig.link(emitter);
    rig.ticks(10);
    EXPECT_GT(rig.system->block.used(), 0);
    EXPECT_GT(ParticlePool::instance().reserved, 0);
    rig.thing->stop();
    EXPECT_EQ(rig.system->block.capacity(), 0);
    EXPECT_EQ(rig.system->time, 0.0f);
    EXPECT_FALSE(rig.thing->isQueued());
    // With the task out of the queue these ticks must not emit; restart is what brings the
    // particles back.
    rig.ticks(10);
    EXPECT_EQ(rig.system->block.used(), 0);
    rig.thing->restart();
    rig.ticks(10);
    EXPECT_GT(rig.system->block.used(), 0);
}

TEST(ParticleSystem, TheNoParticlesOptionKeepsSystemsFrozen)
{
    DebugOption* option = nullptr;
    registerDebugOption(option, "options/no particles [on load]");
    // Set before the rig exists, because the system must find the option on when its task first
    // runs.
    option->value = 1;
    Rig rig;
    CountingComponent counter;
    rig.link(counter);
    rig.ticks(30);
    // Put back before the checks, so that the option does not stay on for tests that run later in
    // the same process.
    option->value = 0;
    EXPECT_EQ(counter.emits, 0);
    EXPECT_EQ(rig.system->time, 0.0f);
    EXPECT_FALSE(rig.thing->isQueued()) << "the task does not queue itself again";
}

TEST(ParticleSystem, DrawsOnlyInTheTransparentPassWithinItsDistance)
{
    Rig rig;
    CapturingRenderer renderer;
    rig.system->setRenderer(&renderer);
    rig.thing->maxDrawDistance = 50.0f;
    // The last value is the distance, 60 against a limit of 50. The later calls change one
    // condition at a time, so each refusal has a single cause.
    zym::RenderEntry entry{rig.thing.get(), 0, 60.0f};
    rig.thing->render(0x4, entry);
    EXPECT_EQ(renderer.draws, 0) << "too far";
    entry.distance = 40.0f;
    rig.thing->render(0x1, entry);
    EXPECT_EQ(renderer.draws, 0) << "the opaque pass";
    rig.thing->render(0x4, entry);
    EXPECT_EQ(renderer.draws, 1);
    renderer.enabled = false;
    rig.thing->render(0x4, entry);
    EXPECT_EQ(renderer.draws, 1) << "a disabled renderer draws nothing";
}

} // namespace
