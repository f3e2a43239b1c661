/*
 * Does its whole work in the constructor: it reads a property name, turns it into an id, sends
 * that id with the command to the object and finishes, whether or not anything was sent.
 */
#include "gameobject/behavior/ZUvoSetProperty.h"

#include "gameobject/ObjectMessage.h"
#include "gameobject/ScriptNames.h"
#include "gameobject/ZUvoGameObject.h"
#include "gameobject/behavior/BehaviorCommand.h"

#include <string>

namespace {

// Calling classRecord() from a namespace-scope initialiser builds the record during start-up
// instead of at the first query.
[[maybe_unused]] const fw::RTTI& registered = ZUvoSetProperty::classRecord();

} // namespace

ZUvoSetProperty::ZUvoSetProperty(BehaviorCommand& command, zuvo::ZUvoGameObject* object)
    : ZUvoGameObjectBehavior(command, object)
{
    std::string property;
    if (object && command.readString(property)) {
        AppearanceParamMessage message;
        message.subId = propertyNames().idFromName(property.c_str());
        message.command = &command;
        object->handleMessage(message);
    }
    finish();
}

const fw::RTTI& ZUvoSetProperty::classRecord()
{
    static const fw::RTTI record("ZUvoSetProperty", "zuvo::ZUvoGameObjectBehavior");
    return record;
}
