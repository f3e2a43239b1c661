// A level for the actor and effect command tests: the level's data scripts hand in templates,
// groups and markers through the "cnd_" functions, and each spawned template becomes a recorder,
// a game object (a real actor without a body for "actor") that writes every message, delayed animation and
// view call it receives into one journal, under its template's name. The template's type picks the kinds the
// object answers: "actor", "effect"; anything else answers none, but "prop" spawns a real breakable prop
// (without an effect) that journals its messages and shakes. A template of
// type "animated" spawns a real animated effect, unplaced, that writes its messages into the journal too. A
// live object stands 10 units above its template's placement.
#pragma once

#include "app/Application.h"
#include "gameobject/GameObjTempl.h"
#include "gameobject/GameObject.h"
#include "gameobject/GameObjectManager.h"
#include "gameobject/LevelObjects.h"
#include "gameobject/ObjectMessage.h"
#include "gameobject/behavior/BehaviorCommand.h"
#include "script/LevelScriptData.h"
#include "script/LevelScriptManager.h"
#include "script/commands/ScriptCommands.h"
#include "tests/script/ScriptFixture.h"
#include "world/GOBEffectAnimated.h"
#include "world/characters/Actor.h"
#include "world/smashables/GOBSmashable.h"

#include <cstdio>
#include <string>
#include <vector>

namespace commandlevel {

inline std::vector<std::string>& journal()
{
    static std::vector<std::string> entries;
    return entries;
}

inline std::string format(const char* fmt, double a = 0, double b = 0, double c = 0)
{
    char text[128];
    std::snprintf(text, sizeof text, fmt, a, b, c);
    return text;
}

inline std::string point(const Vec3& v)
{
    return format("%g,%g,%g", v.x, v.y, v.z);
}

// One line per message, the fields in order.
inline std::string describe(const ObjectMessage& message)
{
    switch (message.id) {
    case kMessagePlayAnim: {
        const auto& m = static_cast<const PlayAnimMessage&>(message);
        return std::string("anim ") + m.animName + format(" loop=%g fade=%g", m.animLoop, m.animFadeInTime) +
               " done=" + m.onDone;
    }
    case kMessagePlayDialog: {
        const auto& m = static_cast<const PlayDialogMessage&>(message);
        return std::string("dialog ") + m.soundRes + " done=" + m.onDone;
    }
    case kMessageHeadLook: {
        const auto& m = static_cast<const HeadLookMessage&>(message);
        return std::string("look object=") + (m.targetObject ? "live" : "none") +
               " template=" + (m.targetTemplate ? m.targetTemplate->name : "none") +
               " marker=" + (m.targetMarker ? format("%g", m.targetMarker->id) : "none");
    }
    case kMessageTurnToPoint:
    case kMessageMoveToPoint:
    case kMessageNavigateToPoint: {
        const auto& m = static_cast<const PointMessage&>(message);
        const char* verb = m.id == kMessageTurnToPoint   ? "turn "
                           : m.id == kMessageMoveToPoint ? "move "
                                                         : "nav ";
        return verb + point(m.point) + format(" speed=%g", m.speed) + " done=" + m.onArrive;
    }
    case kMessageFollowRoute: {
        const auto& m = static_cast<const FollowRouteMessage&>(message);
        return std::string("route ") + m.routeStart +
               format(" forward=%g speed=%g", m.forwardOnRoute, m.moveSpeed) + " done=" + m.onArrive;
    }
    case kMessageTeleport: {
        const auto& m = static_cast<const TeleportMessage&>(message);
        return "warp " + point(m.position) +
               " q=" + point({m.orientation.x, m.orientation.y, m.orientation.z}) +
               format(",%g", m.orientation.w) + (m.cell ? " cell" : " nocell");
    }
    case kMessageEffectAnimation: {
        const auto& m = static_cast<const EffectAnimationMessage&>(message);
        return format("effect kind=%g space=%g axis=%g", m.kind, m.space, m.axis) +
               format(" time=%g ease=%g loop=%g", m.time, m.easeInOut, m.loopDelay) +
               " v=" + point(m.vector) + format(" amount=%g", m.amount) + " done=" + m.onDone;
    }
    default:
        return format("message %g", message.id);
    }
}

// Over a plain game object, or over a real actor (without a body) for the "actor" templates.
template <class Base> class RecorderOf : public Base {
public:
    RecorderOf(std::string name, std::string type, Vec3 at)
        : Base(ZUvoGameObjectInit("recorder")), name(std::move(name)), type(std::move(type)), at(at)
    {}

    const char* getTypeName() const override { return "Recorder"; }
    void getPosition(Vec3& out) const override { out = at; }
    bool handleMessage(const ObjectMessage& message) override
    {
        note(describe(message));
        return true;
    }
    // The delayed animation's command: its delay and the message it carries, read as it is made.
    bool createBehavior(BehaviorCommand& command, BehaviorBase*& behavior) override
    {
        if (command.id != 56)
            return Base::createBehavior(command, behavior);
        f32 delay = 0.0f;
        void* message = nullptr;
        const bool read = command.readFloat(delay) && command.readPointer(message) && message;
        note(read ? format("after %g: ", delay) + describe(*static_cast<const ObjectMessage*>(message))
                  : "after: unreadable");
        return false;
    }
    void* asKind(GameObjectKind kind) override
    {
        if (kind == GameObjectKind::Actor)
            return type == "actor" ? Base::asKind(kind) : nullptr;
        if (kind == GameObjectKind::EffectBased && type == "effect")
            return this;
        return nullptr;
    }
    void switchHeadLookOff() { note("head look off"); }

    void note(const std::string& what) { journal().push_back(name + ": " + what); }

    std::string name;
    std::string type;
    Vec3 at;
};

// A real breakable prop without an effect, whose messages and shakes go into the journal.
class PropRecorder : public GOBSmashable {
public:
    PropRecorder(std::string name, Vec3 at)
        : GOBSmashable(ZUvoGameObjectInit("smashable")), name(std::move(name))
    {
        readProperties(at, kQuatIdentity, {1.0f, 1.0f, 1.0f}, nullptr);
    }
    bool handleMessage(const ObjectMessage& message) override
    {
        journal().push_back(name + ": " + describe(message));
        return true;
    }
    void startShake(f32 time, f32 amplitude) override
    {
        journal().push_back(name + ": " + format("shake %g %g", time, amplitude));
        GOBSmashable::startShake(time, amplitude);
    }

