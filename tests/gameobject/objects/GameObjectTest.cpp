/*
 * Checks that messages sent to a GameObject become the right behaviour commands and that the
 * behaviours they start run, replace one another and stop as expected. Actor writes down each
 * command before it is carried out, so a test can compare the request first and then look at what
 * is running. A message that starts its behaviour and names a callback gives two commands: the
 * behaviour, and then id 55, a watcher that receives that behaviour and the callback's name. The
 * pools must be filled before behaviours are made and emptied after the actor is gone.
 */
#include "gameobject/GameObject.h"

#include "GameObjectFixtures.h"
#include "core/RTTI.h"
#include "gameobject/ObjectMessage.h"
#include "gameobject/SharedFlag.h"
#include "gameobject/behavior/Behavior.h"
#include "gameobject/behavior/CallScriptOnDone.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using placedtest::Actor;
using placedtest::PooledObjects;
using Values = std::vector<std::string>;

using GameObjectMessages = PooledObjects;

// The on-done watchers of the object, as (watched behaviour, callback name).
std::vector<std::pair<BehaviorBase*, std::string>> watchersOf(Actor& actor)
{
    std::vector<std::pair<BehaviorBase*, std::string>> found;
    for (BehaviorBase* behavior = actor.firstById(55); behavior; behavior = actor.nextById(55)) {
        // The cast relies on id 55 being made as this class; the last test checks the name of what
        // that id creates.
        auto* watcher = static_cast<BEHCallCndScr_OnDone_Beh*>(behavior);
        found.emplace_back(watcher->watched.target(), watcher->callback);
    }
    return found;
}

// The order is fixed by the data: the watcher takes the animation as its first value, so the
// animation must have been made before the second command can be built.
TEST_F(GameObjectMessages, PlayAnimStartsTheAnimationAndThenItsOnDoneWatcher)
{
    Actor actor;
    PlayAnimMessage message;
    setMessageText(message.animName, "wave");
    message.animLoop = 1;
    message.animFadeInTime = 0.25f;
    setMessageText(message.onDone, "onWaved");

    EXPECT_TRUE(actor.handleMessage(message));
    ASSERT_EQ(actor.commands.size(), 2u);
    EXPECT_EQ(actor.commands[0].id, 17);
    // The animation's name, loop flag and fade-in time, in that order: a loop value of 1 is passed
    // as a bool and 0.25 as a float.
    EXPECT_EQ(actor.commands[0].values, (Values{"s:wave", "b:1", "f:0.25"}));
    EXPECT_EQ(actor.commands[1].id, 55);
    EXPECT_EQ(actor.commands[1].values, (Values{"o", "s:onWaved"}));

    BehaviorBase* anim = actor.firstById(17);
    ASSERT_NE(anim, nullptr);
    EXPECT_STREQ(anim->getName(), "PlayAnim");
    ASSERT_EQ(actor.commands[1].objects.size(), 1u);
    EXPECT_EQ(actor.commands[1].objects[0], static_cast<HandleTarget*>(anim)) << "it watches the animation";
    const auto watchers = watchersOf(actor);
    ASSERT_EQ(watchers.size(), 1u);
    EXPECT_EQ(watchers[0].first, anim);
    EXPECT_EQ(watchers[0].second, "onWaved");
}

TEST_F(GameObjectMessages, PlayAnimOfACombatCharacterCarriesEightValues)
{
    Actor actor;
    // Makes the actor's asKind answer for Combat. The command then has five further values after
    // the usual name, loop flag and fade-in time.
    actor.combat = true;
    PlayAnimMessage message;
    setMessageText(message.animName, "swing");
    EXPECT_TRUE(actor.handleMessage(message));
    ASSERT_EQ(actor.commands.size(), 1u) << "no callback: no watcher";
    EXPECT_EQ(actor.commands[0].values,
              (Values{"s:swing", "b:0", "f:0", "b:0", "b:0", "f:0", "f:1", "s:bp_idle"}));
}

