// An object whose behaviour set makes probe behaviours that write what happens to them into a
// journal, and runs an action of the test's in their updates.
#pragma once

#include "gameobject/behavior/Behavior.h"
#include "gameobject/behavior/BehaviorCommand.h"
#include "tests/support/GameObjects.h"

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <utility>

namespace behaviortest {

// Words separated by spaces, in the order they were added.
struct Journal {
    void add(const std::string& word) { text += (text.empty() ? "" : " ") + word; }
    std::string take() { return std::exchange(text, std::string()); }
    std::string text;
};

class Probe;
using ProbeAction = std::function<void(Probe&)>;

// Named "b<id>". Works on the command's object value, or on the object of its set without one.
class Probe : public GameObjectBehavior {
public:
    Probe(BehaviorCommand& command, GameObject* target, Journal& journal, ProbeAction action)
        : GameObjectBehavior(command, target), name("b" + std::to_string(command.id)), journal(journal),
          action(std::move(action))
    {}
    ~Probe() override { journal.add("~" + name); }

    void onFirstUpdate() override { journal.add(name + ".first"); }
    void update(f32 seconds) override
    {
        char text[32];
        std::snprintf(text, sizeof text, "%s.u%g", name.c_str(), double(seconds));
        journal.add(text);
        ++updates;
        if (action) {
            const ProbeAction run = action;
            run(*this);
        }
    }
    void onSuspend() override { journal.add(name + ".suspend"); }
    void onResume() override { journal.add(name + ".resume"); }
    void onStop() override
    {
        journal.add(name + ".stop");
        if (stopAction) {
            const ProbeAction run = stopAction;
            run(*this);
        }
    }

    std::string name;
    Journal& journal;
    ProbeAction action;
    ProbeAction stopAction;
    int updates = 0;
};

constexpr s32 kUnknownBehavior = 99; // the actor makes none of this id

class Actor : public objecttest::PlainGameObject {
public:
    // The behaviours go before the journal they write into.
    ~Actor() override { destroyAllStacks(); }

    // The tests step the behaviour set through the object's update.
    void update(f32 dt) override { BehaviorSet::update(dt); }

    bool createBehavior(BehaviorCommand& command, BehaviorBase*& behavior) override
    {
        if (command.id == kUnknownBehavior)
            return false;
        HandleTarget* target = nullptr;
        command.readObject(target);
        const auto action = actions.find(command.id);
        behavior = new Probe(command, target ? static_cast<GameObject*>(target) : this, journal,
                             action == actions.end() ? ProbeAction() : action->second);
        return true;
    }

    // Starts a behaviour of that id on a stack of its own; its probe, null when none was made.
    Probe* start(s32 id, SharedFlag** flagHolder = nullptr, s32 interval = 1)
    {
        BehaviorCommand command(id, flagHolder, interval);
        return static_cast<Probe*>(startBehavior(command).target());
    }

    Journal journal;
    std::map<s32, ProbeAction> actions; // by behaviour id, run in each update
};

} // namespace behaviortest
