/*
 * Checks how a ComplexObject holds several critters with one of them active, and how player
 * control, navigation, interface queries and creation parameters follow that critter. The tests
 * attach heap-made CountedCritter bodies to a Character, which takes them over, and then read
 * alpha, radius flag, categories and queue state straight from the critters. Owners and player
 * slots live in the GameObjectManager singleton that the tests share, so a Character signs itself
 * out when it is destroyed. Tests that set the scene context, the navigation makers or
 * gameScheduler reset them at their end.
 */
#include "gameobject/ComplexObject.h"

#include "ai/NavBehaviors.h"
#include "body/CharacterKind.h"
#include "combat/CombatControl.h"
#include "combat/IceDragonControl.h"
#include "control/ControlFactory.h"
#include "control/ZUvoBipedControl.h"
#include "core/GameSchedulers.h"
#include "core/RTTI.h"
#include "core/Scheduler.h"
#include "gameobject/GameObjectManager.h"
#include "gameobject/NavBehaviorHost.h"
#include "gameobject/ScriptingRegistrations.h"
#include "gameobject/SharedFlag.h"
#include "gameobject/behavior/Behavior.h"
#include "gameobject/behavior/BehaviorCommand.h"
#include "physics/NavPhysicsFrame.h"
#include "scene/SceneContext.h"
#include "scene/ThingCategory.h"
#include "tests/support/GameObjects.h"
#include "tests/support/NodeGraphs.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A character whose pad translator (behaviour 23) is a counting behaviour, so that its start and
// its end can be seen. Made objects join the manager's group 1 and leave it again here.
class Character : public ComplexObject {
public:
    ~Character() override
    {
        // The manager outlives the test objects, which sit on the stack; an entry left in group 1
        // or in a player slot would point at a dead object during the next test.
        GameObjectManager::instance().removeFromGroup(1, this);
        GameObjectManager::instance().leavePlayerSlots(this);
    }
    bool createBehavior(BehaviorCommand& command, BehaviorBase*& behavior) override
    {
        // Only id 23 is replaced. The other ids go down the real chain, so the tests of 40, 41 and
        // 45 to 47 run ComplexObject's own creation code.
        if (command.id != 23)
            return ComplexObject::createBehavior(command, behavior);
        behavior = new objecttest::Counting(command);
        return true;
    }
};

// A body that counts its destruction.
class CountedCritter : public Critter {
public:
    // Without a scheduler the critter is never queued, and with a null species it is a body that
    // attachCritter refuses.
    CountedCritter(const ZUvoSpecies* species, int& destroyed, Scheduler* scheduler = nullptr)
        : Critter(initFor(species, scheduler)), destroyed(destroyed)
    {}
    ~CountedCritter() override { ++destroyed; }

    // Static because it runs for the base class's initialiser, before the critter's own members
    // exist. The init keeps its defaults apart from the three values set here.
    static AnimatedThingInit initFor(const ZUvoSpecies* species, Scheduler* scheduler)
    {
        AnimatedThingInit init;
        init.species = species;
        init.scheduler = scheduler;
        init.taskGroup = SCHED_CRITTER;
        return init;
    }

    // Refers to the test's own counter, so the count can still be read after the critter has gone.
    int& destroyed;
};

ZUvoSpecies speciesNamed(const char* name)
{
    ZUvoSpecies species;
    species.setName(name);
    return species;
}

// The lookup both answers and fills in an owner, so both are checked: a thing that is mapped to
// another object does not count as owned by this one.
bool ownedBy(const zym::Thing* thing, const fw::GameObjectBase* object)
{
    fw::GameObjectBase* owner = nullptr;
    return GameObjectManager::instance().findOwnerOfThing(thing, owner) && owner == object;
}

// Not the exact opposite of hidden: a critter with alpha 1 and its radius off is neither. A switch
// that changed only one of the two would therefore fail whichever check is made.
bool shown(const ZUvoCritter* critter)
{
    return critter->alpha == 1.0f && critter->radiusEnabled;
}

bool hidden(const ZUvoCritter* critter)
{
    return critter->alpha == 0.0f && !critter->radiusEnabled;
}

