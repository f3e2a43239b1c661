/*
 * Keeps a set of critters behind one game object and lets the active one answer for it.
 * attachCritter takes ownership, enters the critter in the manager's owner map and in the name
 * map, and puts it through activate or deactivate; switchCritter later moves the active role by
 * name. Position, cell, interface and navigation queries go through activeCritter and have an
 * answer ready for when it is null. Player state lives in isPlayer, in the shared player flag and
 * in the active critter's category bit, so makePlayer, unmakePlayer and activate have to agree on
 * it.
 */
#include "gameobject/ComplexObject.h"

#include "body/CharacterKind.h"
#include "core/GameSchedulers.h"
#include "core/RTTI.h"
#include "core/String.h"
#include "gameobject/GameObjectManager.h"
#include "gameobject/NavBehaviorHost.h"
#include "gameobject/SharedFlag.h"
#include "gameobject/behavior/Behavior.h"
#include "gameobject/behavior/BehaviorCommand.h"
#include "gameobject/behavior/BehaviorSet.h"
#include "physics/NavPhysicsFrame.h"
#include "scene/NodeGraph.h"
#include "scene/SceneContext.h"
#include "scene/ThingCategory.h"

namespace {

constexpr s32 kMakePlayer = 40;
constexpr s32 kUnMakePlayer = 41;
constexpr s32 kNavToGameObject = 45;
constexpr s32 kNavToPoint = 46;
constexpr s32 kMoveToPointAvoidCharacters = 47;
constexpr s32 kPadTranslator = 23;

constexpr s32 kInterfaceWarpTarget = 0;
constexpr s32 kInterfaceControl = 2;
constexpr s32 kInterfaceAimTarget = 4;
constexpr s32 kInterfaceControlToo = 5;
constexpr s32 kInterfaceBipedControl = 6;
constexpr s32 kInterfaceCombatControl = 10;
constexpr s32 kInterfaceIceDragonControl = 11;
constexpr s32 kInterfaceDummyControl = 12;

constexpr int kRecordNameInDiagnostic = 64;

// Binding this reference calls classRecord while the statics are initialised, so the record is
// built without waiting for a first getClassRecord call.
[[maybe_unused]] const fw::RTTI& registered = ComplexObject::classRecord();

// Storing and looking up both go through this cut, so a name longer than 79 characters still finds
// its critter; two names that differ only after the 79th share a key. The length is tested before
// the character, so nothing past the limit is read.
std::string critterKey(const char* name)
{
    const char* text = name ? name : "";
    std::size_t length = 0;
    while (length < std::size_t(ComplexObject::kCritterNameLength) && text[length])
        ++length;
    return std::string(text, length);
}

ZUvoCritterControl* controlOf(const ZUvoCritter* critter)
{
    return critter ? critter->control : nullptr;
}

// The navigation frame of a critter (every Critter makes one); null for any other frame.
const NavPhysicsFrame* navFrameOf(const ZUvoCritter* critter)
{
    // The cast also gives null for a critter without a frame, and currentTriangle and areaMask
    // then fall back to NavAgent's answers.
    return critter ? dynamic_cast<const NavPhysicsFrame*>(critter->physicsFrame) : nullptr;
}

// The running level's node graph holds a node named "navmesh".
bool levelHasNavMesh()
{
    const SceneContext* scene = sceneContext();
    return scene && scene->levelGraph && scene->levelGraph->findNodeByName("navmesh");
}

// A navigation behaviour from its installed maker; none while the maker is unset.
bool make(navBehaviorHost::MakeFn maker, BehaviorCommand& command, ComplexObject& owner,
          BehaviorBase*& behavior)
{
    // An unset maker overwrites behavior with null, so a stale pointer from the caller cannot pass
    // for a new behaviour.
    behavior = maker ? maker(command, owner) : nullptr;
    return behavior != nullptr;
}

} // namespace

void makeCritterParams(CritterInitData& params, const fw::GameObjectInitData& record,
                       const ZUvoSpecies* species)
{
    params.record = record;
    // Resetting the block first gives the members not assigned below their defaults, whatever the
    // caller's params held before.
    params.block = AnimatedThingInit();
    if (!species) {
        char name[kRecordNameInDiagnostic + 1];
        strlcpy(name, sizeof name, record.name);
        FixedString<128> diagnostic;
        diagnostic.format(" !!! Species type not loaded \"%s\"\n", name);
    }
    AnimatedThingInit& block = params.block;
    block.owner = nullptr;
    block.ownerData = 0;
    block.species = species;
    block.cell = record.cell;
    block.position = record.position;
    // The critter's origin lies anchorZ below the object's position: a record at z 10 with an
    // anchorZ of 1.5 puts the body at 8.5. Without a species nothing is subtracted.
    block.position.z -= species ? species->anchorZ : 0.0f;
    block.orientation = record.orientation;
    block.scheduler = gameScheduler;
    block.taskGroup = SCHED_CRITTER;
}

