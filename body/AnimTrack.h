// Animation tracks: the quantised keys of one animated bone, marker or value target inside an
// 'banm' clip, and the cubic sampler that reads them. A track covers up to four consecutive
// components of a PoseSample; playing forward costs no search thanks to a per-track key cache the
// caller keeps.
//
// Track layout (little-endian, offsets from the start of the track):
//   0  u32  self-relative offset to the NUL-terminated target name
//   4  u16  key count K
//   6  u16  flags: bits 0-3 animated mask, 4-6 animated count Na, 8-10 constant count Nc,
//               bit 11 wide (32-bit times and values), 12-15 first PoseSample component
//   8       K key times (u16, or u32 when wide), strictly rising, in 1/60 s
//           Nc constants (s16 or s32)
//           Na x (3K + 1) samples (s16 or s32): segment k starts at element K + Nc + 3 Na k, and
//           value j of animated rank r is element base + r + j Na
// Segment k runs from key time k - 1 (0 for the first) to key time k; its four values are the
// component at 0, 1/3, 2/3 and 1 of the segment.
#pragma once

#include "core/Types.h"

constexpr int kPoseComponents = 12;

// The local transform of a bone or marker, by component index.
enum PoseComponent {
    POSE_ROTATION = 0,    // quaternion x, y, z, w
    POSE_SCALE = 4,       // x, y, z
    POSE_WEIGHT = 7,      // blend weight of a bone
    POSE_TRANSLATION = 8, // x, y, z
    POSE_RADIUS = 11,     // collision radius of a bone
};

struct PoseSample {
    f32 c[kPoseComponents];

    f32& operator[](int i) { return c[i]; }
    f32 operator[](int i) const { return c[i]; }
};
static_assert(sizeof(PoseSample) == 48);

// The quantisation step of a track, chosen by its first component.
extern const f32 kPoseComponentSteps[kPoseComponents];
// The components of a marker without a default record: (0, 0, 0, 1, 1, 1, 1, 0, 0, 0, 0, 0).
extern const s8 kMarkerDefaultComponents[kPoseComponents];

// Clip times are seconds; key times are 1/60 second.
constexpr f32 kKeyTimesPerSecond = 60.0f;

// Flag fields of a track.
constexpr u16 kTrackAnimatedMask = 0x000F;
constexpr int kTrackAnimatedCountShift = 4;
constexpr int kTrackConstantCountShift = 8;
constexpr u16 kTrackWide = 0x0800;
constexpr int kTrackFirstComponentShift = 12;
constexpr int kTrackMaxComponents = 4;

struct AnimTrack {
    RelPtr<const char> name;
    u16 keyCount;
    u16 flags;
    // The key times, constants and samples follow.

    int animatedMask() const { return flags & kTrackAnimatedMask; }
    int animatedCount() const { return (flags >> kTrackAnimatedCountShift) & 7; }
    int constantCount() const { return (flags >> kTrackConstantCountShift) & 7; }
    bool wide() const { return (flags & kTrackWide) != 0; }
    int firstComponent() const { return flags >> kTrackFirstComponentShift; }
    int outputCount() const { return animatedCount() + constantCount(); }

    // Elements after the header: times, constants and samples, each 2 bytes or 4 when wide.
    u32 elementCount() const;
    u32 byteSize() const { return 8 + elementCount() * (wide() ? 4u : 2u); }
    u32 keyTime(int k) const; // k in 0..K-1

    // Writes outputCount() floats to out (the caller places out at the track's first component)
    // and updates keyCache, the segment used last (0 at first).
    void sample(f32 keyTime, f32 scale, u16& keyCache, f32* out) const;
    // The first key whose time is not less than keyTime, limited to 0..K-1.
    int findKey(f32 keyTime) const;
};
static_assert(sizeof(AnimTrack) == 8);

// Whether the track at track, inside the resource [begin, end), is whole and sound: null when it
// is, else what is wrong. Checked: the name inside and terminated, a first component below 12 and
// at most four components ending by 12, an animated mask of exactly Na bits below Nc + Na, rising
// key times, and the element arrays inside.
const char* checkAnimTrack(const AnimTrack* track, const u8* begin, const u8* end);