    std::string name;
};

// An animated effect made without a node, so unplaced, whose messages go into the journal.
class AnimatedRecorder : public GOBEffectAnimated {
public:
    AnimatedRecorder(std::string name, Vec3 at)
        : GOBEffectAnimated(ZUvoGameObjectInit("effect_animated")), name(std::move(name))
    {
        position = at;
    }
    bool handleMessage(const ObjectMessage& message) override
    {
        journal().push_back(name + ": " + describe(message));
        return true;
    }

    std::string name;
};

inline fw::GameObjectBase* spawnRecorder(GameObjTempl& templ)
{
    const Vec3 placed = templ.getPosition();
    const Vec3 at = {placed.x, placed.y, placed.z + 10.0f};
    fw::GameObjectBase* object = nullptr;
    if (templ.typeName == "animated")
        object = new AnimatedRecorder(templ.name, at);
    else if (templ.typeName == "prop")
        object = new PropRecorder(templ.name, at);
    else if (templ.typeName == "actor")
        object = static_cast<ComplexObject*>(new RecorderOf<Actor>(templ.name, templ.typeName, at));
    else
        object = new RecorderOf<GameObject>(templ.name, templ.typeName, at);
    GameObjectManager::instance().adopt(object);
    return object;
}

struct CommandCase {
    const char* call;
    const char* expected; // the journal after it
};

// The level's path, for the subtitle lookup.
class LevelApplication : public fw::Application {};

class CommandLevel : public ScriptFixture {
protected:
    void SetUp() override
    {
        ScriptFixture::SetUp();
        journal().clear();
        installLevelObjects();
        g_gameObjTemplMgr.setSpawnHook(spawnRecorder);
        registerLevelScriptFunctions(L);
        registerLevelScriptCommands(L);
        registerGameScriptCommands(L);
        g_app = &app;
    }
    void TearDown() override
    {
        g_app = nullptr;
        GameObjectManager::instance().player.reset();
        LevelObjects::instance().destroyAll();
        setLevelScriptData(nullptr);
        g_gameObjTemplMgr.reset();
        MarkerManager::instance().reset();
        GameObjectManager::instance().flushDeletes();
        ScriptFixture::TearDown();
    }

    // Runs the script; its error text, or "" after a clean run.
    std::string script(const std::string& code) { return run(code.c_str()); }
    // What the objects noted since the last call, one entry a line.
    static std::string take()
    {
        std::string text;
        for (const std::string& entry : journal())
            text += (text.empty() ? "" : "\n") + entry;
        journal().clear();
        return text;
    }
    // Runs each call alone and compares the journal it leaves.
    template <std::size_t N> void expectCases(const CommandCase (&cases)[N])
    {
        for (const CommandCase& c : cases) {
            EXPECT_EQ(script(c.call), "") << c.call;
            EXPECT_EQ(take(), c.expected) << c.call;
        }
    }
    static fw::GameObjectBase* objectOf(const char* templateName)
    {
        const GameObjTempl* templ = g_gameObjTemplMgr.findGameObjTempl(templateName);
        return templ ? templ->getSpawned_GameObject() : nullptr;
    }

    LevelApplication app;
};

} // namespace commandlevel
