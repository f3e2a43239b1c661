// Components that remove particles: the sink by age (and optionally within a distance of its
// centre), the box sink by a box about its own frame. Removal keeps the survivors' order. Both run
// in the kill pass, before the integrator, so they see the state of the previous update: a
// particle emitted since has a negative age.
#pragma once

#include "render/particles/ParticleComponent.h"

class ParticleSinkBase : public ParticleComponent {
public:
    bool isSink() const override { return true; }

    s32 justSunk = 0;  // removed by the last kill
    s32 totalSunk = 0; // removed since the component was made

protected:
    void count(s32 removed);
};

class ParticleSink final : public ParticleSinkBase {
public:
    // Removes particles older than maxAge (exactly maxAge stays), and with maxDistance above 0
    // only those within maxDistance of the centre.
    void kill(ParticleBlock& particles, ParticleSystemBase& system) override;

    f32 maxAge = 0.0f;
    f32 maxDistance = 0.0f;
};

class ParticleBoxSink final : public ParticleSinkBase {
public:
    // Removes every particle inside the box of the sizes centred on the sink's frame, faces
    // included, whatever its age.
    void bindTransform() override;
    void kill(ParticleBlock& particles, ParticleSystemBase& system) override;

    f32 sizeX = 0.0f;
    f32 sizeY = 0.0f;
    f32 sizeZ = 0.0f;
};
