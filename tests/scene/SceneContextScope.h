// A scene context a test publishes for its own life, with instance and update lists of its own.
#pragma once

#include "scene/SceneContext.h"

#include <vector>

namespace scenetest {

struct SceneContextScope : SceneContext {
    SceneContextScope()
    {
        instanceList = &instances;
        updateList = &things;
        setSceneContext(this);
    }
    ~SceneContextScope()
    {
        if (sceneContext() == this)
            setSceneContext(nullptr);
    }
    SceneContextScope(const SceneContextScope&) = delete;
    SceneContextScope& operator=(const SceneContextScope&) = delete;

    std::vector<NodeGraphInstanceStub*> instances;
    std::vector<zym::Thing*> things;
};

} // namespace scenetest
