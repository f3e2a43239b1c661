// Game objects for tests and benchmarks: a plain one, a plain one of the game's own base class, and
// one that writes its updates, suspends, resumes and destruction into a journal, and runs an action
// of the test's in its update.
#pragma once

#include "gameobject/GameObject.h"
#include "gameobject/GameObjectBase.h"
#include "gameobject/behavior/Behavior.h"
#include "gameobject/behavior/BehaviorCommand.h"

#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace objecttest {

struct Journal {
    void add(const std::string& word) { text += (text.empty() ? "" : " ") + word; }
    std::string take() { return std::exchange(text, std::string()); }
    std::string text;
};

// A behaviour that counts its updates.
class Counting : public BehaviorBase {
public:
    explicit Counting(BehaviorCommand& command) : BehaviorBase(command) {}
    void update(f32) override { ++updates; }
    int updates = 0;
};

// An object with no interfaces, standing at the origin without a cell.
class PlainObject : public fw::GameObjectBase {
public:
    bool getInterface(s32, void*& out) override
    {
        out = nullptr;
        return false;
    }
    bool queryInterface(s32, void*& out) override
    {
        out = nullptr;
        return false;
    }
    Quat getOrientation() const override { return kQuatIdentity; }
    void getPosition(Vec3& out) const override { out = {0.0f, 0.0f, 0.0f}; }
    zym::Cell* getCell() const override { return nullptr; }
    const char* getTypeName() const override { return "PlainObject"; }
};

// A game object of the game's own base class, with nothing of a derived kind.
class PlainGameObject : public GameObject {
public:
    const char* getTypeName() const override { return "PlainGameObject"; }
};

// Named by the test; its journal lives longer than the object.
class Thing : public PlainObject {
public:
    Thing(Journal& journal, std::string name) : journal(journal), name(std::move(name)) {}
    ~Thing() override
    {
        journal.add("~" + name);
        if (onDestroy) {
            const std::function<void()> run = std::move(onDestroy);
            run();
        }
    }

    const char* getTypeName() const override { return "Thing"; }
    void onSuspend() override { journal.add(name + ".suspend"); }
    void onResume() override { journal.add(name + ".resume"); }
    void update(f32 dt) override
    {
        char text[64];
        std::snprintf(text, sizeof text, "%s.u%g", name.c_str(), double(dt));
        journal.add(text);
        updates.push_back(dt);
        if (action)
            action();
    }
    bool createBehavior(BehaviorCommand& command, BehaviorBase*& behavior) override
    {
        started = new Counting(command);
        behavior = started;
        return true;
    }

    Journal& journal;
    std::string name;
    std::function<void()> action;
    std::function<void()> onDestroy;
    std::vector<f32> updates;    // the time of each update
    Counting* started = nullptr; // the last behaviour made
};

} // namespace objecttest
