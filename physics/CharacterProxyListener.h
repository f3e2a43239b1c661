// What a character touches while its physics frame moves the proxy. CharacterProxyListener
// registers with one frame's proxy, works out which side of each contact is this character, and
// hands the contacts to recording operations and each new contact to two hooks, all empty here.
// RecordingProxyListener keeps the step's contacts (other characters, platforms, plain phantoms,
// plain rigid bodies) and the most upward-facing one; world objects derive from it and fill in
// the hooks.
#pragma once

#include "core/Vector.h"
#include "platform/physics/CharacterProxy.h"

#include <vector>

class PhysicsCharacter;
class PhysicsFrame;

enum ProxyContactKind : s32 {
    PROXY_CONTACT_CHARACTER = 0, // object: the other character
    PROXY_CONTACT_PLATFORM = 1,  // object: the scene object the body is bound to
    PROXY_CONTACT_PHANTOM = 2,   // object: the phantom
    PROXY_CONTACT_BODY = 3,      // object: the rigid body
};

struct ProxyContact {
    const void* object;
    s32 kind;
    Vec4 point; // world
    Vec4 normal;

    PhysicsCharacter* character() const;
    const void* platform() const; // the scene object
    const phys::Phantom* phantom() const;
    const phys::RigidBody* rigidBody() const;
};

class CharacterProxyListener : public phys::ProxyListener {
public:
    CharacterProxyListener(PhysicsFrame* frame, bool recordContacts, bool reportNewContacts);
    ~CharacterProxyListener() override;

    // The layer's callbacks.
    void processConstraints(const phys::CharacterProxy& proxy, const phys::RootCdPoint* manifold,
                            int count) override;
    void contactPointAdded(const phys::CharacterProxy& proxy, const phys::RootCdPoint& point) override;

    virtual void attach(); // registers when the frame has a proxy
    virtual void detach();
    virtual void clearContacts() {}
    virtual void addPhantomContact(const phys::Phantom&, const Vec4&, const Vec4&) {}
    virtual void addBodyContact(const phys::RigidBody&, const Vec4&, const Vec4&) {}
    virtual void labelContacts() {}
    virtual void onPhantomTouched(const phys::Phantom* phantom) { (void)phantom; }
    virtual void onBodyTouched(const phys::RigidBody& body) { (void)body; }

    PhysicsFrame* frame; // not owned
    bool attached = false;
    bool recordContacts;
    bool reportNewContacts;

protected:
    // The other side of a contact when one side is this character's phantom; null otherwise.
    const phys::Collidable* otherSide(const phys::RootCdPoint& point) const;

private:
    phys::CharacterProxy* attachedTo = nullptr; // the proxy registered with
};

class RecordingProxyListener : public CharacterProxyListener {
public:
    RecordingProxyListener(PhysicsFrame* frame, bool recordContacts, bool reportNewContacts);

    void clearContacts() override;
    void addPhantomContact(const phys::Phantom& phantom, const Vec4& point, const Vec4& normal) override;
    void addBodyContact(const phys::RigidBody& body, const Vec4& point, const Vec4& normal) override;
    void labelContacts() override;

    f32 highestNormalZ = -1.0f;
    s32 highestIndex = -1;
    std::vector<ProxyContact> contacts;

private:
    void record(const ProxyContact& contact);
};
