// The root of every game object: its identity (a unique object id, its type id), the behaviours
// it hosts, the queries it answers, its navigation agent, its place in the object-set stream, and
// the virtual operations through which the rest of the game talks to objects. Weak references
// (WeakObjectRef<fw::GameObjectBase>) point at it through its list of references.
#pragma once

#include "ai/navigation/NavMesh.h"
#include "ai/query/QuerySet.h"
#include "core/IntrusiveList.h"
#include "core/Quat.h"
#include "core/Types.h"
#include "gameobject/SerializableObject.h"
#include "gameobject/behavior/BehaviorSet.h"

namespace zym {
class Cell;
}
class ZUvoCritter;
struct ObjectMessage;
namespace phys {
class Collidable;
}

namespace fw {

// The references list head comes last among the bases: WeakObjectRef finds the object through it.
class GameObjectBase : public QuerySet,
                       public BehaviorSet,
                       public NavAgent,
                       public SerializableObject,
                       public HandleTarget {
public:
    // Empty query map, behaviour set and agent; the next object id; type id -1.
    GameObjectBase();
    // The behaviour set with its stacks, the query objects and the agent's path go; every weak
    // reference to the object reads null.
    ~GameObjectBase() override;

    // The root answers: none answered (the word, integer and float answers write 0, the boolean
    // false, the others leave the value untouched); every query is answered by the object itself,
    // so no query object is ever made.
    bool answerWord(s32 query, u32& out) override;
    bool answerPoint(s32 query, Vec3& out) override;
    bool answerBool(s32 query, bool& out) override;
    bool answerObject(s32 query, QuerySet*& out) override;
    bool answerList(s32 query, QueryObjectList& out) override;
    bool answerInt(s32 query, s32& out) override;
    bool answerFloat(s32 query, f32& out) override;
    bool answersItself(s32 query) override;
    AIQuery* createQuery(s32 query) override;

    virtual bool getInterface(s32 interfaceId, void*& out) = 0;
    virtual bool queryInterface(s32 interfaceId, void*& out) = 0;
    virtual void onSuspend() {}
    virtual void onResume() {}
    virtual Quat getOrientation() const = 0;
    virtual zym::Cell* getCell() const = 0;
    // True when the object handled the message.
    virtual bool handleMessage(const ObjectMessage& message);
    virtual const char* getTypeName() const = 0;
    virtual bool isZUvoObject() const { return false; }
    virtual ZUvoCritter* getCritter() const { return nullptr; }
    // A body of the object's own that a swing may strike, such as a prop's rigid bodies; none by
    // default (a character is struck through its character's phantom).
    virtual bool ownsStrikableBody(const phys::Collidable* /*body*/) const { return false; }
    // How far from the object's place its strikable bodies reach; 0 without any.
    virtual f32 strikableReach() const { return 0.0f; }
    virtual void update(f32 /*dt*/) {}
    // Once a frame after every object's update, for the objects of the manager's late-update group.
    virtual void lateUpdate(f32 /*dt*/) {}

    // The end of every class's creation chain: the root game-object class's behaviours.
    bool createBehavior(BehaviorCommand& command, BehaviorBase*& behavior) override;

    // One frame of the object: its behaviours (frame time dt, clock advanced, one dispatch pass),
    // then its update (dt). The manager calls it.
    void updateFrame(f32 dt);

    // Bit n of the object's 64-bit flag set.
    bool hasFlag(int bit) const { return bit >= 0 && bit < 64 && (flags >> bit & 1u) != 0; }
    void setFlag(int bit, bool on)
    {
        if (bit < 0 || bit >= 64)
            return;
        flags = on ? flags | u64(1) << bit : flags & ~(u64(1) << bit);
    }

    // The object id; -1 for null.
    static s32 idOf(const GameObjectBase* object) { return object ? object->objectId : -1; }
    // The id the next object will get.
    static s32 peekNextObjectId();

    HandleList& references() { return handles; }

    s32 objectId;
    s32 typeId = -1;
    u8 pendingDelete = 0; // queued for deletion or being deleted: joins no group
    u8 suspended = 0;
    u64 flags = 0;
};

} // namespace fw
