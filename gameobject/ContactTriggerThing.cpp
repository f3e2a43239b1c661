#include "gameobject/ContactTriggerThing.h"

zym::Thing* ContactTriggerThing::Contact::target() const
{
    return thing.list ? static_cast<zym::Thing*>(reinterpret_cast<HandleTarget*>(thing.list)) : nullptr;
}

ContactTriggerThing::ContactTriggerThing(const PhysicsThingParams& params)
    : PhysicsThing(params), compound(0, nullptr, 1)
{}

ContactTriggerThing::~ContactTriggerThing() = default;

PhysicsThing* ContactTriggerThing::create(const PhysicsThingParams& params)
{
    return new ContactTriggerThing(params);
}

void ContactTriggerThing::run() {}

void ContactTriggerThing::notifyOwner(zym::ThingEvent& event)
{
    PhysicsThing::notifyOwner(event);
}

void ContactTriggerThing::onContact(zym::Thing*) {}

bool ContactTriggerThing::configure(const char*)
{
    return true;
}

bool ContactTriggerThing::queriesHold(fw::GameObjectBase*) const
{
    return true;
}

void ContactTriggerThing::trigger(fw::GameObjectBase*) {}

void ContactTriggerThing::pulse() {}

void ContactTriggerThing::endTouch() {}

void ContactTriggerThing::pruneContacts(u32) {}

void registerContactTrigger() {}
