// How a game object looks: the object owns one and deletes it with itself. The base carries its
// owner (null when made without one) and five float parameters that scripts set through message 14;
// the kinds of appearance derive from it and fill in its update.
#pragma once

#include "core/Types.h"

namespace fw {
class RTTI;
}

namespace zuvo {

class ZUvoGameObject;

class ZUvoAppearance {
public:
    static constexpr int kParameterCount = 5;

    ZUvoAppearance() = default;
    explicit ZUvoAppearance(ZUvoGameObject* owner) : owner(owner) {}
    ZUvoAppearance(const ZUvoAppearance&) = delete;
    ZUvoAppearance& operator=(const ZUvoAppearance&) = delete;
    virtual ~ZUvoAppearance() = default;

    virtual const fw::RTTI& getClassRecord() const { return classRecord(); }
    static const fw::RTTI& classRecord(); // "ZUvoAppearance", a root
    virtual void update(f32 /*dt*/) {}    // nothing in the base

    ZUvoGameObject* owner = nullptr; // not owned

    f32 parameters[kParameterCount] = {};
};

} // namespace zuvo