ComplexObject::ComplexObject()
{
    SharedFlag::create(playerFlag);
}

ComplexObject::ComplexObject(const ZUvoGameObjectInit& init) : GameObject(init)
{
    SharedFlag::create(playerFlag);
    keepFlag = getPropBool("ignoreKillCullCmd", false);
}

ComplexObject::~ComplexObject()
{
    GameObjectManager& manager = GameObjectManager::instance();
    // This walks every entry, including critters hidden behind an earlier one of the same name.
    // Each leaves the owner map before its release, so the manager does not go on mapping a
    // critter that may be gone.
    for (const auto& [name, critter] : critters) {
        manager.removeThingOwner(critter);
        critter->release();
    }
    critters.clear();
    activeCritter = nullptr;
    SharedFlag::release(playerFlag);
}

const fw::RTTI& ComplexObject::classRecord()
{
    static const fw::RTTI record("ComplexObject", "GameObject");
    return record;
}

bool ComplexObject::queryInterface(s32 interfaceId, void*& out)
{
    ZUvoCritterControl* control = controlOf(activeCritter);
    const char* kind = nullptr;
    switch (interfaceId) {
    case kInterfaceWarpTarget:
        // out is a void pointer, so the cast to the base must happen here: the asker reads it back
        // as a WarpTarget, whose address inside the control can differ from the control's own. A
        // null control still returns true, so askers must test out as well as the result.
        out = control ? static_cast<WarpTarget*>(control) : nullptr;
        return true;
    case kInterfaceAimTarget:
        out = control ? static_cast<AimTarget*>(control) : nullptr;
        return true;
    case kInterfaceControl:
    case kInterfaceControlToo:
        out = control;
        return true;
    case kInterfaceBipedControl:
        kind = "ZUvoBipedControl";
        break;
    case kInterfaceCombatControl:
        kind = "CombatControl";
        break;
    case kInterfaceIceDragonControl:
        kind = "Control_IceDragon";
        break;
    case kInterfaceDummyControl:
        kind = "Control_Dummy";
        break;
    default:
        return ZUvoGameObject::queryInterface(interfaceId, out);
    }
    // The class records are never linked, so a control is only ever of its own record's kind.
    if (!control || !fw::RTTI::isA(&control->getClassRecord(), kind)) {
        out = nullptr;
        return false;
    }
    // The biped control is handed out as itself, so the asker may treat it as one.
    out = interfaceId == kInterfaceBipedControl ? static_cast<void*>(control->asBipedControl()) : control;
    // asBipedControl may give null even though the record matched, and the interface is then
    // refused.
    return out != nullptr;
}

Quat ComplexObject::getOrientation() const
{
    Quat orientation = kQuatIdentity;
    if (activeCritter)
        activeCritter->getOrientation(orientation);
    return orientation;
}

zym::Cell* ComplexObject::getCell() const
{
    return activeCritter ? activeCritter->currentCell : nullptr;
}

const char* ComplexObject::getTypeName() const
{
    return activeCritter && activeCritter->species ? activeCritter->species->name : "";
}

void* ComplexObject::asKind(GameObjectKind kind)
{
    // Other kinds are passed up to GameObject.
    return kind == GameObjectKind::ComplexObject ? this : GameObject::asKind(kind);
}

void ComplexObject::getPosition(Vec3& out) const
{
    out = activeCritter ? activeCritter->position : Vec3{0.0f, 0.0f, 0.0f};
}

const NavTriangle* ComplexObject::currentTriangle() const
{
    const NavPhysicsFrame* frame = navFrameOf(activeCritter);
    return frame ? frame->triangle : NavAgent::currentTriangle();
}

u32 ComplexObject::areaMask() const
{
    const NavPhysicsFrame* frame = navFrameOf(activeCritter);
    return frame ? frame->areaMask : NavAgent::areaMask();
}

f32 ComplexObject::radius() const
{
    return activeCritter ? activeCritter->getBoundingRadius() : NavAgent::radius();
}

