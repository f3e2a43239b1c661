// What the castle-smash HUD and overlay tests share: a camera on the published scene's camera
// stack while a test runs (the HUD draws nothing without one), and reading the 2D draw record of
// one draw call back by kind and place.
#pragma once

#include "render/Draw2D.h"
#include "scene/CameraStack.h"
#include "scene/SceneContext.h"

#include <cmath>
#include <string>
#include <vector>

class StillCamera final : public CameraObject {
public:
    zym::Cell* currentCell() const override { return nullptr; }
};

// Pushes a camera onto the published scene's stack (a scene of its own when none is published)
// and puts everything back when it goes.
class CameraOnStack {
public:
    CameraOnStack()
    {
        savedScene = sceneContext();
        scene = savedScene ? savedScene : &ownScene;
        savedStack = scene->cameraStack;
        scene->cameraStack = &cameras;
        setSceneContext(scene);
        cameras.push(&camera);
    }
    ~CameraOnStack()
    {
        cameras.clear();
        scene->cameraStack = savedStack;
        setSceneContext(savedScene);
    }
    CameraOnStack(const CameraOnStack&) = delete;
    CameraOnStack& operator=(const CameraOnStack&) = delete;

    StillCamera camera;
    CameraStack cameras;

private:
    SceneContext ownScene;
    SceneContext* savedScene = nullptr;
    SceneContext* scene = nullptr;
    CameraStack* savedStack = nullptr;
};

// What the draw drew, flushes left out.
template <typename Draw> std::vector<Drawn2D> recordDrawn(Draw&& draw)
{
    drawn2D().clear();
    draw();
    std::vector<Drawn2D> out;
    for (const Drawn2D& d : drawn2D())
        if (d.kind != Drawn2D::FLUSH)
            out.push_back(d);
    drawn2D().clear();
    return out;
}

// The first element of the kind centred at (x, y); null when none.
inline const Drawn2D* drawnAt(const std::vector<Drawn2D>& drawn, Drawn2D::Kind kind, f32 x, f32 y)
{
    for (const Drawn2D& d : drawn)
        if (d.kind == kind && std::abs(d.x - x) < 1e-4f && std::abs(d.y - y) < 1e-4f)
            return &d;
    return nullptr;
}
inline const Drawn2D* spriteAt(const std::vector<Drawn2D>& drawn, f32 x, f32 y)
{
    return drawnAt(drawn, Drawn2D::SPRITE, x, y);
}
inline const Drawn2D* textAt(const std::vector<Drawn2D>& drawn, f32 x, f32 y)
{
    return drawnAt(drawn, Drawn2D::TEXT, x, y);
}
