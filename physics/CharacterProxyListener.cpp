/*
 * Sorts the contacts a character proxy reports into typed records. Once attached, the proxy calls
 * processConstraints with a whole manifold: the old records are emptied, otherSide finds the far
 * side of each point, and that side is passed on as a phantom or a body. contactPointAdded sorts a
 * single new point the same way but calls a hook instead of recording. The recording class reads
 * properties on the collidable to tell characters and scene objects from plain phantoms and
 * bodies.
 */
#include "physics/CharacterProxyListener.h"

#include "core/DebugOption.h"
#include "core/String.h"
#include "physics/PhysicsFrame.h"
#include "physics/PhysicsWorld.h"

namespace {

DebugOption* showContactsOption = nullptr;

struct RegisterContactsOption {
    RegisterContactsOption()
    {
        registerDebugOption(showContactsOption, "physics/show physics frame contacts", 0, 0, 2);
    }
} registerContactsOption;

// Indexed by ProxyContactKind, so the order must follow the enum's values 0 to 3.
const char* const kKindNames[] = {"character", "platform", "phantom", "body"};

// The property holds an address as an integer and the cast is unchecked, so T must match what was
// stored under the key; 0 comes back as null.
template <typename T> const T* pointerProperty(const phys::Collidable& collidable, u32 key)
{
    return reinterpret_cast<const T*>(std::uintptr_t(collidable.getProperty(key)));
}

Vec4 toVec4(const phys::Vec4& v)
{
    return {v.x, v.y, v.z, v.w};
}

} // namespace

PhysicsCharacter* ProxyContact::character() const
{
    return kind == PROXY_CONTACT_CHARACTER ? static_cast<PhysicsCharacter*>(const_cast<void*>(object))
                                           : nullptr;
}

const void* ProxyContact::platform() const
{
    return kind == PROXY_CONTACT_PLATFORM ? object : nullptr;
}

const phys::Phantom* ProxyContact::phantom() const
{
    return kind == PROXY_CONTACT_PHANTOM ? static_cast<const phys::Phantom*>(object) : nullptr;
}

const phys::RigidBody* ProxyContact::rigidBody() const
{
    return kind == PROXY_CONTACT_BODY ? static_cast<const phys::RigidBody*>(object) : nullptr;
}

CharacterProxyListener::CharacterProxyListener(PhysicsFrame* frame, bool recordContacts,
                                               bool reportNewContacts)
    : frame(frame), recordContacts(recordContacts), reportNewContacts(reportNewContacts)
{}

CharacterProxyListener::~CharacterProxyListener()
{
    // Inside a destructor this virtual call runs this class's own detach, not a derived override.
    detach();
}

void CharacterProxyListener::attach()
{
    // Without a proxy, attached stays false, so a later call can still register; a second call
    // after success does nothing.
    if (attached || !frame || !frame->proxy)
        return;
    // Kept so that detach unregisters from this same proxy even if the frame has since been given
    // another.
    attachedTo = frame->proxy;
    attachedTo->addListener(this);
    attached = true;
}

void CharacterProxyListener::detach()
{
    if (!attached || !frame || !frame->proxy)
        return;
    attachedTo->removeListener(this);
    attachedTo = nullptr;
    attached = false;
}

// Reads frame without a check, so callers test it first.
const phys::Collidable* CharacterProxyListener::otherSide(const phys::RootCdPoint& point) const
{
    // Another character's phantom carries an owner too, so the owner's address has to match, not
    // just the type.
    auto mine = [&](const phys::Collidable* side) {
        return side && side->type() == phys::COLLIDABLE_PHANTOM &&
               side->hasProperty(PROPERTY_PHANTOM_OWNER) &&
               pointerProperty<void>(*side, PROPERTY_PHANTOM_OWNER) == frame->settings.owner;
    };
    if (mine(point.collidableA))
        return point.collidableB;
    if (mine(point.collidableB))
        return point.collidableA;
    return nullptr;
}

void CharacterProxyListener::processConstraints(const phys::CharacterProxy&,
                                                const phys::RootCdPoint* manifold, int count)
{
    // Runs even with recording off, so the records never outlast the call that made them.
    clearContacts();
    if (recordContacts && frame) {
        for (int i = 0; i < count; ++i) {
            const phys::Collidable* other = otherSide(manifold[i]);
            if (!other)
                continue;
            const Vec4 point = toVec4(manifold[i].contact.position);
            const Vec4 normal = toVec4(manifold[i].contact.separatingNormal);
            // A collidable that is neither phantom nor body is dropped.
            if (const phys::Phantom* phantom = other->asPhantom())
                addPhantomContact(*phantom, point, normal);
            else if (const phys::RigidBody* body = other->asRigidBody())
                addBodyContact(*body, point, normal);
        }
    }
    if (showContactsOption && showContactsOption->value)
        labelContacts();
}

void CharacterProxyListener::contactPointAdded(const phys::CharacterProxy&, const phys::RootCdPoint& point)
{
    if (!reportNewContacts || !frame)
        return;
    const phys::Collidable* other = otherSide(point);
    if (other && other->asRigidBody())
        onBodyTouched(*other->asRigidBody());
    else
        onPhantomTouched(other ? other->asPhantom() : nullptr);
}

RecordingProxyListener::RecordingProxyListener(PhysicsFrame* frame, bool recordContacts,
                                               bool reportNewContacts)
    : CharacterProxyListener(frame, recordContacts, reportNewContacts)
{}

void RecordingProxyListener::clearContacts()
{
    contacts.clear();
    highestNormalZ = -1.0f;
    highestIndex = -1;
}

// The comparison is strict, so the earliest of equal normals wins: z values 0.2, 0.9, 0.9 leave
// highestIndex at 1. A normal with z of exactly -1 never beats the reset value, so highestIndex
// can stay -1 while contacts is not empty.
void RecordingProxyListener::record(const ProxyContact& contact)
{
    contacts.push_back(contact);
    if (contact.normal.z > highestNormalZ) {
        highestNormalZ = contact.normal.z;
        highestIndex = s32(contacts.size() - 1);
    }
}

void RecordingProxyListener::addPhantomContact(const phys::Phantom& phantom, const Vec4& point,
                                               const Vec4& normal)
{
    // With an owner the record holds the character, not the phantom, which is what lets
    // ProxyContact::character cast it back.
    const void* character = pointerProperty<void>(phantom, PROPERTY_PHANTOM_OWNER);
    if (character)
        record({character, PROXY_CONTACT_CHARACTER, point, normal});
    else
        record({&phantom, PROXY_CONTACT_PHANTOM, point, normal});
}

void RecordingProxyListener::addBodyContact(const phys::RigidBody& body, const Vec4& point,
                                            const Vec4& normal)
{
    const void* sceneObject = pointerProperty<void>(body, PROPERTY_SCENE_OBJECT);
    if (sceneObject)
        record({sceneObject, PROXY_CONTACT_PLATFORM, point, normal});
    else
        record({&body, PROXY_CONTACT_BODY, point, normal});
}

void RecordingProxyListener::labelContacts()
{
    // One label per contact, stacked above the frame; formatted and drawn nowhere.
    for (std::size_t i = 0; i < contacts.size(); ++i) {
        FixedString<64> label;
        // The last number is the height: 0.5 for contact 0, 0.7 for contact 1, 0.9 for contact 2.
        label.format("%s %zu (%.1f)", kKindNames[contacts[i].kind], i, 0.5 + 0.2 * double(i));
    }
}