// The first critter attached becomes active at once, and the later ones are found by their species
// name. The inner block ends the object while the counter is still in scope, so the final count
// can be read.
TEST(ComplexObject, TheFirstCritterIsActiveAndLaterOnesWaitUntilSwitchedTo)
{
    const ZUvoSpecies knight = speciesNamed("knight");
    const ZUvoSpecies ghost = speciesNamed("ghost");
    int destroyed = 0;
    {
        Character object;
        EXPECT_EQ(object.getCritter(), nullptr);
        EXPECT_STREQ(object.getTypeName(), "") << "no body yet";

        auto* first = new CountedCritter(&knight, destroyed);
        auto* second = new CountedCritter(&ghost, destroyed);
        // The two positions differ in x, 1 against -4, so the object's own position tells which
        // critter is answering for it.
        first->position = {1.0f, 2.0f, 3.0f};
        first->orientation = {0.0f, 0.0f, 1.0f, 0.0f};
        second->position = {-4.0f, 5.0f, 6.0f};
        ASSERT_TRUE(object.attachCritter(first));
        ASSERT_TRUE(object.attachCritter(second));

        EXPECT_EQ(object.getCritter(), first);
        EXPECT_TRUE(shown(first));
        EXPECT_TRUE(hidden(second)) << "kept for later, neither drawn nor colliding";
        EXPECT_TRUE(ownedBy(first, &object));
        EXPECT_TRUE(ownedBy(second, &object));
        EXPECT_STREQ(object.getTypeName(), "knight");
        Vec3 position;
        object.getPosition(position);
        EXPECT_EQ(position.x, 1.0f);
        EXPECT_EQ(object.getOrientation().z, 1.0f);

        // A switch has to find the name before it hides anything; otherwise a wrong name would
        // leave the object without a visible body.
        EXPECT_FALSE(object.switchCritter("dragon"));
        EXPECT_EQ(object.getCritter(), first) << "an unknown name changes nothing";
        EXPECT_TRUE(shown(first));

        EXPECT_TRUE(object.switchCritter("ghost"));
        EXPECT_EQ(object.getCritter(), second);
        EXPECT_TRUE(hidden(first));
        EXPECT_TRUE(shown(second));
        EXPECT_STREQ(object.getTypeName(), "ghost");
        object.getPosition(position);
        EXPECT_EQ(position.x, -4.0f);

        // Switching to the critter that is already active must end with it shown. Were the old
        // body hidden after the new one is shown, the same critter would be left hidden.
        EXPECT_TRUE(object.switchCritter("ghost")) << "the active critter's own name";
        EXPECT_EQ(object.getCritter(), second);
        EXPECT_TRUE(shown(second));
        EXPECT_EQ(destroyed, 0);
    }
    EXPECT_EQ(destroyed, 2) << "the object owns its critters";
}

// A critter is held under its species' name, so one without a species is refused. False means that
// ownership did not pass, which is why bare can live on the stack here: an object that had taken
// it would delete it.
TEST(ComplexObject, CrittersWithoutSpeciesStayWithTheCaller)
{
    Character object;
    int destroyed = 0;
    CountedCritter bare(nullptr, destroyed);
    EXPECT_FALSE(object.attachCritter(nullptr));
    EXPECT_FALSE(object.attachCritter(&bare));
    EXPECT_EQ(object.getCritter(), nullptr);
    EXPECT_TRUE(object.critters.empty());
    EXPECT_FALSE(ownedBy(&bare, &object));
}