// True means that the message was understood, not that something was started. The callback is
// dropped along with the animation, since a watcher would have nothing to watch.
TEST_F(GameObjectMessages, PlayAnimWithAnEmptyNameIsAnsweredAndStartsNothing)
{
    Actor actor;
    PlayAnimMessage message;
    setMessageText(message.onDone, "never");
    EXPECT_TRUE(actor.handleMessage(message));
    EXPECT_TRUE(actor.commands.empty());
    EXPECT_EQ(actor.nth(0), nullptr);
}

TEST_F(GameObjectMessages, EachMessageBuildsTheCommandOfItsBehaviour)
{
    struct Case {
        const char* name;
        ObjectMessage* message;
        s32 id;
        Values values;
    };
    PlayDialogMessage dialog;
    setMessageText(dialog.soundRes, "folder/line");
    setMessageText(dialog.onDone, "onSpoken");
    // One message type serves three behaviours, and the id given here selects which: turning
    // becomes 11, moving 12 and navigating 14.
    PointMessage turn(kMessageTurnToPoint);
    turn.point = {1.0f, 2.0f, 3.0f};
    // The turn's speed is converted on its way into the command: 0.5 arrives as 150, while the
    // speeds of move, navigate and route arrive as they were set.
    turn.speed = 0.5f;
    setMessageText(turn.onArrive, "onTurned");
    PointMessage move(kMessageMoveToPoint);
    move.point = {4.0f, 5.0f, 6.0f};
    move.speed = 2.0f;
    setMessageText(move.onArrive, "onMoved");
    PointMessage navigate(kMessageNavigateToPoint);
    navigate.point = {7.0f, 8.0f, 9.0f};
    navigate.speed = 3.0f;
    setMessageText(navigate.onArrive, "onNavigated");
    FollowRouteMessage route;
    setMessageText(route.routeStart, "route_a");
    route.forwardOnRoute = 1;
    route.moveSpeed = 1.5f;
    setMessageText(route.onArrive, "onRouted");
    Case cases[] = {
        {"dialogue", &dialog, 16, {"s:folder/line", "fn", "b:1"}},
        {"turn", &turn, 11, {"v:1,2,3", "f:150"}},
        {"move", &move, 12, {"v:4,5,6", "f:2"}},
        {"navigate", &navigate, 14, {"v:7,8,9", "f:3"}},
        {"route", &route, 54, {"s:route_a", "b:1", "f:1.5"}},
    };
    // In the same order as the cases, since index moves along with the loop.
    const char* callbacks[] = {"onSpoken", "onTurned", "onMoved", "onNavigated", "onRouted"};
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new actor for each case, so that the two commands belong to this message alone and no
        // earlier walk is there to be replaced.
        Actor actor;
        EXPECT_TRUE(actor.handleMessage(*c.message));
        ASSERT_EQ(actor.commands.size(), 2u);
        EXPECT_EQ(actor.commands[0].id, c.id);
        EXPECT_EQ(actor.commands[0].values, c.values);
        EXPECT_EQ(actor.commands[1].id, 55);
        EXPECT_EQ(actor.commands[1].values, (Values{"o", std::string("s:") + callbacks[index]}));
        const auto watchers = watchersOf(actor);
        ASSERT_EQ(watchers.size(), 1u);
        EXPECT_EQ(watchers[0].first, actor.firstById(c.id));
        ++index;
    }
}

