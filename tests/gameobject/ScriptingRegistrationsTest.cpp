/*
 * Tests the run-time class records that are entered for scripting classes and controls.
 * Registering fills one registry, shared by the whole program, that finds records by name or id.
 * Each test registers for itself, so it can run alone or in any order, and repeated calls must add
 * nothing.
 */
#include "gameobject/ScriptingRegistrations.h"

#include "control/ZUvoBipedControl.h"
#include "core/RTTI.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(ScriptingRegistrations, ClassRecordsNameTheirParentsWithoutNamespace)
{
    registerScriptingClassRecords();
    // Taken after the first call, because the registry may already hold records of other classes;
    // only growth from the second call would be wrong.
    const std::size_t registered = fw::RTTI::registry().byName.size();
    registerScriptingClassRecords(); // once only
    const fw::RTTI* gameObject = fw::RTTI::findByName("GameObject");
    ASSERT_NE(gameObject, nullptr);
    EXPECT_STREQ(gameObject->baseName, "ZUvoGameObject");
    EXPECT_STREQ(fw::RTTI::findByName("GameObjectBehavior")->baseName, "ZUvoGameObjectBehavior");
    EXPECT_STREQ(fw::RTTI::findByName("MakePlayer")->baseName, "GameObjectBehavior");
    EXPECT_EQ(fw::RTTI::findByName("ZUvoCritterControl")->baseName, nullptr);
    EXPECT_EQ(&timerClassRecord(), fw::RTTI::findByName("ZUvoBeh_Timer"));
    // The two timer records are entered one right after the other, so their ids are neighbours.
    EXPECT_EQ(timeclockClassRecord().id, timerClassRecord().id + 1);
    EXPECT_EQ(fw::RTTI::findById(gameObject->id), gameObject);
    EXPECT_EQ(fw::RTTI::registry().byName.size(), registered); // other classes register their own records
    for (const char* name : {"GameObject", "GameObjectBehavior", "MakePlayer", "ZUvoCritterControl",
                             "ZUvoBeh_Timer", "ZUvoBeh_Timeclock"})
        EXPECT_NE(fw::RTTI::findByName(name), nullptr) << name;
}

// Nothing in the game links its class records, so a control's record is only ever itself.
TEST(ScriptingRegistrations, RecordsStayUnlinkedSoIsAKnowsOnlyTheRecordItself)
{
    registerScriptingClassRecords();
    const fw::RTTI* biped = fw::RTTI::findByName("ZUvoBipedControl");
    const fw::RTTI* critter = fw::RTTI::findByName("ZUvoCritterControl");
    ASSERT_NE(biped, nullptr);
    ASSERT_NE(critter, nullptr);
    EXPECT_FALSE(fw::RTTI::registry().linked);
    EXPECT_TRUE(fw::RTTI::isA(biped, biped));
    EXPECT_FALSE(fw::RTTI::isA(biped, critter));
    EXPECT_FALSE(fw::RTTI::isA(biped, "ZUvoCritterControl"));
    // A parent is known here only by the text in baseName. The base pointer stays null until the
    // registry is linked, so isA has no chain to climb.
    EXPECT_EQ(biped->base, nullptr);
}

// The control classes are built: their own records are the ones entered, one per name.
TEST(ScriptingRegistrations, ControlRecordsAreTheControlClassesOwn)
{
    registerScriptingClassRecords();
    // Compares addresses, not contents: a second record with the same name and equal fields would
    // fail here.
    EXPECT_EQ(fw::RTTI::findByName("ZUvoBipedControl"), &ZUvoBipedControl::classRecord());
    EXPECT_EQ(fw::RTTI::findByName("ZUvoCritterControl"), &ZUvoCritterControl::classRecord());
    EXPECT_EQ(fw::RTTI::findById(ZUvoBipedControl::classRecord().id), &ZUvoBipedControl::classRecord());
}

} // namespace
