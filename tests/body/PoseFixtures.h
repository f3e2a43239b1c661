// Bodies and clips for the playback, pose and drawing tests: written by resbuild, copied into low
// memory as the loader keeps resources, with one instance on a scheduler of 60 ticks a second.
#pragma once

#include "body/BodyInstance.h"
#include "core/Scheduler.h"
#include "tools/resbuild/BodyWriter.h"

#include <memory>
#include <string>
#include <vector>

namespace posetest {

// Resource bytes in a 32-byte aligned block below 2 GiB.
class LowBlock {
public:
    explicit LowBlock(const resbuild::ResourceData& data);
    ~LowBlock();
    LowBlock(const LowBlock&) = delete;
    LowBlock& operator=(const LowBlock&) = delete;

    const void* data() const { return block; }

private:
    void* block;
};

struct PosedBody {
    explicit PosedBody(const resbuild::BodyDescription& description);
    ~PosedBody();

    const Animation* addClip(const resbuild::AnimationDescription& description);
    void step(u32 ticks = 1) { clock.currentTick += ticks; }
    const BodyResource* resource() const { return static_cast<const BodyResource*>(body.data()); }
    BlendEntry& entry(int channel, int slot) { return instance.channels[channel].entries[slot]; }
    const PoseSample& pose(int bone) const { return instance.poses[bone].current; }

    Scheduler clock;
    LowBlock body;
    std::vector<std::unique_ptr<LowBlock>> clips;
    BodyInstance instance;
};

// A chain of bones named b0, b1, ..., each one unit along y from its parent, with radius 0.25.
resbuild::BodyDescription chainBody(int bones);
// A track of constants only (no keys) from component first on.
resbuild::AnimTrackDesc constantTrack(const std::string& target, int first, std::vector<f32> values);
// A track over components first .. first + n - 1 through the key values at the key times (1/60 s).
resbuild::AnimTrackDesc keyedTrack(const std::string& target, int first, std::vector<u32> times,
                                   std::vector<std::vector<f32>> keys);
resbuild::AnimationDescription clipOf(f32 length, std::vector<resbuild::AnimTrackDesc> boneTracks);
// The rotation about z by degrees, as the four components of a track.
std::vector<f32> turnAboutZ(f32 degrees);

} // namespace posetest