// The second message starts id 54 while the first one started id 12, so a new walk must remove
// walks of other ids too, and their watchers with them. Otherwise "onFirst" could still be called
// for a walk that was replaced.
TEST_F(GameObjectMessages, ANewWalkRemovesTheRunningWalkAndItsCallback)
{
    Actor actor;
    PointMessage first(kMessageMoveToPoint);
    setMessageText(first.onArrive, "onFirst");
    actor.handleMessage(first);
    // Held weakly because the walk may be deleted once it is removed; a plain pointer could not be
    // tested afterwards.
    WeakObjectRef<BehaviorBase> firstWalk(actor.firstById(12));
    ASSERT_NE(firstWalk.target(), nullptr);

    FollowRouteMessage route;
    setMessageText(route.routeStart, "r");
    setMessageText(route.onArrive, "onRoute");
    actor.handleMessage(route);

    EXPECT_FALSE(actor.contains(12)) << "the walk was removed";
    // Either outcome is right: the walk has been deleted already, or it is stopped and waiting for
    // its stack to delete it.
    EXPECT_TRUE(firstWalk.target() == nullptr || firstWalk.target()->stopped);
    const auto watchers = watchersOf(actor);
    ASSERT_EQ(watchers.size(), 1u) << "only the new callback is left";
    EXPECT_EQ(watchers[0].second, "onRoute");
    EXPECT_EQ(watchers[0].first, actor.firstById(54));
}

TEST_F(GameObjectMessages, StopBehaviorKillsEveryBehaviourOfTheIdAndTheirWatchersOnly)
{
    Actor actor;
    PlayAnimMessage anim;
    setMessageText(anim.animName, "a");
    setMessageText(anim.onDone, "onAnim");
    actor.handleMessage(anim);
    // The same message again adds a second animation with its own watcher. With the dialogue's
    // watcher that makes three of id 55, of which stopping id 17 must remove exactly two.
    actor.handleMessage(anim);
    PlayDialogMessage dialog;
    setMessageText(dialog.soundRes, "d");
    setMessageText(dialog.onDone, "onDialog");
    actor.handleMessage(dialog);
    BehaviorBase* first = actor.firstById(17);
    ASSERT_EQ(actor.countById(17), 2);
    ASSERT_EQ(actor.countById(55), 3);

    GameObject::stopBehavior(actor, 17);
    EXPECT_EQ(actor.countById(17), 0);
    // The behaviour has left the object's lists but is not deleted until the updateFrame below, so
    // first can still be read here.
    EXPECT_EQ(first->flag->set, 1) << "killed: its shared flag is raised";
    EXPECT_EQ(first->stopped, 1);
    const auto watchers = watchersOf(actor);
    ASSERT_EQ(watchers.size(), 1u);
    EXPECT_EQ(watchers[0].second, "onDialog");
    actor.updateFrame(1.0f / 60.0f); // the stacks delete what was removed
}

// The spoken line's subtitle goes to the start-up's row with the behaviour that speaks it.
TEST_F(GameObjectMessages, ALineAsksTheSubtitleRowWithItsSpeaker)
{
    // Static, so that the lambda can write to both without capturing anything.
    static std::string line;
    static BehaviorBase* speaker = nullptr;
    dialogueHost::setSubtitleRow([](const char* soundRes, BehaviorBase* behavior) {
        line = soundRes;
        speaker = behavior;
    });
    Actor actor;
    PlayDialogMessage dialog;
    setMessageText(dialog.soundRes, "keeper/hello");
    EXPECT_TRUE(actor.handleMessage(dialog));
    EXPECT_EQ(line, "keeper/hello");
    ASSERT_NE(speaker, nullptr);
    EXPECT_EQ(speaker, actor.firstById(16));
    // The row outlasts this test, so it is taken out again. Clearing line as well makes the second
    // message meaningful: the text would be filled again if the old row were still called.
    dialogueHost::setSubtitleRow(nullptr);
    line.clear();
    EXPECT_TRUE(actor.handleMessage(dialog)) << "without a row the line still plays";
    EXPECT_EQ(line, "");
    actor.updateFrame(1.0f / 60.0f);
}

