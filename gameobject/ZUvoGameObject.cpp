/*
 * Builds placed objects from creation records, answers queries and messages about them, makes
 * behaviours from commands and moves typed command values into variables. Construction joins the
 * manager first, then takes the type id, then layers the properties. An appearance message runs
 * through handleMessage into setPropFloat, which writes straight into the owned appearance.
 * Position, orientation and cell live in the owned location; the constructors leave it null, so
 * setLocation has to come before any transform call.
 */
#include "gameobject/ZUvoGameObject.h"

#include "core/RTTI.h"
#include "core/String.h"
#include "gameobject/GameObjTempl.h"
#include "gameobject/GameObjectManager.h"
#include "gameobject/ObjectMessage.h"
#include "gameobject/Props.h"
#include "gameobject/ScriptNames.h"
#include "gameobject/ZUvoAppearance.h"
#include "gameobject/ZUvoLocation.h"
#include "gameobject/behavior/BehaviorCommand.h"
#include "gameobject/behavior/DecisionMaker.h"
#include "gameobject/behavior/DecisionTable.h"
#include "gameobject/behavior/KillObject.h"
#include "gameobject/behavior/WarpTo.h"
#include "gameobject/behavior/ZUvoSetProperty.h"
#include "scene/World.h"

namespace {

// Every placed object joins this group of the manager when it is made.
constexpr s32 kConstructedGroup = 1;

// The two ids belong to different methods: getInterface answers 0 and queryInterface answers 1,
// and each refuses the other's.
constexpr s32 kInterfaceObject = 0;
constexpr s32 kInterfacePlaceable = 1;

// Taking these addresses calls both classRecord functions, so the records are constructed during
// static initialisation.
[[maybe_unused]] const fw::RTTI* const registered[] = {
    &zuvo::ZUvoGameObject::classRecord(),
    &ZUvoGameObjectInit::classRecord(),
};

// The diagnostic of a reader that found no value of its tag, formatted and dropped.
void missingValue(s32 property)
{
    const char* name = propertyNames().nameFromId(property);
    FixedString<128> diagnostic;
    // Passing null for %s is undefined, so an id without a name prints as an empty one.
    diagnostic.format("SetProp (%s), missing data value!", name ? name : "");
}

// A script number as an integer, truncated toward zero; NaN reads 0 and numbers past the range
// of an integer its nearest end.
s32 toIntTowardZero(f32 value)
{
    // NaN is the only value unequal to itself. It has to go first: it would fail both range tests
    // below and reach the cast, which is undefined for it.
    if (!(value == value))
        return 0;
    // The limit is 2^31, which a float holds exactly, while 2147483647 has no float of its own.
    // The largest float below the limit, 2147483520, still fits the cast.
    if (value >= 2147483648.0f)
        return 2147483647;
    if (value <= -2147483648.0f)
        return -2147483647 - 1;
    // In range the cast drops the fraction: 2.9 gives 2 and -2.9 gives -2.
    return static_cast<s32>(value);
}

} // namespace

// The record is copied but the appearance is only pointed to. Destroying the init leaves it alone
// and the object built from it deletes it, so an init carrying an appearance may build at most one
// object.
ZUvoGameObjectInit::ZUvoGameObjectInit(const fw::GameObjectInitData& record, zuvo::ZUvoAppearance* owned)
    : data(record), appearance(owned)
{}

ZUvoGameObjectInit::ZUvoGameObjectInit(const char* typeName)
{
    data.typeId = GameObjectTypeNames::idFromName(typeName ? typeName : "");
}

const fw::RTTI& ZUvoGameObjectInit::classRecord()
{
    static const fw::RTTI record("ZUvoGameObjectInit", nullptr);
    return record;
}

