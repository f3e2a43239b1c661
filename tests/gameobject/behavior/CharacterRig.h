// A placed game object with a character body whose control records what the character
// behaviours ask of it: interfaces 2 and 5 answer the control, 6 the same control as a two-legged
// one, 0 its warp. The control only records and keeps its state; nothing moves the character but
// the test.
#pragma once

#include "body/AnimChannel.h"
#include "body/CharacterKind.h"
#include "body/Critter.h"
#include "control/ZUvoBipedControl.h"
#include "gameobject/GameObject.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace rigtest {

class RecordingBiped final : public ZUvoBipedControl {
public:
    void setMoveDirection(const Vec3& dir) override
    {
        note("dir", dir.x, dir.y);
        ZUvoBipedControl::setMoveDirection(dir);
    }
    void moveToward(const Vec3& point) override
    {
        note("toward", point.x, point.y);
        ZUvoBipedControl::moveToward(point);
    }
    void setMoveSpeed(f32 fraction, bool smooth) override
    {
        note("speed", fraction, smooth ? 1.0f : 0.0f);
        speed = fraction; // no gait to play
    }
    void strafe(f32 rate) override
    {
        note("strafe", rate);
        speed = rate;
        strafing = true;
    }
    void startFidget() override
    {
        calls.push_back("fidget");
        if (fidgetAnim)
            playAnim(fidgetAnim, PLAY_RESTART);
    }
    void reset() override
    {
        calls.push_back("reset");
        if (idleAnim)
            playAnim(idleAnim, PLAY_RESTART);
    }
    bool isIdleAnim(int animId) const override { return idleAnim && animId == idleAnim; }
    bool isFidgetAnimation(int animId) const override { return fidgetAnim && animId == fidgetAnim; }
    void update(f32) override {}

    // The calls since the last take, comma-separated: "dir x y", "speed v smooth", "strafe v"...
    // (negative zeros print as 0).
    std::string take()
    {
        std::string all;
        for (const std::string& call : calls)
            all += (all.empty() ? "" : ", ") + call;
        calls.clear();
        return all;
    }

    std::vector<std::string> calls;
    int idleAnim = 0;   // 0: none
    int fidgetAnim = 0; // 0: none

private:
    void note(const char* what, f32 a)
    {
        char text[64];
        std::snprintf(text, sizeof text, "%s %g", what, double(a + 0.0f));
        calls.push_back(text);
    }
    void note(const char* what, f32 a, f32 b)
    {
        char text[64];
        std::snprintf(text, sizeof text, "%s %g %g", what, double(a + 0.0f), double(b + 0.0f));
        calls.push_back(text);
    }
};

class Character final : public GameObject {
public:
    // With setUp the body makes its physics frame and control as the game does; the recording
    // control then takes the made control's place.
    Character(const AnimatedThingInit& init, bool setUp)
    {
        body = std::make_unique<Critter>(init);
        if (setUp)
            body->setup(init);
        delete body->control;
        control = new RecordingBiped;
        body->control = control;
        control->attach(body.get());
    }

    const char* getTypeName() const override { return "Character"; }
    ZUvoCritter* getCritter() const override { return body.get(); }
    void getPosition(Vec3& out) const override { out = body->getPosition(); }
    Quat getOrientation() const override { return body->getOrientation(); }
    zym::Cell* getCell() const override { return nullptr; }
    bool queryInterface(s32 interfaceId, void*& out) override
    {
        ZUvoCritterControl* answer = answersControl ? control : nullptr;
        switch (interfaceId) {
        case 0:
            out = answer ? static_cast<WarpTarget*>(answer) : nullptr;
            break;
        case 2:
        case 5:
            out = answer;
            break;
        case 6:
            out = answer ? answer->asBipedControl() : nullptr;
            break;
        default:
            return GameObject::queryInterface(interfaceId, out);
        }
        return out != nullptr;
    }

    void standAt(const Vec3& at) { body->translate(at - body->getPosition()); }
    Vec3 position() const { return body->getPosition(); }

    std::unique_ptr<Critter> body;
    RecordingBiped* control = nullptr; // owned by the body
    bool answersControl = true;
};

} // namespace rigtest
