// How a game object looks: the object owns one and deletes it with itself. The base carries five
// float parameters that scripts set through message 14; the kinds of appearance derive from it.
#pragma once

#include "core/Types.h"

namespace fw {
class RTTI;
}

namespace zuvo {

class ZUvoAppearance {
public:
    static constexpr int kParameterCount = 5;

    ZUvoAppearance() = default;
    ZUvoAppearance(const ZUvoAppearance&) = delete;
    ZUvoAppearance& operator=(const ZUvoAppearance&) = delete;
    virtual ~ZUvoAppearance() = default;

    virtual const fw::RTTI& getClassRecord() const { return classRecord(); }
    static const fw::RTTI& classRecord(); // "ZUvoAppearance"

    f32 parameters[kParameterCount] = {};
};

} // namespace zuvo