bool ComplexObject::createBehavior(BehaviorCommand& command, BehaviorBase*& behavior)
{
    switch (command.id) {
    case kMakePlayer:
        // The work is finished within this call, so false is returned with behavior untouched:
        // there is nothing for the caller to run.
        makePlayer(0);
        return false;
    case kUnMakePlayer:
        unmakePlayer();
        return false;
    case kNavToGameObject: {
        const ZUvoSpecies* species = activeCritter ? activeCritter->species : nullptr;
        const navBehaviorHost::Makers& makers = navBehaviorHost::makers();
        // The mesh variant needs both a level with the "navmesh" node and a species that does not
        // opt out. With the node present and doNotUseNavmesh set, navToTarget is chosen; without
        // an active critter the level alone decides.
        const bool overMesh = levelHasNavMesh() && !(species && species->doNotUseNavmesh);
        return make(overMesh ? makers.navToTargetNavMesh : makers.navToTarget, command, *this, behavior);
    }
    case kNavToPoint:
        return make(navBehaviorHost::makers().navToPoint, command, *this, behavior);
    case kMoveToPointAvoidCharacters:
        return make(navBehaviorHost::makers().moveToPoint, command, *this, behavior);
    default:
        return GameObject::createBehavior(command, behavior);
    }
}

void ComplexObject::startPadTranslator()
{
    startById(kPadTranslator);
}

// The critter must not be null. Whatever was active before has to be deactivated by the caller,
// because this only overwrites the pointer.
void ComplexObject::activate(ZUvoCritter* critter)
{
    activeCritter = critter;
    critter->alpha = 1.0f;
    critter->radiusEnabled = true;
    // isPlayer outlives a change of body, so a critter attached or switched to after makePlayer
    // gets the player category and the pad translator here.
    if (isPlayer) {
        critter->categories |= kCategoryPlayer;
        startPadTranslator();
    }
    // Back on its scheduler: the next tick when its group's pass of this tick is running or done,
    // else the current tick.
    if (!critter->isQueued() && critter->Task::scheduler)
        critter->scheduleNow();
}

// Hides the critter and takes its task off the schedule without giving up ownership. activeCritter
// is left alone, so a caller that takes down the active critter must activate another straight
// after, as switchCritter does.
void ComplexObject::deactivate(ZUvoCritter* critter)
{
    critter->categories &= ~kCategoryPlayer;
    critter->radiusEnabled = false;
    critter->alpha = 0.0f;
    if (critter->isQueued())
        critter->unlink();
}

bool ComplexObject::attachCritter(ZUvoCritter* critter)
{
    // Refused before anything is changed, since the species supplies the map key. Ownership stays
    // with the caller, which is why createCritter releases the critter on false.
    if (!critter || !critter->species)
        return false;
    for (const auto& [name, held] : critters)
        if (held == critter)
            return true; // held already: entered once, released once
    if (!activeCritter)
        activate(critter);
    else
        deactivate(critter);
    GameObjectManager::instance().setThingOwner(critter, this);
    // A multimap inserts an equal key after those already there, which is what lets findCritter's
    // lower_bound keep returning the first critter of a name.
    critters.emplace(critterKey(critter->species->name), critter);
    return true;
}

ZUvoCritter* ComplexObject::findCritter(const char* name) const
{
    // The earliest critter of a name holds the entry; later ones only wait to be released.
    const auto found = critters.lower_bound(critterKey(name));
    // lower_bound stops at the first key not less than the one asked for, which may be another
    // name: with only "goblin" held, asking for "goat" lands on "goblin", and the comparison
    // rejects it.
    return found != critters.end() && found->first == critterKey(name) ? found->second : nullptr;
}

bool ComplexObject::switchCritter(const char* name)
{
    ZUvoCritter* critter = findCritter(name);
    // The lookup comes before any change, so an unknown name leaves the present critter active.
    if (!critter)
        return false;
    // Taking the old one down first also makes switching to the critter already active work: it is
    // hidden and unscheduled, then shown and scheduled again. In the reverse order it would end up
    // hidden.
    if (activeCritter)
        deactivate(activeCritter);
    activate(critter);
    return true;
}

bool ComplexObject::createCritter(const CritterInitData& params)
{
    auto* critter = new Critter(params.block);
    critter->setup(params.block);
    if (attachCritter(critter))
        return true;
    critter->release();
    return false;
}

// Without an active critter only the slot, the flag and isPlayer change; activate adds the
// category and the translator once a body arrives.
void ComplexObject::makePlayer(s32 preferredSlot)
{
    GameObjectManager::instance().claimPlayerSlot(preferredSlot, this);
    playerFlag->set = 0;
    if (activeCritter) {
        activeCritter->categories |= kCategoryPlayer;
        startPadTranslator();
    }
    isPlayer = 1;
}

// Undoes makePlayer step by step. Clearing isPlayer also keeps critters activated later from
// getting the player category or the pad translator.
void ComplexObject::unmakePlayer()
{
    GameObjectManager::instance().leavePlayerSlots(this);
    isPlayer = 0;
    if (activeCritter)
        activeCritter->categories &= ~kCategoryPlayer;
    killById(kPadTranslator);
    playerFlag->set = 1;
}
