/*
 * Exercises a placed object from the outside: its ids, its answers to queries and interface
 * requests, the parts it holds, the messages and values it reads, the behaviors it starts and the
 * records it is made from. Values reach it through a BehaviorCommand, whose cursor moves on with
 * each successful read, so the order of adding and reading matters. Several tests start a variable
 * at a value other than the expected one, to tell a written result from one left alone. Ids come
 * from a counter shared by all objects, so exact numbers are tested in a process of their own.
 */
#include "gameobject/ZUvoGameObject.h"

#include "GameObjectFixtures.h"
#include "core/RTTI.h"
#include "gameobject/GameObjectManager.h"
#include "gameobject/ObjectMessage.h"
#include "gameobject/ScriptNames.h"
#include "gameobject/ZUvoAppearance.h"
#include "gameobject/ZUvoLocation.h"
#include "gameobject/behavior/Behavior.h"
#include "gameobject/behavior/BehaviorCommand.h"
#include "gameobject/behavior/DecisionTable.h"
#include "scene/nodes/GameObjectNode.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <string>

namespace {

using placedtest::PlacedObject;
using placedtest::PooledObjects;

TEST(GameObjectIdsDeathTest, TheFirstObjectsGetOneAndTwo)
{
    // A fresh process, so that no object of another test came first.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // With the "threadsafe" style the child starts the test program anew and runs just this test,
    // so the counter is at its beginning. The outcome comes back as the exit code alone, 0 when
    // both ids match.
    EXPECT_EXIT(
        {
            PlacedObject* first = new PlacedObject;
            PlacedObject second;
            const bool ok = first->objectId == 1 && second.objectId == 2;
            delete first;
            std::exit(ok ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST(GameObjectIds, AreCountedOnAndNeverReused)
{
    // Peeking does not use up the id, as the object made next gets this very number.
    const s32 next = fw::GameObjectBase::peekNextObjectId();
    s32 deletedId;
    {
        PlacedObject object;
        deletedId = object.objectId;
        EXPECT_EQ(deletedId, next);
        EXPECT_EQ(object.typeId, -1);
        EXPECT_EQ(object.pendingDelete, 0);
        EXPECT_EQ(object.suspended, 0);
    }
    // Deleting an object does not free its number: if the deleted one had 7, this one gets 8.
    PlacedObject after;
    EXPECT_EQ(after.objectId, deletedId + 1);
    EXPECT_EQ(fw::GameObjectBase::idOf(&after), after.objectId);
    EXPECT_EQ(fw::GameObjectBase::idOf(nullptr), -1);
}

TEST(GameObjectBase, WeakReferencesReadNullOnceTheObjectIsGone)
{
    auto* object = new PlacedObject;
    // The reference does not own the object, so the test still deletes it by hand.
    WeakObjectRef<fw::GameObjectBase> reference(object);
    EXPECT_EQ(reference.target(), object);
    delete object;
    EXPECT_EQ(reference.target(), nullptr);
}

// The return value says whether the question is known, and the answer itself comes through the
// second argument. An unknown bool or int question returns false and still overwrites the
// variable, with false or 0, so a caller needs the return value to tell that from a real answer.
TEST(ZUvoGameObjectQueries, AnswerNoTargetAlwaysTrueAndAICategory)
{
    PlacedObject object;
    PlacedObject other;
    bool answer = false;
    EXPECT_TRUE(object.answerBool(2, answer));
    EXPECT_TRUE(answer) << "NoTarget of a fresh object";
    object.target.set(&other);
    EXPECT_TRUE(object.answerBool(2, answer));
    EXPECT_FALSE(answer) << "NoTarget once it targets";
    EXPECT_TRUE(object.answerBool(3, answer));
    EXPECT_TRUE(answer) << "AlwaysTrue";
    // The variable is still true from the check before, so reading false afterwards shows that it
    // was written.
    EXPECT_FALSE(object.answerBool(1, answer));
    EXPECT_FALSE(answer);

    s32 category = 7;
    EXPECT_TRUE(object.answerInt(1, category));
    EXPECT_EQ(category, DecisionTableRegistry::instance().idByName("ai/default"));
    EXPECT_FALSE(object.answerInt(2, category));
    EXPECT_EQ(category, 0);

    // The other answers are the root's: 32-bit ones written 0, the rest left alone.
    u32 word = 7;
    EXPECT_FALSE(object.answerWord(1, word));
    EXPECT_EQ(word, 0u);
    f32 number = 7.0f;
    EXPECT_FALSE(object.answerFloat(4, number));
    EXPECT_EQ(number, 0.0f);
    Vec3 point{1, 2, 3};
    EXPECT_FALSE(object.answerPoint(1, point));
    // The untouched coordinates add up to 1 + 2 + 3 = 6, where a point reset to zeros would give
    // 0.
    EXPECT_EQ(point.x + point.y + point.z, 6.0f);
    QuerySet* found = &other;
    EXPECT_FALSE(object.answerObject(1, found));
    EXPECT_EQ(found, &other);
    QueryObjectList list = {&other};
    EXPECT_FALSE(object.answerList(6, list));
    EXPECT_EQ(list.size(), 1u);
    EXPECT_TRUE(object.answersItself(1));
    EXPECT_EQ(object.createQuery(1), nullptr);
}

TEST(ZUvoGameObject, AnswersItsInterfacesAndRecords)
{
    PlacedObject object;
    void* out = nullptr;
    EXPECT_TRUE(object.getInterface(0, out));
    // The cast to the base comes before the one to void*, because with several bases the address
    // of a base part can differ from the object's, and a void* is not adjusted afterwards. The two
    // calls number their interfaces separately: getInterface knows 0 and refuses 1, queryInterface
    // the reverse.
    EXPECT_EQ(out, static_cast<void*>(static_cast<zuvo::ZUvoGameObject*>(&object)));
    EXPECT_FALSE(object.getInterface(1, out));
    EXPECT_TRUE(object.queryInterface(1, out));
    EXPECT_EQ(out, static_cast<void*>(static_cast<Placeable*>(&object)));
    EXPECT_FALSE(object.queryInterface(0, out));
    EXPECT_TRUE(object.isZUvoObject());
    EXPECT_EQ(object.getCritter(), nullptr);
    EXPECT_EQ(object.asGameObject(), nullptr);
    EXPECT_STREQ(object.getClassRecord().name, "ZUvoGameObject");
    EXPECT_EQ(fw::RTTI::findByName("ZUvoLocation"), &ZUvoLocation::classRecord());
    EXPECT_NE(fw::RTTI::findByName("ZUvoGameObjectInit"), nullptr);
    EXPECT_NE(fw::RTTI::findByName("ZUvoAppearance"), nullptr);
}

// Counts the deletions and updates of its kind.
struct CountingComponent : ZUvoComponent {
    explicit CountingComponent(int& deleted) : deleted(deleted) {}
    ~CountingComponent() override { ++deleted; }
    void update(f32 dt) override { seconds += dt; }
    int& deleted;
    f32 seconds = 0.0f;
};

// Sits at the origin without a cell, since only its destruction matters to the test.
struct CountingLocation : ZUvoLocation {
    explicit CountingLocation(int& deleted)
        : ZUvoLocation({0, 0, 0}, kQuatIdentity, nullptr), deleted(deleted)
    {}
    ~CountingLocation() override { ++deleted; }
    int& deleted;
};

TEST(ZUvoGameObject, SetComponentAndSetLocationDeleteOnlyWhatTheyReplace)
{
    int components = 0;
    int locations = 0;
    {
        // The inner block ends the object's life before the final counts are read.
        PlacedObject object;
        auto* first = new CountingComponent(components);
        object.setComponent(first);
        // Setting the pointer already held must not delete it, or the object would be left with a
        // freed component.
        object.setComponent(first);
        EXPECT_EQ(components, 0) << "the same component again";
        auto* second = new CountingComponent(components);
        object.setComponent(second);
        EXPECT_EQ(components, 1) << "the previous one goes";
        EXPECT_EQ(object.getComponent(), second);
        object.updateFrame(0.5f);
        EXPECT_EQ(second->seconds, 0.5f) << "updated with its object";

        auto* location = new CountingLocation(locations);
        object.setLocation(location);
        object.setLocation(location);
        EXPECT_EQ(locations, 0);
        object.setLocation(new CountingLocation(locations));
        EXPECT_EQ(locations, 1);
        // Null takes the current location away and deletes it, which makes two. The third one, set
        // next, is left to the object's destructor, hence the 3 at the end.
        object.setLocation(nullptr);
        EXPECT_EQ(locations, 2);
        object.setLocation(new CountingLocation(locations));
    }
    EXPECT_EQ(components, 2) << "deleted with the object";
    EXPECT_EQ(locations, 3);
}

TEST(ZUvoGameObject, SetTransformWithoutACellLeavesTheObjectWithoutOne)
{
    PlacedObject object;
    object.setLocation(new ZUvoLocation({1, 2, 3}, kQuatIdentity, nullptr));
    // A half turn about z, whose z of 1 tells it from the identity the location began with.
    const Quat turned{0.0f, 0.0f, 1.0f, 0.0f};
    object.setTransform({4, 5, 6}, turned);
    EXPECT_EQ(object.getCell(), nullptr);
    Vec3 position;
    object.getPosition(position);
    EXPECT_EQ(position.x, 4.0f);
    EXPECT_EQ(position.z, 6.0f);
    EXPECT_EQ(object.getOrientation().z, 1.0f);
}

// The subId picks the parameter, and the value is the next float in the command. Both messages of
// the first loop share one command, so subId 0 takes 0.75 and subId 4 takes the 0.5 behind it.
TEST(ZUvoGameObject, MessageFourteenSetsAnAppearanceParameter)
{
    auto* appearance = new zuvo::ZUvoAppearance;
    ZUvoGameObjectInit init(fw::GameObjectInitData{}, appearance);
    PlacedObject object(init);
    ASSERT_EQ(object.appearance, appearance);

    BehaviorCommand command(0, nullptr, 1);
    command.addFloat(0.75f);
    command.addFloat(0.5f);
    AppearanceParamMessage message;
    message.command = &command;
    for (s32 subId : {0, 4}) {
        message.subId = subId;
        EXPECT_TRUE(object.handleMessage(message)) << subId;
    }
    EXPECT_EQ(appearance->parameters[0], 0.75f);
    EXPECT_EQ(appearance->parameters[4], 0.5f);

    // Both floats are used up by now, so the message counts as handled and parameter 2 reads 0.
    message.subId = 2;
    EXPECT_TRUE(object.handleMessage(message)) << "answered even without a value left";
    EXPECT_EQ(appearance->parameters[2], 0.0f);
    // These lie just outside the two ends of the accepted range of 0 to 4.
    for (s32 subId : {5, -1}) {
        message.subId = subId;
        EXPECT_FALSE(object.handleMessage(message)) << subId;
    }
    EXPECT_FALSE(object.handleMessage(ObjectMessage(17)));

    PlacedObject bare;
    // A valid subId, so the refusal can only come from the absent appearance.
    message.subId = 1;
    EXPECT_FALSE(bare.handleMessage(message)) << "no appearance to set";
}

TEST(ZUvoGameObjectSetProp, ReadersTakeOnlyTheirTagAndAdvance)
{
    PlacedObject object;
    BehaviorCommand command(0, nullptr, 1);
    const f32 vector[3] = {1, 2, 3};
    command.addBool(true);
    command.addTag6(0xABCDu);
    command.addVector(vector);
    command.addString("text");
    command.addFloat(-2.75f);
    command.addFloat(9.5f);

    u8 flag = 0;
    u32 word = 0;
    Vec3 point{};
    std::string text = "old";
    f32 number = 0.0f;
    s32 integer = 0;
    // A reader of another tag leaves both the variable and the cursor.
    object.setPropString(0, &text, command);
    EXPECT_EQ(text, "old");
    EXPECT_EQ(command.cursor, 0u);
    // The calls follow the order in which the values were added. One out of order would read
    // nothing and leave the cursor behind, and the readers after it would then meet the wrong tag
    // as well.
    object.setPropBool(0, &flag, command);
    object.setPropWord(0, &word, command);
    object.setPropVector(0, &point, command);
    object.setPropString(0, &text, command);
    // The integer reader takes a value tagged as a float and drops its fraction, so -2.75 becomes
    // -2.
    object.setPropInt(0, &integer, command);
    object.setPropFloat(0, &number, command);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(word, 0xABCDu);
    EXPECT_EQ(point.y, 2.0f);
    EXPECT_EQ(text, "text");
    EXPECT_EQ(integer, -2) << "toward zero";
    EXPECT_EQ(number, 9.5f);
    EXPECT_TRUE(command.atEnd());
    object.setPropFloat(0, &number, command);
    EXPECT_EQ(number, 9.5f) << "nothing left: unchanged";
    Node* node = nullptr;
    object.setPropNode(0, &node, command);
    EXPECT_EQ(node, nullptr);
}

// Converting a float that does not fit an int, or a NaN, is undefined in C++, so the reader has to
// deal with these before it converts: 1e20 becomes INT_MAX, -1e20 INT_MIN and NaN 0. The starting
// value of 123 shows that the results of 0 were really written.
TEST(ZUvoGameObjectSetProp, IntegerReaderConvertsEveryNumberSafely)
{
    PlacedObject object;
    const std::pair<f32, s32> cases[] = {
        {2.99f, 2}, {-0.5f, 0}, {1e20f, INT_MAX}, {-1e20f, INT_MIN}, {std::nanf(""), 0},
    };
    for (const auto& [given, expected] : cases) {
        BehaviorCommand command(0, nullptr, 1);
        command.addFloat(given);
        s32 value = 123;
        object.setPropInt(0, &value, command);
        EXPECT_EQ(value, expected) << given;
    }
}

using ZUvoGameObjectBehaviors = PooledObjects;

TEST_F(ZUvoGameObjectBehaviors, CreatesItsOwnIdsAndPassesTheRestDown)
{
    PlacedObject object;
    const std::pair<s32, const char*> cases[] = {
        {8, "StartDecisionMaker"}, {9, "StopDecisionMaker"}, {10, "ZUvoWarpTo"},
        {21, "KillObject"},        {29, "ZUvoSetProperty"},  {12, "MoveToPoint"},
    };
    for (const auto& [id, name] : cases) {
        // startById hands back a reference whose target is null when no behavior was made, so the
        // pointer is checked before its name is read.
        BehaviorBase* made = object.startById(id).target();
        ASSERT_NE(made, nullptr) << id;
        EXPECT_STREQ(made->getName(), name);
    }
    EXPECT_EQ(object.startById(0).target(), nullptr);
    EXPECT_EQ(object.startById(18).target(), nullptr) << "refused by the root";
    EXPECT_EQ(object.startById(54).target(), nullptr) << "a GameObject's own id";
    // Six behaviors were started above, and this single update has to finish them all for nth(0)
    // to be null.
    object.updateFrame(1.0f / 60.0f);
    EXPECT_EQ(object.nth(0), nullptr)
        << "without a category, a placement or a delay each finishes on its first tick";
    // The object's clock moves on by exactly the time step of that one update.
    EXPECT_EQ(object.clock, 1.0f / 60.0f);
}

TEST(GameObjectInitData, CopiesEveryFieldAndCutsTheName)
{
    fw::GameObjectInitData record;
    EXPECT_EQ(record.secondId, -1);
    EXPECT_EQ(record.scale.y, 1.0f);
    EXPECT_EQ(record.cell, nullptr);
    EXPECT_EQ(record.name[0], '\0');
    EXPECT_EQ(record.trailingWord, 0u);

    record.typeId = 4;
    record.secondId = 9;
    record.position = {1, 2, 3};
    record.trailingWord = 0xFEEDu;
    GameObjectNode placing;
    record.placingNode = &placing;
    const std::string longName(200, 'n');
    record.setName(longName.c_str());
    // Of the 200 letters 127 are kept and a terminator follows, so the stored name is still a
    // proper string.
    EXPECT_EQ(std::strlen(record.name), 127u);
    fw::GameObjectInitData copy(record);
    EXPECT_EQ(copy.typeId, 4);
    EXPECT_EQ(copy.secondId, 9);
    EXPECT_EQ(copy.position.z, 3.0f);
    EXPECT_EQ(copy.trailingWord, 0xFEEDu);
    // The pointer is copied as it stands, so both records refer to the same node.
    EXPECT_EQ(copy.placingNode, &placing);
    EXPECT_EQ(std::string(copy.name), std::string(127, 'n'));
    // A null name empties the field, so the 127 letters copied before do not linger.
    copy.setName(nullptr);
    EXPECT_EQ(copy.name[0], '\0');
}

TEST(ZUvoGameObjectInit, ByTypeNameTakesTheTypeIdAndTheDefaults)
{
    GameObjectManager::instance(); // registers the camera-man's type name, id 1
    // The constructor finds the id by the registered name, so the manager has to exist first.
    // Without the call above, the result would depend on whether an earlier test had made it.
    ZUvoGameObjectInit init("Cameraman");
    EXPECT_EQ(init.data.typeId, 1);
    EXPECT_EQ(init.data.secondId, -1);
    EXPECT_EQ(init.data.scale.x, 1.0f);
    EXPECT_EQ(init.appearance, nullptr);
    PlacedObject object(init);
    EXPECT_EQ(object.typeId, 1);
    EXPECT_EQ(object.props, nullptr) << "no definition node and no template: no properties";
}

} // namespace
