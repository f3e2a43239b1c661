// The platformer camera's tests: a scene context with a camera stack, the tuning record at its
// defaults, and stand-in behaviours for the ids the camera starts (30 to 34 from the registry, the
// camera-man's own ids from its maker). Each stand-in notes its id and the values its command
// carried; the follow stand-in (30) registers as the camera's follow control and notes the
// properties it is given.
#pragma once

#include "body/ZUvoCritterControl.h"
#include "camera/CameraData.h"
#include "camera/ZUvoCam_3Platformer.h"
#include "camera/adapter/CameramanCamera.h"
#include "gameobject/GameObjectManager.h"
#include "gameobject/behavior/Behavior.h"
#include "gameobject/behavior/BehaviorCommand.h"
#include "gameobject/behavior/BehaviorFactory.h"
#include "scene/CameraStack.h"
#include "tests/scene/SceneContextScope.h"
#include "tests/support/GameObjects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace platformertest {

// What a stand-in's command carried, one word per value: "s:text", "f:1.5", "b:1", "v:x,y,z".
inline std::string describeValues(BehaviorCommand& command)
{
    std::string out;
    char buffer[96];
    while (!command.atEnd()) {
        std::string text;
        f32 number = 0.0f;
        bool flag = false;
        f32 vector[3];
        if (command.readString(text)) {
            std::snprintf(buffer, sizeof buffer, "s:%s", text.c_str());
        } else if (command.readFloat(number)) {
            std::snprintf(buffer, sizeof buffer, "f:%g", number);
        } else if (command.readBool(flag)) {
            std::snprintf(buffer, sizeof buffer, "b:%d", flag ? 1 : 0);
        } else if (command.readVector(vector)) {
            std::snprintf(buffer, sizeof buffer, "v:%g,%g,%g", vector[0], vector[1], vector[2]);
        } else {
            std::snprintf(buffer, sizeof buffer, "?%d", command.peekTag());
            ++command.cursor;
        }
        out += (out.empty() ? "" : " ") + std::string(buffer);
    }
    return out;
}

struct Started {
    s32 id;
    std::string values;
};
inline std::vector<Started>& started()
{
    static std::vector<Started> list;
    return list;
}

class StandInBehavior : public BehaviorBase {
public:
    explicit StandInBehavior(BehaviorCommand& command) : BehaviorBase(command)
    {
        started().push_back({command.id, describeValues(command)});
    }
};

class StandInFollow : public StandInBehavior, public PlatformerCameraControl {
public:
    StandInFollow(fw::GameObjectBase* owner, BehaviorCommand& command)
        : StandInBehavior(command), camera(ZUvoCam_3Platformer::of(owner))
    {
        if (camera) {
            keptFraming = camera->keepFraming;
            camera->activeFollowProperties = this;
        }
    }
    ~StandInFollow() override
    {
        if (camera && camera->activeFollowProperties == this)
            camera->activeFollowProperties = nullptr;
    }
    void message(const char*) override {}
    void setProp(const char* name, f32 value) override
    {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%s=%g", name, value);
        props.push_back(buffer);
    }

    ZUvoCam_3Platformer* camera;
    u8 keptFraming = 0;
    std::vector<std::string> props;
};

inline BehaviorBase* makeStandIn(fw::GameObjectBase*, BehaviorCommand& command)
{
    return new StandInBehavior(command);
}
inline BehaviorBase* makeFollowStandIn(fw::GameObjectBase* owner, BehaviorCommand& command)
{
    return new StandInFollow(owner, command);
}
inline BehaviorBase* makeOwnStandIn(Cameraman&, BehaviorCommand& command)
{
    return new StandInBehavior(command);
}

// A target whose focus is a point and an orientation of the test's.
class FocusTarget : public objecttest::PlainObject, public AimTarget {
public:
    bool queryInterface(s32 interfaceId, void*& out) override
    {
        if (interfaceId != Cameraman::kInterfaceFocus)
            return objecttest::PlainObject::queryInterface(interfaceId, out);
        out = static_cast<AimTarget*>(this);
        return true;
    }
    void getAimTransform(f32 out[7]) override
    {
        const f32 transform[7] = {focus.x, focus.y, focus.z, aim.x, aim.y, aim.z, aim.w};
        std::copy(transform, transform + 7, out);
    }
    Vec3 focus{0.0f, 0.0f, 0.0f};
    Quat aim = kQuatIdentity;
};

constexpr s32 kPlatformerIds[] = {30, 31, 32, 33, 34};

class PlatformerCameraTest : public testing::Test {
protected:
    void SetUp() override
    {
        scene.cameraStack = &stack;
        cameraData() = CameraData::defaults();
        started().clear();
        BehaviorCreateRegistry& registry = BehaviorFactory::registry();
        for (int i = 0; i < 5; ++i) {
            savedCreates[i] = registry.find(kPlatformerIds[i]);
            registry.registerCreate(kPlatformerIds[i], i == 0 ? makeFollowStandIn : makeStandIn);
        }
        savedMaker = Cameraman::behaviorMaker();
        Cameraman::setBehaviorMaker(makeOwnStandIn);
    }
    void TearDown() override
    {
        Cameraman::setBehaviorMaker(savedMaker);
        for (int i = 0; i < 5; ++i)
            BehaviorFactory::registry().registerCreate(kPlatformerIds[i], savedCreates[i]);
        GameObjectManager::instance().flushDeletes();
        scene.cameraStack = nullptr;
        cameraData() = CameraData::defaults();
        started().clear();
    }

    // The ids the camera runs, in id order.
    static std::vector<s32> running(ZUvoCam_3Platformer& camera)
    {
        std::vector<s32> ids;
        for (const BehaviorSet::IndexEntry& entry : camera.byId)
            ids.push_back(entry.id);
        return ids;
    }
    static StandInFollow* followOf(ZUvoCam_3Platformer& camera)
    {
        return static_cast<StandInFollow*>(camera.activeFollowProperties);
    }
    // A command of the id with no values, started on the camera as a script command starts it.
    static void start(ZUvoCam_3Platformer& camera, s32 id)
    {
        BehaviorCommand command(id, nullptr, 1);
        camera.startBehavior(command);
    }

    CameraStack stack;
    scenetest::SceneContextScope scene;
    BehaviorCreateFunction savedCreates[5] = {};
    Cameraman::BehaviorMaker savedMaker = nullptr;
};

} // namespace platformertest
