// Shape phantoms: a shape placed in the world that collides with nothing but keeps the list of
// collidables overlapping its box. When a collidable starts to overlap, the world's collision
// filter and then each overlap listener decide; a rejected collidable stays invisible to the
// phantom (and to a character proxy that moves it) until the phantom is taken out of the world
// and put back, when every overlap is decided afresh.
#pragma once

#include "platform/physics/Collectors.h"
#include "platform/physics/Collidable.h"

namespace phys {

class CharacterProxy;

enum OverlapAnswer {
    OVERLAP_ACCEPT,
    OVERLAP_REJECT,
};

class PhantomOverlapListener {
public:
    virtual ~PhantomOverlapListener() = default;
    virtual OverlapAnswer collidableAdded(const Phantom& phantom, const Collidable& other) = 0;
    virtual void collidableRemoved(const Phantom&, const Collidable&) {}
};

class Phantom : public Collidable {
public:
    static Phantom* create(Shape* shape, const Transform& placement, std::uint32_t filterInfo);

    void setTransform(const Transform& placement);
    void setPosition(Vec3 position);

    void addOverlapListener(PhantomOverlapListener* listener); // not owned
    void removeOverlapListener(PhantomOverlapListener* listener);

    // The accepted overlaps as of the last update; a world updates them after each step, and the
    // queries below update them first.
    const std::vector<Collidable*>& overlappingCollidables() const { return accepted; }
    void updateOverlaps();
    // Every accepted overlap whose shape penetrates the phantom's shape: pairs (this, other).
    void getPenetrations(BodyPairCollector& collector);

    CharacterProxy* proxy() const { return owningProxy; } // the proxy that moves it, or null

private:
    Phantom(Shape* shape, const Transform& placement, std::uint32_t filterInfo);
    ~Phantom() override;

    friend struct Bridge;
    friend class World;
    friend class CharacterProxy;

    // Updates the overlaps for a box that covers the phantom and, for a proxy, its coming move.
    void updateOverlaps(const Aabb& box);
    void forget(const Collidable* other); // it left the world
    void forgetAll();                     // the phantom left the world
    bool decide(const Collidable& other) const;

    std::vector<PhantomOverlapListener*> listeners; // not owned
    std::vector<Collidable*> accepted;              // not owned; the world keeps them alive
    std::vector<Collidable*> rejected;
    std::vector<Collidable*> candidates; // scratch of the last update
    CharacterProxy* owningProxy = nullptr;
    Aabb box;               // the broad-phase box: the shape's, grown by boxTolerance
    float boxTolerance = 0; // a proxy reaches its keep distance and tolerance beyond its shape
};

} // namespace phys