TEST_F(GameObjectMessages, TeleportWarpsExclusivelyWithoutCallback)
{
    Actor actor;
    Actor other;
    // An animation is started first so that the test can see what an exclusive warp does to a
    // behaviour that is already running.
    PlayAnimMessage anim;
    setMessageText(anim.animName, "idle");
    actor.handleMessage(anim);
    BehaviorBase* running = actor.firstById(17);
    ASSERT_NE(running, nullptr);

    TeleportMessage teleport;
    teleport.position = {1.0f, 2.0f, 3.0f};
    teleport.orientation = {0.0f, 0.0f, 1.0f, 0.0f};
    teleport.target = &other;
    EXPECT_TRUE(actor.handleMessage(teleport));
    ASSERT_EQ(actor.commands.size(), 2u);
    EXPECT_EQ(actor.commands[1].id, 10);
    EXPECT_EQ(actor.commands[1].values, (Values{"v:1,2,3", "f:0", "f:0", "f:1", "f:0", "o"}));
    ASSERT_EQ(actor.commands[1].objects.size(), 1u);
    EXPECT_EQ(actor.commands[1].objects[0], static_cast<HandleTarget*>(&other));
    BehaviorBase* warp = actor.firstById(10);
    ASSERT_NE(warp, nullptr);
    EXPECT_STREQ(warp->getName(), "ZUvoWarpTo");
    EXPECT_EQ(actor.countById(55), 0);

    // The warp runs alone: the animation's stack is parked, out of the ring, until it has ended.
    std::vector<const FrameRing*> stacks;
    // The stacks form a closed ring with the actor's own member as its head, so the walk ends when
    // it comes back to that head.
    for (const FrameRing* at = actor.ring.next; at != &actor.ring; at = at->next)
        stacks.push_back(at);
    // Two behaviours are alive but only one stack is linked, and it is not the animation's. Were
    // both linked, the animation would keep running during the warp.
    ASSERT_EQ(stacks.size(), 1u);
    EXPECT_NE(stacks[0], static_cast<const FrameRing*>(running->startStack));
    // One frame is enough for the warp to finish and leave the object.
    actor.updateFrame(1.0f / 60.0f);
    EXPECT_FALSE(actor.contains(10));
}

// A message that is not the object's own must answer false and build no command, unlike an
// animation without a name, which starts nothing but still answers true.
TEST_F(GameObjectMessages, OnlyTheObjectsOwnMessagesAreHandled)
{
    Actor actor;
    for (s32 id : {0, 13, 15, 16, 19, 25, 100}) {
        ObjectMessage message(id);
        EXPECT_FALSE(actor.handleMessage(message)) << id;
    }
    EXPECT_TRUE(actor.commands.empty());
}

TEST(GameObject, CreatesItsThreeBehavioursFromTheirPoolsAndAnswersItself)
{
    // This test does not use the fixture, so it fills and empties the pools itself. The inner
    // block destroys the actor, and its behaviours with it, while the pools still exist.
    prepareBehaviorPools();
    {
        Actor actor;
        const std::pair<s32, const char*> cases[] = {
            {54, "BEHFollow_Marker_Group"}, {55, "BEHCallCndScr_OnDone_Beh"},
            {56, "BEHDelayed_AnimPlay"},    {17, "PlayAnim"},
            {8, "StartDecisionMaker"},      {21, "KillObject"},
        };
        for (const auto& [id, name] : cases) {
            BehaviorBase* made = actor.startById(id).target();
            ASSERT_NE(made, nullptr) << id;
            EXPECT_STREQ(made->getName(), name);
        }
        EXPECT_EQ(actor.asGameObject(), &actor);
        EXPECT_EQ(actor.asKind(GameObjectKind::ComplexObject), nullptr);
        // Actor has no class record of its own, so the one found through the object is
        // GameObject's.
        EXPECT_STREQ(actor.getClassRecord().name, "GameObject");
        EXPECT_STREQ(actor.getClassRecord().baseName, "ZUvoGameObject");
        EXPECT_EQ(fw::RTTI::findByName("GameObject"), &GameObject::classRecord());
    }
    destroyBehaviorInstances();
}

} // namespace
