// Scene objects: every placed thing of a level with a position in the world (triggers, characters,
// physics bodies, emitters, shadows, particle objects, the level's helpers). A scene object knows
// its position, its current cell and its world bounds, with which it stands in the world's box
// tree from construction to destruction; spatial queries gather over that tree and ask each
// candidate through its virtual operations. Scene objects that draw are SceneThings, which also
// carry the drawable interface and the cells they are entered in. Main thread only.
#pragma once

#include "core/IntrusiveList.h"
#include "core/Quat.h"
#include "core/Scheduler.h"
#include "scene/AabbTree.h"
#include "scene/Renderable.h"

#include <span>

namespace zym {

class Cell;
class Thing;

struct Placement {
    Vec3 position;
    Quat orientation;
    u8 flags[2];
};

constexpr u32 kInfluenceResetFlags = 0x8000;
constexpr u32 kInfluenceHasLevel = 0x100;
constexpr u32 kInfluenceKind = 0x20; // the kind the influence sum asks for
constexpr s32 kThingEventInfluence = 2;

struct InfluenceSum {
    void reset(); // flags 0x8000, a zero vector, a zero last word

    u32 flags;
    Vec3 vector;
    u32 word;
};

struct Influence {
    u32 words[6]; // the answering object's
    f32 level;    // read when the sum's flags hold kInfluenceHasLevel
    u32 word;
    InfluenceSum sum;
};

// Sent to the owner of an object that answered an influence query.
struct ThingEvent {
    s32 kind;
    Thing* asker;
    Vec3 point;
    InfluenceSum* sum;
};

struct SweepQuery {
    Thing* asker; // skipped
    u32 callerWord0;
    f32 radius;
    f32 halfHeight;
    f32 heightToRadius; // both 1.0 when the radius or the half height is 0
    f32 radiusToHeight;
    u32 callerWord1;
    Vec3 end;
    Vec3 start;
    // End and start with z times radiusToHeight: the ellipsoid becomes a sphere of the radius.
    Vec3 scaledEnd;
    Vec3 scaledStart;
};

struct SweepHit {
    Vec3 point;
    Vec3 normal;
    f32 fraction; // 0 at the start, 1 at the end
    u32 word0;
    InfluenceSum response;
    u32 words1[2];
    Thing* thing; // stored by the sweep, not by the object
    u32 words2[3];
};

// Physics property flag of objects that shadow sweeps pass through.
constexpr u32 kPhysicsNoShadowSweep = 0x20;

struct RayQuery {
    Thing* asker;
    Vec3 start;
    Vec3 end;
};

struct RayHit {
    Vec3 point;
    Vec3 normal;
    f32 fraction;
    Thing* thing; // stored by the query
};

class Thing : public Task, public AabbTreeEntry, public HandleTarget {
public:
    // Enters the game instance's world tree; with no game instance the object stays in none.
    Thing();
    // Enters the tree given (null: none).
    explicit Thing(AabbTree* tree);
    ~Thing() override;

    // Task: a scene object is never queued.
    void run() override;
    void cancel() override;

    virtual void setCells(Cell* oldCell, Cell* newCell);
    virtual s32 ownerId() const; // -2; -1 means none
    virtual void* pointerQuery();
    virtual void localToWorld(Vec3& out, const Vec3& point) const;
    virtual void worldToLocal(Vec3& out, const Vec3& point) const;
    virtual void getCenter(Vec3& out) const; // centre of the world bounds
    virtual void getOrientation(Quat& out) const;
    virtual void getVelocity(Vec3& out) const;
    virtual void getPointVelocity(Vec3& out, const Vec3& point) const;
    virtual f32 getRadius() const; // the radius of the object's shadow sweep
    virtual bool isPhysical() const;
    // The flags of a physical object's physics properties; 0x20 keeps it out of shadow sweeps.
    virtual u32 physicsPropertyFlags() const;
    virtual bool sweepTest(const SweepQuery& query, SweepHit& hit);
    virtual bool rayTest(const RayQuery& query, RayHit& hit);
    virtual bool influenceAt(Thing* asker, const Vec3& point, u32 kind, Influence& influence);
    virtual void getPlacement(Placement& out) const;
    virtual void* getOwnerObject() const;
    virtual void notifyOwner(ThingEvent& event);
    // Appends the object to the game instance's scene-object list unless it is there.
    virtual void registerForUpdate();

    // A new cell takes the current one's place with setCells (old, new); then the position is
    // stored. The bounds stay: owners move their box through the tree's update.
    void moveTo(const Vec3& to, Cell* cell);
    // The cell traced through the portals from the current one (none without a current cell).
    void moveAlong(const Vec3& to);
    void moveAlong(Cell* startCell, const Vec3& from, const Vec3& to);
    u16 getCellId() const; // kNoCell for none
    void setCell(Cell* cell);
    void setCategories(u32 mask) { categories = mask; }
    // The tree's update for the object's own entry.
    virtual void setBounds(const Aabb& bounds);

    Cell* currentCell = nullptr; // not owned
    Vec3 position = {0.0f, 0.0f, 0.0f};
    u32 categories;

private:
    void enterTree(AabbTree* tree);
};

// A scene object that draws: the drawable interface and the cells it is entered in.
class SceneThing : public Thing, public Renderable {
public:
    SceneThing();
    explicit SceneThing(AabbTree* tree);
    // While a level is loaded the object leaves its cell first.
    ~SceneThing() override;

    // Leaves the old cell and enters the new one.
    void setCells(Cell* oldCell, Cell* newCell) override;
    int getCells(Cell* const*& cells) const override;
    const Aabb& getBounds() const override { return box; }
    Thing* asThing() override { return this; }
    // The tree's update, and the cells hear that the bounds moved.
    void setBounds(const Aabb& bounds) override;

    Cell* cellList[2] = {}; // the current cell while it has one
    int cellCount = 0;
};

// The query of an ellipsoid sweep from .. to, its ratios and scaled end points filled in.
SweepQuery makeSweepQuery(Thing* asker, const Vec3& from, const Vec3& to, f32 radius, f32 halfHeight,
                          u32 callerWord0, u32 callerWord1);

// Queries over a tree of scene objects. Results go into the caller's scratch array (emptied
// first); what does not fit in the scratch area is dropped.
u32 queryBox(const AabbTree& tree, const Aabb& box, ScratchArray<Thing*>& out);
u32 queryBox(const AabbTree& tree, const Vec3& centre, f32 halfSize, ScratchArray<Thing*>& out);
u32 queryOrientedBox(const AabbTree& tree, const Obb& obb, ScratchArray<Thing*>& out);

// The first hit of an ellipsoid (radius across, half height up) moving from .. to; the asker and
// the excluded objects are skipped. A tie in fraction goes to the higher priority (standing
// obstacles, then obstacles, then the rest), and at equal priority to the later candidate. False
// leaves hit untouched.
bool sweepEllipsoid(const AabbTree& tree, const Vec3& from, Thing* asker, std::span<Thing* const> excluded,
                    const Vec3& to, f32 radius, f32 halfHeight, u32 callerWord0, u32 callerWord1,
                    SweepHit& hit);
// The ray hit nearest the segment's start among the objects the segment reaches.
bool rayNearest(const AabbTree& tree, const Vec3& start, const Vec3& end, Thing* asker,
                std::span<Thing* const> excluded, RayHit& hit);
// What acts at the point: the answers' flags OR-ed and their vectors added. level, when given,
// receives the highest level answered (-50 when none).
InfluenceSum sumInfluences(const AabbTree& tree, const Vec3& point, Thing* asker, f32* level, bool notify);

} // namespace zym
