#include "gameobject/ScriptingRegistrations.h"

#include "gameobject/RTTIStub.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(ScriptingRegistrations, ClassRecordsNameTheirParentsWithoutNamespace)
{
    registerScriptingClassRecords();
    registerScriptingClassRecords(); // once only
    const fw::RTTI* gameObject = fw::RTTI::findByName("GameObject");
    ASSERT_NE(gameObject, nullptr);
    EXPECT_STREQ(gameObject->baseName, "ZUvoGameObject");
    EXPECT_STREQ(fw::RTTI::findByName("GameObjectBehavior")->baseName, "ZUvoGameObjectBehavior");
    EXPECT_STREQ(fw::RTTI::findByName("MakePlayer")->baseName, "GameObjectBehavior");
    EXPECT_EQ(fw::RTTI::findByName("ZUvoCritterControl")->baseName, nullptr);
    EXPECT_EQ(&timerClassRecord(), fw::RTTI::findByName("ZUvoBeh_Timer"));
    EXPECT_EQ(timeclockClassRecord().id, timerClassRecord().id + 1);
    EXPECT_EQ(fw::RTTI::findById(gameObject->id), gameObject);
    EXPECT_EQ(fw::RTTI::registry().byName.size(), 10u);
}

} // namespace
