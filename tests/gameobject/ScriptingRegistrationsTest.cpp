#include "gameobject/ScriptingRegistrations.h"

#include "core/RTTIStub.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(ScriptingRegistrations, ClassRecordsNameTheirParentsWithoutNamespace)
{
    registerScriptingClassRecords();
    const std::size_t registered = fw::RTTI::registry().byName.size();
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
    EXPECT_EQ(fw::RTTI::registry().byName.size(), registered); // other classes register their own records
    for (const char* name : {"GameObject", "GameObjectBehavior", "MakePlayer", "ZUvoCritterControl",
                             "ZUvoBeh_Timer", "ZUvoBeh_Timeclock"})
        EXPECT_NE(fw::RTTI::findByName(name), nullptr) << name;
}

} // namespace