// A second critter of a species already held keeps the first one's entry, yet it is owned and
// released with the others; a critter given twice is held once.
TEST(ComplexObject, ACritterOfANameAlreadyHeldIsKeptAndReleasedWithTheOthers)
{
    const ZUvoSpecies knight = speciesNamed("knight");
    const ZUvoSpecies ghost = speciesNamed("ghost");
    int destroyed = 0;
    // Declared outside the block for the owner lookup at the end. By then the critter has been
    // destroyed, so the pointer serves only as an address and must not be read through.
    ZUvoCritter* duplicate = nullptr;
    {
        Character object;
        auto* first = new CountedCritter(&knight, destroyed);
        auto* other = new CountedCritter(&ghost, destroyed);
        duplicate = new CountedCritter(&knight, destroyed);
        ASSERT_TRUE(object.attachCritter(first));
        ASSERT_TRUE(object.attachCritter(other));
        ASSERT_TRUE(object.attachCritter(duplicate));
        EXPECT_TRUE(object.attachCritter(first)) << "held already";
        // Four attach calls leave three entries: giving first again adds nothing, while the
        // duplicate counts although its name leads to another critter.
        EXPECT_EQ(object.critters.size(), 3u);
        EXPECT_EQ(object.findCritter("knight"), first);
        EXPECT_TRUE(hidden(duplicate));
        EXPECT_TRUE(ownedBy(duplicate, &object));

        // Going to ghost and back forces a fresh lookup of "knight", which two critters now share;
        // the one attached first must win.
        ASSERT_TRUE(object.switchCritter("ghost"));
        ASSERT_TRUE(object.switchCritter("knight"));
        EXPECT_EQ(object.getCritter(), first) << "the name's entry is the first critter's";
    }
    EXPECT_EQ(destroyed, 3);
    fw::GameObjectBase* owner = nullptr;
    EXPECT_FALSE(GameObjectManager::instance().findOwnerOfThing(duplicate, owner)) << "it left the owner map";
}

// Both sides of the comparison are cut. The species keeps 79 of its 100 characters, and a request
// of 104 characters is cut to the same 79 and matches. A request of 78 characters is one short and
// finds nothing.
TEST(ComplexObject, NamesAreComparedOnTheirFirst79Characters)
{
    const std::string longName(100, 'x');
    const ZUvoSpecies species = speciesNamed(longName.c_str());
    EXPECT_EQ(std::string(species.name).size(), 79u);
    Character object;
    int destroyed = 0;
    auto* critter = new CountedCritter(&species, destroyed);
    ASSERT_TRUE(object.attachCritter(critter));
    EXPECT_TRUE(object.switchCritter((longName + "tail").c_str())) << "cut to 79 characters";
    EXPECT_FALSE(object.switchCritter(longName.substr(0, 78).c_str()));
}

// An inactive critter is off its scheduler, so it is not updated; activating it queues it again.
TEST(ComplexObject, SwitchingTakesTheOldCritterOffItsSchedulerAndQueuesTheNewOne)
{
    const ZUvoSpecies knight = speciesNamed("knight");
    const ZUvoSpecies ghost = speciesNamed("ghost");
    // Declared before the object, so that the critters queued on it are destroyed before the
    // scheduler is.
    Scheduler scheduler;
    int destroyed = 0;
    Character object;
    auto* first = new CountedCritter(&knight, destroyed, &scheduler);
    auto* second = new CountedCritter(&ghost, destroyed, &scheduler);
    // A critter given a scheduler is queued from its construction on. Attaching the second one as
    // inactive must therefore take it off again, and not merely leave it unqueued.
    ASSERT_TRUE(first->isQueued() && second->isQueued());
    EXPECT_EQ(second->group(), SCHED_CRITTER);

    ASSERT_TRUE(object.attachCritter(first));
    ASSERT_TRUE(object.attachCritter(second));
    EXPECT_TRUE(first->isQueued());
    EXPECT_FALSE(second->isQueued());

    ASSERT_TRUE(object.switchCritter("ghost"));
    EXPECT_FALSE(first->isQueued());
    EXPECT_TRUE(second->isQueued());
    // Runs one tick past the scheduler's current one, to show that the activated critter is really
    // updated and not just marked as queued.
    scheduler.run(scheduler.currentTick + 1, 1.0f);
    EXPECT_TRUE(second->runStarted) << "it ran";
    // The name is that of the active critter, so this activates the same body a second time; it
    // must be queued afterwards whatever the run did to its place in the queue.
    ASSERT_TRUE(object.switchCritter("ghost"));
    EXPECT_TRUE(second->isQueued()) << "a body that ran is queued again when activated";

    const ZUvoSpecies imp = speciesNamed("imp");
    auto* unscheduled = new CountedCritter(&imp, destroyed);
    ASSERT_TRUE(object.attachCritter(unscheduled));
    // The missing scheduler does not stop the switch: it still succeeds, and only the queuing is
    // left out.
    ASSERT_TRUE(object.switchCritter("imp"));
    EXPECT_FALSE(unscheduled->isQueued()) << "no scheduler, nothing to queue on";
}

