// The character proxy: a shape phantom moved through the world by a velocity, sliding along what
// it touches instead of passing through. It keeps a manifold of the surfaces near its shape (the
// phantom's accepted overlaps within keepDistance + keepContactTolerance), answers whether a
// direction is supported, and integrates a step: surfaces become planes the solved velocity may
// not cross, and linear casts of the shape stop the move at the first new surface, keepDistance
// short of it.
//
// The rules it keeps: a plane steeper than maxSlope also blocks as a vertical wall, so such slopes
// cannot be climbed; a surface closer than keepDistance pushes back at up to
// penetrationRecoverySpeed; surfaces of moving bodies pass their velocity on to the planes; a
// ground plane (one that faces up at all) that cancels at least as much normal speed times
// staticFriction as the tangential speed left holds the character still on it, otherwise
// dynamicFriction slows the slide down it; walls and ceilings do not rub;
// dynamic bodies pressed against are pushed with at most characterStrength newtons. userPlanes
// and extra up/down static friction are accepted and not used.
#pragma once

#include "platform/physics/Collectors.h"
#include "platform/physics/Phantom.h"

namespace phys {

class CharacterProxy;

struct CharacterProxyInfo {
    Vec4 position;
    Vec4 velocity;
    float dynamicFriction = 1.0f;
    float staticFriction = 0.0f;
    float keepContactTolerance = 0.1f;
    Vec4 up{0, 0, 1, 0};
    float extraUpStaticFriction = 0.0f;
    float extraDownStaticFriction = 0.0f;
    Phantom* shapePhantom = nullptr; // the proxy takes a reference
    float keepDistance = 0.05f;
    float contactAngleSensitivity = 10.0f; // degrees: nearer normals of one surface merge
    std::int32_t userPlanes = 4;
    float maxCharacterSpeedForSolver = 10.0f; // how fast surfaces may push the character
    float characterStrength = 1e30f;
    float characterMass = 0.0f;
    float maxSlope = 1.5707963f; // radians from the up axis
    float penetrationRecoverySpeed = 1.0f;
    std::int32_t maxCastIterations = 10;
    bool refreshManifoldInCheckSupport = false;
};

enum SupportedState : std::int32_t {
    SURFACE_UNSUPPORTED = 0,
    SURFACE_SLIDING = 1,
    SURFACE_SUPPORTED = 2,
};

struct SurfaceInfo {
    SupportedState supportedState = SURFACE_UNSUPPORTED;
    Vec4 surfaceNormal;
    Vec4 surfaceVelocity;
};

struct StepInfo {
    float deltaTime;
    float invDeltaTime;
};

// A dynamic body the proxy pushes; a listener may change the impulse before it is applied.
struct ObjectInteraction {
    RigidBody* body;
    Vec3 position;
    Vec3 impulse;
};

class ProxyListener {
public:
    virtual ~ProxyListener() = default;
    // Once per integration, before the solve, with the manifold (collidableA is the proxy's phantom).
    virtual void processConstraints(const CharacterProxy&, const RootCdPoint* manifold, int count) = 0;
    virtual void contactPointAdded(const CharacterProxy&, const RootCdPoint& point) = 0;
    virtual void contactPointRemoved(const CharacterProxy&, const RootCdPoint&) {}
    virtual void characterInteraction(CharacterProxy&, CharacterProxy&, const ContactPoint&) {}
    virtual void objectInteraction(CharacterProxy&, ObjectInteraction&) {}
};

class CharacterProxy : public Referenced {
public:
    // Null without a phantom.
    static CharacterProxy* create(const CharacterProxyInfo& info);

    Phantom* shapePhantom() const { return phantom; }
    Vec4 position() const;
    void setPosition(Vec4 position); // moves the phantom; the manifold is found again when used
    Vec4 linearVelocity() const { return velocity; } // as last set; integration leaves it
    void setLinearVelocity(Vec4 value) { velocity = value; }
    float dynamicFriction() const { return settings.dynamicFriction; }
    float staticFriction() const { return settings.staticFriction; }
    void setDynamicFriction(float value) { settings.dynamicFriction = value; }
    void setStaticFriction(float value) { settings.staticFriction = value; }
    const CharacterProxyInfo& info() const { return settings; }
    void setMaxSlope(float radians) { settings.maxSlope = radians; }

    // Whether moving along direction (unit length) is stopped by a walkable surface (supported),
    // only by steeper ones (sliding) or not at all.
    void checkSupport(Vec4 direction, SurfaceInfo& out);
    // Moves the proxy for one step. castCollector receives the surfaces the casts hit,
    // startPointCollector the manifold at the start position.
    void integrate(const StepInfo& step, Vec4 worldGravity, AllPointCollector& castCollector,
                   AllPointCollector& startPointCollector);

    void addListener(ProxyListener* listener); // not owned
    void removeListener(ProxyListener* listener);

    int manifoldSize() const { return int(manifold.size()); }
    const RootCdPoint& manifoldPoint(int index) const { return manifold[index]; }

    // The plane velocity solver, open for its own tests: the velocity nearest to wanted that
    // satisfies dot(v, normal[i]) >= target[i] for every plane (at most 8 planes are used).
    static Vec3 solvePlanes(Vec3 wanted, const Vec3* normals, const float* targets, int count);

private:
    explicit CharacterProxy(const CharacterProxyInfo& info);
    ~CharacterProxy() override;

    struct Plane;
    void refreshManifold(float reach);
    void reportManifoldChanges(const std::vector<RootCdPoint>& previous);
    int buildPlanes(Plane* planes, int capacity, float dt) const;
    Vec3 solve(Vec3 wanted, const Plane* planes, int count) const;
    bool castShape(Vec3 from, Vec3 to, RootCdPoint& hit, float& fraction) const;
    void pushBodies(const Plane* planes, int count, Vec3 wanted, Vec3 solved, float dt);
    bool closestPoint(const Collidable& other, Vec3 at, float reach, RootCdPoint& out) const;

    CharacterProxyInfo settings;
    Phantom* phantom; // one reference held
    Vec4 velocity;
    std::vector<RootCdPoint> manifold;
    std::vector<RootCdPoint> previousManifold; // scratch
    bool manifoldStale = true;
    std::vector<ProxyListener*> listeners; // not owned
};

} // namespace phys
