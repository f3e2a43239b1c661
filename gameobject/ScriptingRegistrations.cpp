#include "gameobject/ScriptingRegistrations.h"

#include "control/ZUvoBipedControl.h"
#include "core/RTTI.h"
#include "gameobject/ComplexObject.h"
#include "gameobject/GameObject.h"
#include "gameobject/ZUvoLocation.h"

namespace {

// In registration order, which fixes the running ids. The classes that are built give their own
// records (record), the others are made here (name and parent).
struct ClassRecordEntry {
    const char* name;
    const char* parent; // null for a root
    const fw::RTTI& (*record)();
};

const ClassRecordEntry kScriptingClasses[] = {
    {nullptr, nullptr, &GameObject::classRecord},
    {"GameObjectBehavior", "zuvo::ZUvoGameObjectBehavior", nullptr},
    {"MakePlayer", "GameObjectBehavior", nullptr},
    {"UnMakePlayer", "GameObjectBehavior", nullptr},
    {"ZUvoGOBTriggerPlane_Legacy", "ZUvoGOBTriggerBase", nullptr},
    {nullptr, nullptr, &ZUvoBipedControl::classRecord},
    {nullptr, nullptr, &ZUvoCritterControl::classRecord},
    {nullptr, nullptr, &ZUvoLocation::classRecord},
    {"ZUvoBeh_Timer", nullptr, nullptr},
    {"ZUvoBeh_Timeclock", nullptr, nullptr},
    {nullptr, nullptr, &ComplexObject::classRecord},
};
constexpr int kScriptingClassCount = int(sizeof kScriptingClasses / sizeof kScriptingClasses[0]);

struct ScriptingClassRecords {
    ScriptingClassRecords()
    {
        for (int i = 0; i < kScriptingClassCount; ++i) {
            const ClassRecordEntry& entry = kScriptingClasses[i];
            records[i] = entry.record ? &entry.record() : new fw::RTTI(entry.name, entry.parent);
        }
    }
    // The records made here are never freed: class records live as long as the program.
    const fw::RTTI* records[kScriptingClassCount];
};

const ScriptingClassRecords& scriptingClassRecords()
{
    static const ScriptingClassRecords records;
    return records;
}

} // namespace

void registerScriptingClassRecords()
{
    scriptingClassRecords();
}

const fw::RTTI& timerClassRecord()
{
    registerScriptingClassRecords();
    return *fw::RTTI::findByName("ZUvoBeh_Timer");
}

const fw::RTTI& timeclockClassRecord()
{
    registerScriptingClassRecords();
    return *fw::RTTI::findByName("ZUvoBeh_Timeclock");
}

const fw::RTTI& legacyTriggerPlaneClassRecord()
{
    registerScriptingClassRecords();
    return *fw::RTTI::findByName("ZUvoGOBTriggerPlane_Legacy");
}
