// The option variables the scene reads, found once by path: its own two, registered here with
// their defaults, and the renderer's shadow options.
#pragma once

struct DebugOption;

namespace zym {

struct SceneOptions {
    DebugOption* portals;       // "render/portals": list every portal
    DebugOption* singleShadow;  // "render/shadows/single shadow"
    DebugOption* renderShadows; // "render/shadows/render shadows"
    DebugOption* shadowDirection[3];
    DebugOption* singleMaxDistance; // "render/shadows/single max distance"
};

const SceneOptions& sceneOptions();

} // namespace zym
