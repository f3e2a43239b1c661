// A headless follow-camera scene: a camera stack in a scene context, a physics world with a floor
// (top at z = 0) and optionally a wall, a platformer camera and a moving target that offers a
// focus. Shared by the follow camera's tests and its benchmark.
#pragma once

#include "body/ZUvoCritterControl.h"
#include "camera/CameraCommon.h"
#include "camera/CameraData.h"
#include "camera/ZUvoBeh_Cam_3Platformer.h"
#include "camera/ZUvoCam_3Platformer.h"
#include "camera/adapter/CameramanCamera.h"
#include "gameobject/behavior/BehaviorCommand.h"
#include "gameobject/behavior/BehaviorFactory.h"
#include "input/InputManager.h"
#include "scene/CameraStack.h"
#include "tests/physics/PhysicsTestSupport.h"
#include "tests/scene/SceneContextScope.h"
#include "tests/support/GameObjects.h"

#include <memory>

namespace followtest {

constexpr f32 kStep = 1.0f / 60.0f;

// A target standing at position, facing orientation, whose focus is focusHeight above it.
class Followed : public objecttest::PlainObject, public AimTarget {
public:
    bool queryInterface(s32 interfaceId, void*& out) override
    {
        if (interfaceId != Cameraman::kInterfaceFocus || !offersFocus)
            return objecttest::PlainObject::queryInterface(interfaceId, out);
        out = static_cast<AimTarget*>(this);
        return true;
    }
    void getAimTransform(f32 out[7]) override
    {
        const f32 aim[7] = {position.x,    position.y,    position.z + focusHeight,
                            orientation.x, orientation.y, orientation.z,
                            orientation.w};
        for (int i = 0; i < 7; ++i)
            out[i] = aim[i];
    }
    Quat getOrientation() const override { return orientation; }
    void getPosition(Vec3& out) const override { out = position; }

    Vec3 position = {0.0f, 0.0f, 1.0f};
    Quat orientation = kQuatIdentity; // looks along +Y
    f32 focusHeight = 1.0f;
    bool offersFocus = true;
};

enum class Wall {
    None,
    Behind,      // across the view 2.75 behind the target, wider than the probes reach
    RightBehind, // a hand's width behind the target
    LeftSide,    // along the view on its left, 0.75 out: only the outer left probe reaches it
};

inline void addWallBehind(resbuild::PhysicsPackfile& recipe)
{
    recipe.addBody("wall", recipe.addBox(10, 0.25f, 5), phys::MOTION_FIXED, 0, -3.0f, 2.5f, 0);
}

inline void addWallRightBehind(resbuild::PhysicsPackfile& recipe)
{
    recipe.addBody("wall", recipe.addBox(10, 0.25f, 5), phys::MOTION_FIXED, 0, -0.35f, 2.5f, 0);
}

inline void addWallOnTheLeft(resbuild::PhysicsPackfile& recipe)
{
    recipe.addBody("wall", recipe.addBox(0.25f, 4.5f, 5), phys::MOTION_FIXED, -1.0f, -5.5f, 2.5f, 0);
}

inline resbuild::PhysicsPackfile levelRecipe(Wall wall)
{
    switch (wall) {
    case Wall::Behind:
        return PhysicsLevel::floorWith(addWallBehind);
    case Wall::RightBehind:
        return PhysicsLevel::floorWith(addWallRightBehind);
    case Wall::LeftSide:
        return PhysicsLevel::floorWith(addWallOnTheLeft);
    case Wall::None:
        break;
    }
    return PhysicsLevel::floorDesc();
}

// The camera starts 7 behind the target at focus height, looking along +Y at it.
struct FollowScene {
    explicit FollowScene(Wall wall = Wall::None) : level(levelRecipe(wall))
    {
        scene.cameraStack = &stack;
        cameraData() = CameraData::defaults();
        prepareBehaviorPools();
        clearTurnInput();
        camera = std::make_unique<ZUvoCam_3Platformer>();
        camera->getCamera()->setPlacement({0.0f, -7.0f, 2.0f}, kQuatIdentity, nullptr);
        camera->Cameraman::setTarget(&target);
    }
    ~FollowScene()
    {
        camera.reset();
        destroyBehaviorInstances();
        clearTurnInput();
        cameraData() = CameraData::defaults();
        scene.cameraStack = nullptr;
    }

    static void clearTurnInput() { setTurnInput(0); }
    // -1 holds button 8, +1 button 9, 0 neither.
    static void setTurnInput(int turn)
    {
        PadState& pad = InputManager::instance()->pad(0);
        pad.value[8] = turn < 0 ? 1.0f : 0.0f;
        pad.value[9] = turn > 0 ? 1.0f : 0.0f;
    }

    ZUvoBeh_Cam_3Platformer& startFollow()
    {
        follow = static_cast<ZUvoBeh_Cam_3Platformer*>(camera->startById(kPlatformerFollowBehavior).target());
        return *follow;
    }
    // onFirstUpdate, then frames of update, as the behaviour's ticks run them.
    void run(int frames, f32 dt = kStep)
    {
        if (follow->firstUpdatePending) {
            follow->firstUpdatePending = 0;
            follow->onFirstUpdate();
        }
        for (int i = 0; i < frames; ++i)
            follow->update(dt);
    }
    Vec3 cameraPosition() const
    {
        Vec3 p;
        camera->getCamera()->getPosition(p);
        return p;
    }

    scenetest::SceneContextScope scene;
    CameraStack stack;
    PhysicsLevel level;
    Followed target;
    std::unique_ptr<ZUvoCam_3Platformer> camera;
    ZUvoBeh_Cam_3Platformer* follow = nullptr;
};

} // namespace followtest