// Player state has four parts. The manager's slot and the shared flag belong to the object and
// change at once, even without a body. The category bit and behaviour 23 need an active critter,
// so they wait until one is attached.
TEST(ComplexObject, MakeAndUnmakePlayerMoveTheSlotTheFlagTheCategoryAndThePadTranslator)
{
    const ZUvoSpecies knight = speciesNamed("knight");
    GameObjectManager& manager = GameObjectManager::instance();
    Character object;
    ASSERT_NE(object.getPlayerFlag(), nullptr);
    // The flag reads 0 on a new object, 1 after unmakePlayer and 0 again after makePlayer. A value
    // of 0 therefore does not prove that the object is a player; isPlayerCharacter answers that.
    EXPECT_EQ(object.getPlayerFlag()->set, 0);
    EXPECT_EQ(object.getPlayerFlag()->references, 1u);
    EXPECT_FALSE(object.isPlayerCharacter());

    object.makePlayer(2);
    EXPECT_TRUE(object.isPlayerCharacter()) << "without a body too";
    EXPECT_EQ(manager.playerInSlot(2), &object);
    EXPECT_EQ(object.countById(23), 0) << "no body to steer yet";

    int destroyed = 0;
    auto* critter = new CountedCritter(&knight, destroyed);
    // The object is already a player in slot 2, and attaching its first critter activates it, so
    // the category and the pad translator are applied here without another makePlayer.
    ASSERT_TRUE(object.attachCritter(critter));
    EXPECT_NE(critter->categories & kCategoryPlayer, 0u) << "a body activated later is a player body";
    EXPECT_EQ(object.countById(23), 1);

    object.unmakePlayer();
    EXPECT_FALSE(object.isPlayerCharacter());
    EXPECT_EQ(manager.playerInSlot(2), nullptr);
    EXPECT_EQ(critter->categories & kCategoryPlayer, 0u);
    EXPECT_EQ(object.countById(23), 0);
    EXPECT_EQ(object.getPlayerFlag()->set, 1);

    // Becoming a player again, in a different slot, shows that unmakePlayer left nothing behind:
    // the flag is lowered, and there is one translator, not two.
    object.makePlayer(0);
    EXPECT_EQ(object.getPlayerFlag()->set, 0);
    EXPECT_NE(critter->categories & kCategoryPlayer, 0u);
    EXPECT_EQ(object.countById(23), 1);
    EXPECT_EQ(manager.playerInSlot(0), &object);
    object.unmakePlayer();
}

// The player category follows the active body. On a switch the old critter loses the bit and the
// new one gains it, while the object stays a player.
TEST(ComplexObject, DeactivatingAPlayerBodyClearsItsPlayerCategory)
{
    const ZUvoSpecies knight = speciesNamed("knight");
    const ZUvoSpecies ghost = speciesNamed("ghost");
    int destroyed = 0;
    Character object;
    auto* first = new CountedCritter(&knight, destroyed);
    auto* second = new CountedCritter(&ghost, destroyed);
    ASSERT_TRUE(object.attachCritter(first));
    ASSERT_TRUE(object.attachCritter(second));
    object.makePlayer(0);
    ASSERT_TRUE(object.switchCritter("ghost"));
    EXPECT_EQ(first->categories & kCategoryPlayer, 0u);
    EXPECT_NE(second->categories & kCategoryPlayer, 0u);
    // makePlayer starts the first translator for knight and the switch starts the second for ghost
    // without ending the first. unmakePlayer must therefore end every behaviour of id 23, not just
    // one.
    EXPECT_EQ(object.countById(23), 2) << "each activation of a player body starts one";
    object.unmakePlayer();
    EXPECT_EQ(object.countById(23), 0);
}

// Behaviours 40 and 41 change the player state and make no behaviour.
TEST(ComplexObject, MakePlayerAndUnMakePlayerBehavioursMakeNothing)
{
    Character object;
    // With nothing made, the returned reference is empty, so the effect shows only in the player
    // state. Started this way, the object takes slot 0.
    EXPECT_EQ(object.startById(40).target(), nullptr);
    EXPECT_TRUE(object.isPlayerCharacter());
    EXPECT_EQ(GameObjectManager::instance().playerInSlot(0), &object);
    // The object has no critter, so becoming a player does not start behaviour 23 either, and the
    // list stays empty.
    EXPECT_EQ(object.nth(0), nullptr);
    EXPECT_EQ(object.startById(41).target(), nullptr);
    EXPECT_FALSE(object.isPlayerCharacter());
    EXPECT_EQ(GameObjectManager::instance().playerInSlot(0), nullptr);
    EXPECT_EQ(object.getPlayerFlag()->set, 1);
}

