// The layer every placed game object is built on: a location with a transform interface, an owned
// appearance and optional component, a weak reference to the object it targets, a property set
// (shared or its own, copied on the first write), the typed readers that take property values out
// of a behaviour command, and construction from a creation record.
#pragma once

#include "core/IntrusiveList.h"
#include "core/Quat.h"
#include "core/Types.h"
#include "core/Vector.h"
#include "gameobject/GameObjectBase.h"
#include "gameobject/GameObjectInitData.h"

#include <string>
#include <vector>

namespace fw {
class RTTI;
}
namespace zym {
class Cell;
}
class BehaviorCommand;
class GameObject;
class LuaRef;
class Node;
class ZUvoGameObjectGenProps;

namespace zuvo {
class ZUvoAppearance;
}
class ZUvoLocation;

// An object that can be moved and turned in one step.
class Placeable {
public:
    virtual ~Placeable() = default;
    virtual void setTransform(const Vec3& position, const Quat& orientation) = 0;
};

// A part of a game object that is updated with it every frame.
class ZUvoComponent {
public:
    virtual ~ZUvoComponent() = default;
    virtual void update(f32 dt) = 0;
};

// A creation record with the appearance the new object will own.
class ZUvoGameObjectInit {
public:
    ZUvoGameObjectInit(const fw::GameObjectInitData& record, zuvo::ZUvoAppearance* appearance);
    // The record of the type of that script name (type id -1 for an unknown name), with the
    // framework's defaults, and no appearance.
    explicit ZUvoGameObjectInit(const char* typeName);
    ZUvoGameObjectInit(const ZUvoGameObjectInit&) = delete;
    ZUvoGameObjectInit& operator=(const ZUvoGameObjectInit&) = delete;
    virtual ~ZUvoGameObjectInit() = default;

    virtual const fw::RTTI& getClassRecord() const { return classRecord(); }
    static const fw::RTTI& classRecord(); // "ZUvoGameObjectInit"

    fw::GameObjectInitData data;
    zuvo::ZUvoAppearance* appearance = nullptr; // handed to the object, which owns it
};

namespace zuvo {

class ZUvoGameObject : public fw::GameObjectBase, public Placeable {
public:
    // Joins the manager's group 1 (unless already marked for deletion).
    ZUvoGameObject();
    // The same, then the record's type id and, when the record names a definition node or a
    // template, the properties they give.
    explicit ZUvoGameObject(const ZUvoGameObjectInit& init);
    ~ZUvoGameObject() override;

    // Query 2 ("NoTarget"): no target; query 3 ("AlwaysTrue"): true.
    bool answerBool(s32 query, bool& out) override;
    // Query 1 ("AICategory"): the id of the decision table "ai/default" (-1 when it has none).
    bool answerInt(s32 query, s32& out) override;

    bool getInterface(s32 interfaceId, void*& out) override;   // 0: the object
    bool queryInterface(s32 interfaceId, void*& out) override; // 1: its Placeable part
    // These and the setters below need a location.
    Quat getOrientation() const override;
    zym::Cell* getCell() const override;
    // Message 14 (an appearance parameter); nothing else.
    bool handleMessage(const ObjectMessage& message) override;
    bool isZUvoObject() const override { return true; }
    void update(f32 dt) override; // the component's update
    void getPosition(Vec3& out) const override;

    // 0 makes none; 8, 9 and 10 come from their pools; 21 and 29 are allocated; the rest goes down
    // the root chain.
    bool createBehavior(BehaviorCommand& command, BehaviorBase*& behavior) override;

    virtual const fw::RTTI& getClassRecord() const { return classRecord(); }
    static const fw::RTTI& classRecord(); // "ZUvoGameObject"
    virtual void setPosition(const Vec3& position);
    virtual void setOrientation(const Quat& orientation);
    virtual void setCell(zym::Cell* cell);
    virtual GameObject* asGameObject() { return nullptr; }

    // Each takes the command's next value when it has the reader's tag, stores it and advances
    // the command; otherwise the variable keeps its value. The property id names the property
    // in the diagnostic.
    virtual void setPropFunction(s32 property, LuaRef* value, BehaviorCommand& command);
    virtual void setPropWord(s32 property, u32* value, BehaviorCommand& command);
    virtual void setPropNode(s32 property, Node** value, BehaviorCommand& command);
    virtual void setPropVector(s32 property, Vec3* value, BehaviorCommand& command);
    virtual void setPropString(s32 property, std::string* value, BehaviorCommand& command);
    virtual void setPropFloat(s32 property, f32* value, BehaviorCommand& command);
    virtual void setPropInt(s32 property, s32* value, BehaviorCommand& command); // toward zero
    virtual void setPropBool(s32 property, u8* value, BehaviorCommand& command);

    virtual ZUvoComponent* getComponent() const { return component; }
    // The previous component, when it is another, is deleted.
    virtual void setComponent(ZUvoComponent* value);

    // Cell along the portals from the current position to the new one, then position and
    // orientation. Without a current cell the object stays without one.
    void setTransform(const Vec3& position, const Quat& orientation) override;

    // The previous location, when it is another, is deleted; null is allowed.
    void setLocation(ZUvoLocation* value);

    // Property access: the default without a property set. The setters copy on write: a set the
    // object does not own, or one built from a script table, becomes the parent of a new empty
    // set of the object's own, which takes the value.
    const char* getPropString(const char* name, const char* defaultValue) const;
    f32 getPropFloat(const char* name, f32 defaultValue) const;
    // The same, with a value that is not finite (an infinity, not-a-number) read as the default.
    f32 getFinitePropFloat(const char* name, f32 defaultValue) const;
    bool getPropBool(const char* name, bool defaultValue) const;
    void setPropString(const char* name, const char* text, int length);
    void setPropFloat(const char* name, f32 value);
    void setPropBool(const char* name, bool value);

    // The object's property set from scratch: the named set of that name (shared), else none;
    // the attribute block of the definition node on top; a copy of the template's own set above
    // all, falling back to the object's. A block whose counts or offsets leave it ends the load
    // through the corrupt-resource path. Always true.
    bool buildProperties(const ObjectDefinitionNode* definition, const char* setName, GameObjTempl* templ);

    WeakObjectRef<fw::GameObjectBase> target;
    ZUvoAppearance* appearance = nullptr; // owned
    ZUvoLocation* location = nullptr;     // owned
    ZUvoComponent* component = nullptr;   // owned
    u8 propsOwned = 0;
    ZUvoGameObjectGenProps* props = nullptr; // owned when propsOwned

private:
    void joinManager();
    void releaseProps();                            // deletes the owned sets; no set afterwards
    void installProps(ZUvoGameObjectGenProps* set); // owned from now on
    ZUvoGameObjectGenProps& writableProps();

    // Owned sets that an owned set of the object falls back to; deleted with it.
    std::vector<ZUvoGameObjectGenProps*> ownedParents;
};

} // namespace zuvo
