// A scene context a test publishes for its own life, with instance and update lists of its own.
#pragma once

#include "scene/NodeGraphInstance.h"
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
        deleteAllInstances(instances); // the list owns what is left
        if (sceneContext() == this)
            setSceneContext(nullptr);
    }
    SceneContextScope(const SceneContextScope&) = delete;
    SceneContextScope& operator=(const SceneContextScope&) = delete;

    std::vector<NodeGraphInstance*> instances;
    std::vector<zym::Thing*> things;
};

} // namespace scenetest