namespace zuvo {

ZUvoGameObject::ZUvoGameObject()
{
    joinManager();
}

ZUvoGameObject::ZUvoGameObject(const ZUvoGameObjectInit& init) : appearance(init.appearance)
{
    joinManager();
    typeId = init.data.typeId;
    GameObjTempl* templ = init.data.objectTemplate;
    // With neither source the object keeps no property set, and the property getters answer their
    // defaults.
    if (!init.data.definition && !templ)
        return;
    const char* setName = nullptr;
    // A template's own type name takes precedence over the name registered for the type id. The
    // name may end up null, which buildProperties accepts as no named set.
    if (templ)
        setName = templ->typeName.c_str();
    else
        setName = GameObjectTypeNames::nameFromId(typeId);
    buildProperties(init.data.definition, setName, templ);
}

ZUvoGameObject::~ZUvoGameObject()
{
    delete appearance;
    appearance = nullptr;
    delete component;
    component = nullptr;
    delete location;
    location = nullptr;
    // Frees the object's own set and the owned sets it falls back to. A shared named set survives,
    // because propsOwned stays 0 while it is installed.
    releaseProps();
    target.reset();
}

void ZUvoGameObject::joinManager()
{
    if (!pendingDelete)
        GameObjectManager::instance().addToGroup(kConstructedGroup, this);
}

bool ZUvoGameObject::answerBool(s32 query, bool& out)
{
    switch (query) {
    case kQueryNoTarget:
        out = target.target() == nullptr;
        return true;
    case kQueryAlwaysTrue:
        out = true;
        return true;
    default:
        // An unknown query writes false as well, so only the return value tells an answered false
        // from no answer.
        out = false;
        return false;
    }
}

bool ZUvoGameObject::answerInt(s32 query, s32& out)
{
    if (query != kQueryAICategory) {
        out = 0;
        return false;
    }
    out = DecisionTableRegistry::instance().idByName(kDefaultDecisionTable);
    return true;
}

bool ZUvoGameObject::getInterface(s32 interfaceId, void*& out)
{
    if (interfaceId != kInterfaceObject)
        return false;
    out = this;
    return true;
}

bool ZUvoGameObject::queryInterface(s32 interfaceId, void*& out)
{
    if (interfaceId != kInterfacePlaceable)
        return false;
    // Placeable is the second base, so its part lies at another address than the object. The cast
    // makes that adjustment before the type is lost in void*; a receiver must cast back to
    // Placeable* and nothing else.
    out = static_cast<Placeable*>(this);
    return true;
}

Quat ZUvoGameObject::getOrientation() const
{
    Quat orientation;
    location->getOrientation(orientation);
    return orientation;
}

zym::Cell* ZUvoGameObject::getCell() const
{
    return location->getCell();
}

void ZUvoGameObject::getPosition(Vec3& out) const
{
    location->getPosition(out);
}

bool ZUvoGameObject::handleMessage(const ObjectMessage& message)
{
    if (message.id != kMessageAppearanceParam)
        return false;
    // The downcast relies on the id test above; a message of another id need not be of this type.
    const auto& parameter = static_cast<const AppearanceParamMessage&>(message);
    // subId indexes the five parameters, so 0 to 4 pass and anything else counts as unhandled.
    if (parameter.subId < 0 || parameter.subId >= ZUvoAppearance::kParameterCount)
        return false;
    // Without an appearance or a command there is nothing to set.
    if (!appearance || !parameter.command)
        return false;
    // subId also serves as the property id, which only names the value in the diagnostic. A value
    // of the wrong type leaves the parameter as it was, and the message still counts as handled.
    setPropFloat(parameter.subId, &appearance->parameters[parameter.subId], *parameter.command);
    return true;
}

void ZUvoGameObject::update(f32 dt)
{
    if (component)
        component->update(dt);
}

bool ZUvoGameObject::createBehavior(BehaviorCommand& command, BehaviorBase*& behavior)
{
    BehaviorBase* made = nullptr;
    switch (command.id) {
    case 0:
        return false;
    case 8:
        made = StartDecisionMaker::pool.create(this, command);
        break;
    case 9:
        made = StopDecisionMaker::pool.create(this, command);
        break;
    case 10:
        made = ZUvoWarpTo::pool.create(this, command);
        break;
    case 21:
        made = new KillObject(command, this);
        break;
    case 29:
        made = new ZUvoSetProperty(command, this);
        break;
    default:
        // The base chain receives the caller's reference directly, so its result needs no copying
        // here.
        return fw::GameObjectBase::createBehavior(command, behavior);
    }
    // A create call that yields null is reported as failure, and the caller's pointer is written
    // only on success.
    if (!made)
        return false;
    behavior = made;
    return true;
}

const fw::RTTI& ZUvoGameObject::classRecord()
{
    static const fw::RTTI record("zuvo::ZUvoGameObject", nullptr);
    return record;
}

void ZUvoGameObject::setPosition(const Vec3& position)
{
    location->setPosition(position);
}

void ZUvoGameObject::setOrientation(const Quat& orientation)
{
    location->setOrientation(orientation);
}

void ZUvoGameObject::setCell(zym::Cell* cell)
{
    location->setCell(cell);
}

void ZUvoGameObject::setPropFunction(s32 property, LuaRef* value, BehaviorCommand& command)
{
    if (!command.readFunction(*value))
        missingValue(property);
}

void ZUvoGameObject::setPropWord(s32 property, u32* value, BehaviorCommand& command)
{
    if (!command.readTag6(*value))
        missingValue(property);
}

void ZUvoGameObject::setPropNode(s32 property, Node** value, BehaviorCommand& command)
{
    if (!command.readNode(*value))
        missingValue(property);
}

void ZUvoGameObject::setPropVector(s32 property, Vec3* value, BehaviorCommand& command)
{
    // Reads into a local array first, so a failed read leaves all three components of the variable
    // unchanged.
    f32 read[3];
    if (!command.readVector(read)) {
        missingValue(property);
        return;
    }
    *value = {read[0], read[1], read[2]};
}

void ZUvoGameObject::setPropString(s32 property, std::string* value, BehaviorCommand& command)
{
    if (!command.readString(*value))
        missingValue(property);
}

void ZUvoGameObject::setPropFloat(s32 property, f32* value, BehaviorCommand& command)
{
    if (!command.readFloat(*value))
        missingValue(property);
}

void ZUvoGameObject::setPropInt(s32 property, s32* value, BehaviorCommand& command)
{
    // Script numbers arrive as floats. Peeking at the tag leaves a value of another type
    // unconsumed and makes the read below certain to find a float.
    if (command.peekTag() != kParamFloat) {
        missingValue(property);
        return;
    }
    f32 read = 0.0f;
    command.readFloat(read);
    *value = toIntTowardZero(read);
}

void ZUvoGameObject::setPropBool(s32 property, u8* value, BehaviorCommand& command)
{
    // The variable is a byte rather than a bool, so the value passes through a local and is stored
    // as exactly 1 or 0.
    bool read = false;
    if (!command.readBool(read)) {
        missingValue(property);
        return;
    }
    *value = read ? 1 : 0;
}

void ZUvoGameObject::setComponent(ZUvoComponent* value)
{
    // Setting the current component again must not delete it; null removes it.
    if (component && component != value)
        delete component;
    component = value;
}

void ZUvoGameObject::setTransform(const Vec3& position, const Quat& orientation)
{
    // The old position and cell must be read before anything is set, since the trace runs from
    // there. Were setPosition called first, the segment would have no length and the old cell
    // would be kept even after crossing a portal.
    Vec3 current;
    getPosition(current);
    zym::Cell* cell = getCell();
    zym::Cell* reached = cell ? zym::Cell::traceSegment(cell, current, position) : nullptr;
    setCell(reached);
    setPosition(position);
    setOrientation(orientation);
}

void ZUvoGameObject::setLocation(ZUvoLocation* value)
{
    // Setting the same location again keeps it alive. A new one replaces the whole transform, as
    // nothing is carried over from the old.
    if (location != value)
        delete location;
    location = value;
}

} // namespace zuvo
