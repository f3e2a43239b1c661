#include "gameobject/ScriptingRegistrations.h"

#include "core/RTTI.h"

namespace {

// In registration order, which fixes the running ids.
struct ClassRecordEntry {
    const char* name;
    const char* parent; // null for a root
};

constexpr ClassRecordEntry kScriptingClasses[] = {
    {"GameObject", "zuvo::ZUvoGameObject"},
    {"GameObjectBehavior", "zuvo::ZUvoGameObjectBehavior"},
    {"MakePlayer", "GameObjectBehavior"},
    {"UnMakePlayer", "GameObjectBehavior"},
    {"ZUvoGOBTriggerPlane_Legacy", "ZUvoGOBTriggerBase"},
    {"ZUvoBipedControl", "ZUvoCritterControl"},
    {"ZUvoCritterControl", nullptr},
    {"ZUvoLocation", nullptr},
    {"ZUvoBeh_Timer", nullptr},
    {"ZUvoBeh_Timeclock", nullptr},
};
constexpr int kScriptingClassCount = int(sizeof kScriptingClasses / sizeof kScriptingClasses[0]);

struct ScriptingClassRecords {
    ScriptingClassRecords()
    {
        for (int i = 0; i < kScriptingClassCount; ++i)
            records[i] = new fw::RTTI(kScriptingClasses[i].name, kScriptingClasses[i].parent);
    }
    fw::RTTI* records[kScriptingClassCount]; // never freed: class records live as long as the program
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
