// Bodies and clips for the body tests, built with resbuild and held in word-aligned blocks as the
// loader would hold them.
#pragma once

#include "body/BodyResource.h"
#include "tools/resbuild/BodyWriter.h"
#include "tools/resbuild/LevelWriter.h"

#include <cstring>
#include <string>
#include <vector>

namespace bodytest {

struct Block {
    explicit Block(const resbuild::ResourceData& data) : words((data.size() + 3) / 4), size(data.size())
    {
        std::memcpy(words.data(), data.bytes().data(), data.size());
    }
    BodyResource& body() { return *reinterpret_cast<BodyResource*>(words.data()); }
    Animation& clip() { return *reinterpret_cast<Animation*>(words.data()); }
    const void* data() const { return words.data(); }

    std::vector<u32> words;
    u32 size;
};

inline resbuild::BodyBoneDesc bone(const char* name, int parent, f32 x, f32 y, f32 z)
{
    resbuild::BodyBoneDesc written;
    written.name = name;
    written.parent = parent;
    written.position = {x, y, z};
    return written;
}

inline resbuild::BodyMarkerDesc marker(const char* name, f32 x = 0.0f, f32 y = 0.0f, f32 z = 0.0f)
{
    resbuild::BodyMarkerDesc written;
    written.name = name;
    written.defaults[8] = x;
    written.defaults[9] = y;
    written.defaults[10] = z;
    return written;
}

// A triangle over palette positions 0 and 1, as one strip.
inline resbuild::BodyPartDesc trianglePart(std::vector<s32> palette, std::vector<u8> shader)
{
    resbuild::BodyPartDesc part;
    part.palette = std::move(palette);
    part.vertices.resize(3);
    part.vertices[1].position = {1, 0, 0};
    part.vertices[2].position = {0, 0, 1};
    part.vertices[2].bones = {1, 0, 0, 0};
    part.indices = resbuild::triangleStrip({0, 1, 2});
    part.shader = std::move(shader);
    return part;
}

inline std::vector<u8> flatShader(f32 r, f32 g, f32 b)
{
    const f32 colour[3] = {r, g, b};
    return resbuild::flatSurfaceShader(0, colour);
}

// Four bones (hips, spine, arm from spine, tail from hips), markers "m_anchor" and "m_hand", two
// values, two links, and two models: the finest with a shaded part over hips and spine and an
// unshaded one over the arm, the coarser with one unshaded part over the hips.
inline resbuild::BodyDescription fourBoneBody()
{
    resbuild::BodyDescription body;
    body.bones = {bone("hips", -1, 0, 0, 1), bone("spine", 0, 0, 0, 0.3f), bone("arm", 1, 0.2f, 0, 0.2f),
                  bone("tail", 0, 0, -0.3f, 0)};
    body.markers = {marker("m_anchor"), marker("m_hand", 0.4f, 0, 1.5f)};
    body.values = {0.25f, 0.5f};
    body.links = {{"tail", 1}, {"tip", -1}};
    body.rootMotionMarker = 0;
    resbuild::BodyModelDesc fine;
    fine.parts = {trianglePart({0, 1}, flatShader(1, 0, 0)), trianglePart({2, -1}, {})};
    resbuild::BodyModelDesc coarse;
    coarse.parts = {trianglePart({0}, {})};
    body.models = {fine, coarse};
    return body;
}

// A track of one animated component over the given key times with raw samples.
inline resbuild::AnimTrackDesc rawTrack(const char* target, int component, std::vector<u32> times,
                                        std::vector<s32> samples, bool wide = false)
{
    resbuild::AnimTrackDesc track;
    track.target = target;
    track.firstComponent = component;
    track.times = std::move(times);
    track.rawSamples = std::move(samples);
    track.animated = 1;
    track.wide = wide;
    return track;
}

} // namespace bodytest
