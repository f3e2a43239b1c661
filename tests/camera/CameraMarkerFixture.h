// The world of the marker and rail camera tests: a platformer camera on a camera stack, a target
// that answers a focus, markers and marker groups in the marker registry, two cells "yard" (x < 5)
// and "hall" (x > 5) joined by a portal, and the level scripts started, as they run.
#pragma once

#include "body/ZUvoCritterControl.h"
#include "camera/CameraData.h"
#include "camera/ZUvoCam_3Platformer.h"
#include "camera/adapter/CameramanCamera.h"
#include "gameobject/GameObjTempl.h"
#include "gameobject/GameObjectManager.h"
#include "gameobject/behavior/Behavior.h"
#include "gameobject/behavior/BehaviorCommand.h"
#include "scene/CameraStack.h"
#include "scene/World.h"
#include "tests/scene/SceneContextScope.h"
#include "tests/scene/SceneFixtures.h"
#include "tests/script/ScriptFixture.h"
#include "tests/support/GameObjects.h"
#include "tests/support/PropSets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <list>
#include <memory>
#include <string>
#include <vector>

namespace cameratest {

// Stands where the test puts it, in the cell it is given; answers interface 4 (the focus) with
// its focus point while hasFocus is set.
class FocusTarget : public objecttest::PlainObject, public AimTarget {
public:
    bool queryInterface(s32 interfaceId, void*& out) override
    {
        out = nullptr;
        if (interfaceId != Cameraman::kInterfaceFocus || !hasFocus)
            return false;
        out = static_cast<AimTarget*>(this);
        return true;
    }
    void getPosition(Vec3& out) const override { out = position; }
    zym::Cell* getCell() const override { return cell; }
    void getAimTransform(f32 out[7]) override
    {
        const f32 transform[7] = {focus.x, focus.y, focus.z, 0.0f, 0.0f, 0.0f, 1.0f};
        std::copy(transform, transform + 7, out);
    }
    // Both the position and the focus.
    void standAt(const Vec3& at)
    {
        position = at;
        focus = at;
    }

    Vec3 position = {0.0f, 0.0f, 0.0f};
    Vec3 focus = {0.0f, 0.0f, 0.0f};
    bool hasFocus = true;
    zym::Cell* cell = nullptr;
};

inline ::testing::AssertionResult near(const Vec3& actual, const Vec3& expected, f32 tolerance = 1e-4f)
{
    const Vec3 d = actual - expected;
    if (std::fabs(d.x) <= tolerance && std::fabs(d.y) <= tolerance && std::fabs(d.z) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") is not (" << expected.x << ", "
           << expected.y << ", " << expected.z << ")";
}

// q and -q are the same rotation.
inline ::testing::AssertionResult sameRotation(const Quat& a, const Quat& b, f32 tolerance = 1e-4f)
{
    const f32 dot = std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w);
    if (std::fabs(dot - 1.0f) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "(" << a.x << ", " << a.y << ", " << a.z << ", " << a.w << ") is not (" << b.x << ", " << b.y
           << ", " << b.z << ", " << b.w << ")";
}

class CameraMarkerFixture : public ScriptFixture {
protected:
    void SetUp() override
    {
        ScriptFixture::SetUp();
        scripts.attach(L);
        scene.cameraStack = &stack;
        scenetest::ensureScratchArea();
        cells.init(level.definition(), 0);
        scene.cellTable = &cells;
        cameraData() = CameraData::defaults();
        camera = std::make_unique<ZUvoCam_3Platformer>();
        target.cell = cell("yard");
        camera->Cameraman::setTarget(&target);
    }
    void TearDown() override
    {
        behaviors.clear();
        camera.reset();
        groups.clear();
        markers.clear();
        MarkerManager::instance().reset();
        GameObjectManager::instance().player.reset();
        cameraData() = CameraData::defaults();
        scene.cellTable = nullptr;
        scene.cameraStack = nullptr;
        scripts.detach();
        ScriptFixture::TearDown();
    }

    zym::Cell* cell(const char* name) { return cells.findCellByName(name); }

    // A registered marker at the position, turned by the orientation, with text properties.
    Marker& addMarker(s32 id, const Vec3& at, std::initializer_list<PropText> properties = {},
                      const Quat& orientation = kQuatIdentity)
    {
        propSets.push_back(makePropSet("", "", properties));
        markers.emplace_back(std::make_unique<Marker>());
        Marker& marker = *markers.back();
        marker.id = id;
        mat44FromQuatTranslation(marker.transform, at, orientation);
        marker.props.parent = propSets.back().get();
        MarkerManager::instance().registerMarker(&marker);
        return marker;
    }
    MarkerGroup& addGroup(const char* name, std::vector<s32> ids)
    {
        groups.emplace_back(std::make_unique<MarkerGroup>());
        MarkerGroup& group = *groups.back();
        group.name = name;
        group.ids = std::move(ids);
        MarkerManager::instance().registerGroup(&group);
        return group;
    }

    // A behaviour made as the platformer camera's creation makes it, kept until the test ends.
    template <typename Behavior> Behavior& start(BehaviorCommand& command)
    {
        auto* made = new Behavior(camera.get(), command);
        behaviors.emplace_back(made);
        return *made;
    }

    I_CAMERA& view() { return *camera->getCamera(); }
    Vec3 eye()
    {
        Vec3 out;
        view().getPosition(out);
        return out;
    }
    Quat aim()
    {
        Quat out;
        view().getOrientation(out);
        return out;
    }
    void placeCamera(const Vec3& at, const Quat& orientation = kQuatIdentity, zym::Cell* in = nullptr)
    {
        view().setPlacement(at, orientation, in);
    }
    // The level scripts started since the last call, in order.
    std::vector<std::string> ran()
    {
        std::vector<std::string> names = scripts.ran();
        scripts.forget();
        return names;
    }

    LevelScriptsRan scripts;
    CameraStack stack;
    scenetest::SceneContextScope scene;
    // The portal in the plane x = 5 joins the yard (x < 5) and the hall (x > 5).
    scenetest::LevelBlock level{{scenetest::namedCell("yard"), scenetest::namedCell("hall")},
                                {scenetest::wallPortal(5.0f, 50.0f, 1, 0)}};
    zym::World cells;
    FocusTarget target;
    std::unique_ptr<ZUvoCam_3Platformer> camera;
    std::vector<std::unique_ptr<ZUvoGameObjectGenProps>> propSets;
    std::vector<std::unique_ptr<Marker>> markers;
    std::vector<std::unique_ptr<MarkerGroup>> groups;
    std::vector<std::unique_ptr<BehaviorBase>> behaviors;
};

} // namespace cameratest
