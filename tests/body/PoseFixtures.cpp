/*
 * Turns resource descriptions into bytes the runtime code can read in place, and keeps them alive
 * for a test. LowBlock owns one copied block. PosedBody holds a body block, the clips added to it
 * and one instance running on its own clock. The free functions only fill in descriptions, which a
 * test passes to PosedBody or to addClip.
 */
#include "tests/body/PoseFixtures.h"

#include "platform/os/LowArena.h"

#include <cmath>
#include <cstring>

namespace posetest {

LowBlock::LowBlock(const resbuild::ResourceData& data) : block(os::lowAlloc(data.size() + 32, 32))
{
    std::memcpy(block, data.bytes().data(), data.size());
}

LowBlock::~LowBlock()
{
    os::lowFree(block);
}

PosedBody::PosedBody(const resbuild::BodyDescription& description) : body(resbuild::writeBody(description))
{
    // The clock gets its rates before init hands its address to the instance.
    clock.secondsPerTick = 1.0f / 60.0f;
    clock.tickRate = 60.0f;
    instance.init(resource(), &clock);
}

PosedBody::~PosedBody()
{
    // Runs before any member is destroyed, so the instance lets go while its clock, body block and
    // clips still exist.
    instance.release();
}

const Animation* PosedBody::addClip(const resbuild::AnimationDescription& description)
{
    // Each clip has its own heap block, so pointers returned earlier stay valid when the vector
    // grows.
    clips.push_back(std::make_unique<LowBlock>(resbuild::writeAnimation(description)));
    return static_cast<const Animation*>(clips.back()->data());
}

resbuild::BodyDescription chainBody(int bones)
{
    resbuild::BodyDescription body;
    for (int i = 0; i < bones; ++i) {
        resbuild::BodyBoneDesc bone;
        bone.name = "b" + std::to_string(i);
        // The first bone gets parent -1, which makes it the root.
        bone.parent = i - 1;
        bone.position = {0.0f, i == 0 ? 0.0f : 1.0f, 0.0f};
        bone.radius = 0.25f;
        body.bones.push_back(bone);
    }
    return body;
}

resbuild::AnimTrackDesc constantTrack(const std::string& target, int first, std::vector<f32> values)
{
    resbuild::AnimTrackDesc track;
    track.target = target;
    track.firstComponent = first;
    track.constants = std::move(values);
    return track;
}

resbuild::AnimTrackDesc keyedTrack(const std::string& target, int first, std::vector<u32> times,
                                   std::vector<std::vector<f32>> keys)
{
    resbuild::AnimTrackDesc track;
    track.target = target;
    track.firstComponent = first;
    track.times = std::move(times);
    track.keys = std::move(keys);
    return track;
}

resbuild::AnimationDescription clipOf(f32 length, std::vector<resbuild::AnimTrackDesc> boneTracks)
{
    resbuild::AnimationDescription clip;
    clip.length = length;
    clip.boneTracks = std::move(boneTracks);
    return clip;
}

std::vector<f32> turnAboutZ(f32 degrees)
{
    // A quaternion takes half the angle, hence 360 and not 180: 90 degrees gives about 0.785
    // radians and the track (0, 0, 0.707, 0.707).
    const f32 half = degrees * 3.14159265f / 360.0f;
    return {0.0f, 0.0f, std::sin(half), std::cos(half)};
}

} // namespace posetest
