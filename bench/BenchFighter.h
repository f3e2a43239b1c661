// The body resource of the combat benchmarks' fighter: "characters/bench_fighter" with its hips
// (and optionally a head), the attack marker and a half-second clip for every animation the
// fighting control plays.
#pragma once

#include "core/ResourceType.h"
#include "tools/resbuild/BodyWriter.h"
#include "tools/resbuild/ResourceFileWriter.h"

#include <cstdio>
#include <string>

namespace benchfighter {

constexpr const char* kClips[] = {
    "bp_idle",      "bp_idle_2", "fidget_01", "bp_walk",  "bp_run",   "bp_jump_up",  "bp_jump_down",
    "bp_jump_land", "fall_up",   "fall_down", "backdash", "bp_block", "knockdown_1", "voluntary_getup_anim_1",
    "death",        "attack_1",
};

// Writes the resource file; false, with the error on standard error after label, when it fails.
inline bool writeBody(const std::string& path, bool withHead, const char* label)
{
    resbuild::BodyDescription body;
    resbuild::BodyBoneDesc hips;
    hips.name = "hips";
    hips.position = {0, 0, 0.5f};
    body.bones = {hips};
    if (withHead) {
        resbuild::BodyBoneDesc head;
        head.name = "head";
        head.parent = 0;
        head.position = {0, 0, 0.6f};
        body.bones.push_back(head);
    }
    resbuild::BodyMarkerDesc marker;
    marker.name = "m_attack";
    body.markers = {marker};
    resbuild::ResourceFileWriter writer;
    writer.add("characters/bench_fighter", makeResourceTag("body"), resbuild::writeBody(body));
    for (const char* clip : kClips) {
        resbuild::AnimationDescription description;
        description.length = 0.5f;
        writer.add((std::string("characters/bench_fighter/") + clip).c_str(), makeResourceTag("banm"),
                   resbuild::writeAnimation(description));
    }
    std::string error;
    if (!writer.write(path, &error)) {
        std::fprintf(stderr, "%s: %s\n", label, error.c_str());
        return false;
    }
    return true;
}

} // namespace benchfighter
