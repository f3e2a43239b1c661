/*
 * Finds an owner's biped control through its interface query and holds one shared orientation, the
 * identity until set.
 */
#include "combat/TranslatorStandIns.h"

#include "gameobject/ZUvoGameObject.h"

namespace translatorStandIns {

namespace {

Quat topOrientation = kQuatIdentity;

} // namespace

BipedControl* bipedControlOf(zuvo::ZUvoGameObject* owner)
{
    void* control = nullptr;
    if (!owner || !owner->getInterface(kBipedControlInterface, control))
        return nullptr;
    // The cast needs interface 6 to have answered with a BipedControl pointer.
    return static_cast<BipedControl*>(control);
}

Quat topStateOrientation()
{
    return topOrientation;
}

void setTopStateOrientation(const Quat& orientation)
{
    topOrientation = orientation;
}

} // namespace translatorStandIns