TEST(ComplexObject, NavigationBehavioursAreMadeForEachStart)
{
    // Ids 45 to 47 are made by the makers installed here; without them a start gives nothing, as
    // the next test shows.
    navBehaviors::install();
    installNodeTypes();
    resbuild::NodeGraphDescription description;
    description.nodes = {graphNode("timer", "navmesh")};
    BuiltGraph level(description);
    ASSERT_TRUE(level.built);
    // The context begins without a level graph, and the first start of id 45 below depends on
    // that.
    SceneContext scene;
    setSceneContext(&scene);

    ZUvoSpecies walker = speciesNamed("walker");
    int destroyed = 0;
    Character object;
    ASSERT_TRUE(object.attachCritter(new CountedCritter(&walker, destroyed)));
    // Each call starts the behaviour anew instead of looking up a running one, so the three calls
    // with 45 below leave three behaviours in the object.
    const auto nameOf = [&object](s32 id) {
        BehaviorBase* made = object.startById(id).target();
        return std::string(made ? made->getName() : "none");
    };

    EXPECT_EQ(nameOf(45), "navToTarget") << "no level";
    scene.levelGraph = &level.graph;
    // The variant is chosen at each start. Without a level graph id 45 gives navToTarget, with
    // this graph navToTargetNavMesh, and with the same graph but doNotUseNavmesh set it gives
    // navToTarget again.
    EXPECT_EQ(nameOf(45), "navToTargetNavMesh");
    // Changed after the critter was made: the critter refers to this species, so the next start
    // already sees the new value.
    walker.doNotUseNavmesh = true;
    EXPECT_EQ(nameOf(45), "navToTarget");
    EXPECT_EQ(nameOf(46), "navToPointBrolk3");
    EXPECT_EQ(nameOf(47), "MoveToPointAvoidCharacters");
    EXPECT_EQ(object.countById(45), 3) << "a new behaviour for each start";
    // The context points at a local scene, which in turn points at a local graph, so it must be
    // cleared before both go out of scope.
    setSceneContext(nullptr);
    navBehaviorHost::setMakers({});
}

TEST(ComplexObject, MakesNoNavigationBehaviourWithoutMakers)
{
    // Cleared here as well, so that the result does not depend on which tests ran before.
    navBehaviorHost::setMakers({});
    ZUvoSpecies walker = speciesNamed("walker");
    int destroyed = 0;
    Character object;
    ASSERT_TRUE(object.attachCritter(new CountedCritter(&walker, destroyed)));
    for (s32 id : {45, 46, 47})
        EXPECT_EQ(object.startById(id).target(), nullptr) << id;
}

// What the critter's control answers for the interface ids, by the control's kind.
struct InterfaceCase {
    const char* control; // "none", "no critter", or the control's kind
    bool answers[13];    // ids 0 .. 12
    // True where out must receive the control's own address. Columns that a row leaves out are
    // false, so the short lists in the table are complete.
    bool outIsControl[13];
};

// Gives a new control of the kind, or null for any other text, which covers both "none" and "no
// critter".
ZUvoCritterControl* makeControl(const std::string& kind)
{
    // A control of the base kind only: its record is "ZUvoCritterControl".
    struct Plain : ZUvoCritterControl {
        void update(f32) override {}
    };
    if (kind == "biped")
        return new ZUvoBipedControl;
    if (kind == "combat")
        return new CombatControl;
    if (kind == "dragon")
        return new IceDragonControl;
    if (kind == "dummy")
        return createControl("DummyControl");
    if (kind == "plain")
        return new Plain;
    return nullptr;
}

