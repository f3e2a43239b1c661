/*
 * Turns the values of a behaviour command into short texts and records each command that an Actor
 * is asked to create, so that tests can compare whole commands as lists of strings. The record is
 * stored before the command goes on to GameObject, so a command that makes nothing is recorded
 * too.
 */
#include "GameObjectFixtures.h"

#include <cstdio>

namespace placedtest {

std::string describeValue(const BehaviorParamValue& value)
{
    char text[160];
    switch (value.getTag()) {
    case kParamBool:
        return value.getBool() ? "b:1" : "b:0";
    case kParamFloat:
        std::snprintf(text, sizeof text, "f:%g", double(value.getFloat()));
        return text;
    case kParamVector: {
        f32 v[3];
        value.getVector(v);
        std::snprintf(text, sizeof text, "v:%g,%g,%g", double(v[0]), double(v[1]), double(v[2]));
        return text;
    }
    case kParamString:
        // A null string gives the bare prefix, the same text as an empty one.
        return std::string("s:") + (value.getString() ? value.getString() : "");
    case kParamObject:
        return value.getObject() ? "o" : "o:null";
    case kParamFunction:
        return "fn";
    default:
        std::snprintf(text, sizeof text, "tag%d", value.getTag());
        return text;
    }
}

bool Actor::createBehavior(BehaviorCommand& command, BehaviorBase*& behavior)
{
    RecordedCommand recorded{command.id, {}, {}};
    for (const BehaviorParamValue* value : command.values) {
        recorded.values.push_back(describeValue(*value));
        // Only object values are added, so positions differ from those in values: an object in
        // sixth place after five numbers and vectors is objects[0].
        if (value->getTag() == kParamObject)
            recorded.objects.push_back(value->getObject());
    }
    commands.push_back(recorded);
    return GameObject::createBehavior(command, behavior);
}

} // namespace placedtest
