// Fighting characters with real attack-slot coordinators, the general AI settings restored after
// each test, a camera the tests can place, and the shared random generator pinned to given draws.
//
//     setSettings(2.0f, 4.0f, 5.0f, 15.0f);   // ring radius 2..4 over camera distances 5..15
//     Combat* hero = character("ctl_fighter");
//     AttackSlotCoordinator& ring = slotsOf(*hero);
//     pinDraws({1, 0, 3, 2, 0});              // the next randomFloat(4) calls give 1.x, 0.x, ...
#pragma once

#include "ai/AttackSlotCoordinator.h"
#include "ai/stats/AIStats.h"
#include "combat/Combat.h"
#include "core/Random.h"
#include "scene/CameraStack.h"
#include "scene/SceneContext.h"
#include "tests/combat/CombatLifeFixture.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace slottest {

class PlacedCamera final : public CameraObject {
public:
    zym::Cell* currentCell() const override { return nullptr; }
    Vec3 position() const override { return at; }
    Vec3 at = {0.0f, 0.0f, 0.0f};
};

inline CombatAttackSlots* makeCoordinator(Combat& owner)
{
    return new AttackSlotCoordinator(owner);
}

class SlotWorld : public lifetest::LifeWorld {
protected:
    void SetUp() override
    {
        LifeWorld::SetUp();
        savedSettings = AIGeneralSettings::instance();
        AIGeneralSettings::instance() = AIGeneralSettings{};
        combatBrainHost::setMakers(combatBrainHost::makeBrainQuery(), makeCoordinator);
        savedScene = sceneContext();
        SceneContext* scene = savedScene ? savedScene : &ownScene;
        savedStack = scene->cameraStack;
        scene->cameraStack = &cameras;
        setSceneContext(scene);
    }
    void TearDown() override
    {
        LifeWorld::TearDown();
        (savedScene ? savedScene : &ownScene)->cameraStack = savedStack;
        setSceneContext(savedScene);
        if (randomPinned)
            setGlobalRandom(savedRandom);
        AIGeneralSettings::instance() = savedSettings;
    }

    static void setSettings(f32 radiusMin, f32 radiusMax, f32 nearCamera, f32 farCamera)
    {
        AIGeneralSettings& settings = AIGeneralSettings::instance();
        settings.groupAttackRadiusMin = radiusMin;
        settings.groupAttackRadiusMax = radiusMax;
        settings.groupAttackRadiusMinCameraDistance = nearCamera;
        settings.groupAttackRadiusMaxCameraDistance = farCamera;
    }
    static AttackSlotCoordinator& slotsOf(Combat& character)
    {
        return *static_cast<AttackSlotCoordinator*>(character.attackSlots.get());
    }
    void showCamera(const Vec3& at)
    {
        camera.at = at;
        if (cameras.top() != &camera)
            cameras.push(&camera);
    }
    // Each value is the integer part of the next randomFloat(4).
    void pinDraws(std::initializer_list<u32> draws)
    {
        // next() hands out word[i] ^ word[i + 103]: with the later words 0, the first words come
        // out as written.
        for (u32& w : pinned.word)
            w = 0;
        u32 i = 0;
        for (u32 d : draws)
            pinned.word[i++] = (d << 30) | 0x1000u;
        pinned.index = 0;
        Random* previous = setGlobalRandom(&pinned);
        if (!randomPinned)
            savedRandom = previous;
        randomPinned = true;
    }

    AIGeneralSettings savedSettings;
    SceneContext ownScene;
    SceneContext* savedScene = nullptr;
    CameraStack* savedStack = nullptr;
    CameraStack cameras;
    PlacedCamera camera;
    Random pinned;
    Random* savedRandom = nullptr;
    bool randomPinned = false;
};

} // namespace slottest