// Checks for each id both the answer and what is written to out, because the two are independent.
// Ids 0, 2, 4 and 5 answer true even without a control and then give null, and id 1 gives the
// object itself in every row.
TEST(ComplexObject, InterfacesComeFromTheActiveCrittersControl)
{
    //                       0  1  2  3  4  5  6  7  8  9  10 11 12
    const InterfaceCase cases[] = {
        {"no critter", {1, 1, 1, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0}, {}},
        {"none", {1, 1, 1, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0}, {}},
        {"plain", {1, 1, 1, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 1, 0, 0, 1}},
        {"biped", {1, 1, 1, 0, 1, 1, 1, 0, 0, 0, 0, 0, 0}, {0, 0, 1, 0, 0, 1, 1}},
        // The records are never linked: a combat control is no biped control to interface 6.
        {"combat", {1, 1, 1, 0, 1, 1, 0, 0, 0, 0, 1, 0, 0}, {0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 1}},
        {"dragon", {1, 1, 1, 0, 1, 1, 0, 0, 0, 0, 0, 1, 0}, {0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1}},
        {"dummy", {1, 1, 1, 0, 1, 1, 0, 0, 0, 0, 0, 0, 1}, {0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1}},
    };
    const ZUvoSpecies knight = speciesNamed("knight");
    for (const InterfaceCase& c : cases) {
        SCOPED_TRACE(c.control);
        Character object;
        int destroyed = 0;
        ZUvoCritterControl* control = makeControl(c.control);
        if (std::string(c.control) != "no critter") {
            auto* critter = new CountedCritter(&knight, destroyed);
            critter->control = control;
            ASSERT_TRUE(object.attachCritter(critter));
        }
        for (s32 id = 0; id <= 13; ++id) {
            SCOPED_TRACE(id);
            // A marker that is neither null nor a real object, so that an out set to null can be
            // told from one that was never written.
            void* out = reinterpret_cast<void*>(0x1);
            const bool answered = object.queryInterface(id, out);
            // The tables have 13 columns, for ids 0 to 12, so id 13 has to be dealt with before
            // they are indexed.
            if (id == 13) {
                EXPECT_FALSE(answered) << "as a placed object";
                continue;
            }
            EXPECT_EQ(answered, c.answers[id]);
            // Null remains the expected value when an id answers without a control, and also for
            // ids 6 and 10 to 12 when they refuse. In the combat row, for example, id 6 answers
            // false and still sets out to null.
            const void* expected = nullptr;
            // Ids 0 and 4 expect a base of the control. Its address can differ from the control's
            // own when a class has several bases, so the expected pointers are cast before they
            // are compared as untyped ones.
            if (c.outIsControl[id])
                expected = control;
            else if (id == 1)
                expected = static_cast<Placeable*>(&object);
            else if (id == 0 && control)
                expected = static_cast<WarpTarget*>(control);
            else if (id == 4 && control)
                expected = static_cast<AimTarget*>(control);
            else if (!answered && id != 6 && id < 10)
                continue; // refused by the placed object, which leaves out alone
            EXPECT_EQ(out, expected);
        }
    }
}

// A record names its parent as text, and isA can follow that only after the registry has been
// linked. As it is not linked here, CombatControl matches its own name but not that of
// ZUvoBipedControl, which is why a combat control does not answer interface 6.
TEST(ComplexObject, ControlRecordsNameTheirParentsButIsAKnowsOnlyTheRecordItself)
{
    const fw::RTTI& combat = CombatControl::classRecord();
    EXPECT_STREQ(combat.baseName, "ZUvoBipedControl");
    EXPECT_FALSE(fw::RTTI::registry().linked);
    EXPECT_FALSE(fw::RTTI::isA(&combat, "ZUvoBipedControl"));
    EXPECT_TRUE(fw::RTTI::isA(&combat, "CombatControl"));
    EXPECT_STREQ(Control_Dummy::classRecord().baseName, "ZUvoCritterControl");
    EXPECT_STREQ(ComplexObject::classRecord().baseName, "GameObject");
    registerScriptingClassRecords();
    // Compares addresses, so the lookup must return the class's own record and not merely one with
    // the same name.
    EXPECT_EQ(fw::RTTI::findByName("ComplexObject"), &ComplexObject::classRecord());
}

