#include "scene/SceneOptions.h"

#include "core/DebugOption.h"

namespace zym {

namespace {

SceneOptions makeSceneOptions()
{
    SceneOptions options{};
    registerDebugOption(options.portals, "render/portals", 0, 0, 2);
    registerDebugOption(options.singleShadow, "render/shadows/single shadow", 0, 0, 2);
    // The renderer registers these; the registry already holds them with its defaults.
    DebugOptionRegistry& registry = DebugOptionRegistry::instance();
    options.renderShadows = registry.add("render/shadows/render shadows");
    options.shadowDirection[0] = registry.add("render/shadows/direction X");
    options.shadowDirection[1] = registry.add("render/shadows/direction Y");
    options.shadowDirection[2] = registry.add("render/shadows/direction Z");
    options.singleMaxDistance = registry.add("render/shadows/single max distance");
    return options;
}

} // namespace

const SceneOptions& sceneOptions()
{
    static const SceneOptions options = makeSceneOptions();
    return options;
}

namespace {

// Registered before the entry point runs: a later first use must not reset a value set since.
[[maybe_unused]] const SceneOptions& registeredAtStartUp = sceneOptions();

} // namespace

} // namespace zym
