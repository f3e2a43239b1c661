// Stand-ins for two behaviour classes that placed game objects make themselves, until the AI
// subsystem builds them: KillObject (behaviour id 21) and ZUvoSetProperty (id 29). Each is a
// game-object behaviour that answers its class's name and record and finishes on its first tick.
// The real classes replace this header, in ZUvoGameObject::createBehavior.
#pragma once

#include "core/RTTI.h"
#include "gameobject/behavior/Behavior.h"

template <typename Tag> class ObjectBehaviorStandIn final : public zuvo::ZUvoGameObjectBehavior {
public:
    ObjectBehaviorStandIn(BehaviorCommand& command, zuvo::ZUvoGameObject* object)
        : ZUvoGameObjectBehavior(command, object)
    {}

    const char* getName() const override { return Tag::kName; }
    const fw::RTTI& getClassRecord() const override { return classRecord(); }
    static const fw::RTTI& classRecord()
    {
        static const fw::RTTI record(Tag::kName, "zuvo::ZUvoGameObjectBehavior");
        return record;
    }
    int tick() override
    {
        finish();
        return state;
    }
};

namespace standin {
struct KillObject {
    static constexpr const char* kName = "KillObject";
};
struct ZUvoSetProperty {
    static constexpr const char* kName = "ZUvoSetProperty";
};
} // namespace standin

using KillObjectStandIn = ObjectBehaviorStandIn<standin::KillObject>;
using ZUvoSetPropertyStandIn = ObjectBehaviorStandIn<standin::ZUvoSetProperty>;