// Without a critter the agent falls back to no triangle, area mask 1 and radius 1. With one, the
// triangle comes from the physics frame, the mask is kCritterAreaMask and the radius is the
// species' 0.75.
TEST(ComplexObject, TheNavigationAgentAnswersFromTheCritterAndItsPhysicsFrame)
{
    Character object;
    EXPECT_EQ(object.currentTriangle(), nullptr);
    EXPECT_EQ(object.areaMask(), 1u);
    EXPECT_EQ(object.radius(), 1.0f);
    EXPECT_EQ(object.asKind(GameObjectKind::ComplexObject), static_cast<void*>(&object));
    EXPECT_EQ(object.asKind(GameObjectKind::Combat), nullptr);

    ZUvoSpecies knight = speciesNamed("knight");
    knight.boundRadius = 0.75f;
    CritterInitData params;
    params.record.position = {3.0f, 4.0f, 5.0f};
    // The record handed in is the one inside params, so filling the parameters has to work when
    // source and destination are the same object.
    makeCritterParams(params, params.record, &knight);
    ASSERT_TRUE(object.createCritter(params));
    ZUvoCritter* critter = object.getCritter();
    ASSERT_NE(critter, nullptr);
    auto* frame = dynamic_cast<NavPhysicsFrame*>(critter->physicsFrame);
    ASSERT_NE(frame, nullptr) << "set up with a navigation frame";
    // An invented address that is only compared. It is taken out again below, before the critter
    // is destroyed, so that nothing can follow it.
    frame->triangle = reinterpret_cast<const NavTriangle*>(0x40);
    EXPECT_EQ(object.currentTriangle(), frame->triangle);
    EXPECT_EQ(object.areaMask(), kCritterAreaMask);
    EXPECT_EQ(object.radius(), 0.75f);
    Vec3 position;
    object.getPosition(position);
    EXPECT_EQ(position.z, 5.0f);
    frame->triangle = nullptr;

    // A second creation, this time without a species, must fail without disturbing the critter
    // that is already held.
    CritterInitData bare;
    makeCritterParams(bare, params.record, nullptr);
    EXPECT_FALSE(object.createCritter(bare)) << "no species: not attached";
    EXPECT_EQ(object.critters.size(), 1u);
}

TEST(ComplexObject, CritterParametersComeFromTheRecordAndTheSpecies)
{
    Scheduler scheduler;
    // The global scheduler is replaced by a local one, so the old pointer has to be put back
    // before this test returns.
    Scheduler* const saved = gameScheduler;
    gameScheduler = &scheduler;
    fw::GameObjectInitData record;
    record.typeId = 15;
    record.position = {1.0f, 2.0f, 3.0f};
    record.orientation = {0.0f, 0.0f, 0.6f, 0.8f};
    // Carried through as an address and compared; no cell exists there.
    record.cell = reinterpret_cast<zym::Cell*>(0x80);
    record.setName("guard");
    ZUvoSpecies species = speciesNamed("guard");
    species.anchorZ = 0.5f;

    CritterInitData params;
    // The owner fields start with leftover values on purpose: makeCritterParams must reset them to
    // null and 0, which would go unseen if they were empty already.
    params.block.owner = reinterpret_cast<AnimatedThingOwner*>(&params); // only compared
    params.block.ownerData = 7;
    makeCritterParams(params, record, &species);
    EXPECT_EQ(params.record.typeId, 15);
    EXPECT_STREQ(params.record.name, "guard");
    const AnimatedThingInit& block = params.block;
    EXPECT_EQ(block.owner, nullptr);
    EXPECT_EQ(block.ownerData, 0u);
    EXPECT_EQ(block.species, &species);
    EXPECT_EQ(block.cell, record.cell);
    EXPECT_EQ(block.position.x, 1.0f);
    // The record's z of 3 less the species' anchorZ of 0.5 gives 2.5; x is taken over unchanged.
    EXPECT_EQ(block.position.z, 2.5f) << "lowered by the anchor";
    EXPECT_EQ(block.orientation.z, 0.6f);
    EXPECT_EQ(block.orientation.w, 0.8f);
    EXPECT_EQ(block.scheduler, &scheduler);
    EXPECT_EQ(block.taskGroup, SCHED_CRITTER);

    // Fills the same params again without a species. The earlier species must be dropped, and z
    // must be 3 again: it is computed from the record, not from the 2.5 of the first filling, and
    // there is no anchor to subtract.
    makeCritterParams(params, record, nullptr);
    EXPECT_EQ(params.block.species, nullptr);
    EXPECT_EQ(params.block.position.z, 3.0f);
    gameScheduler = saved;
}

} // namespace
