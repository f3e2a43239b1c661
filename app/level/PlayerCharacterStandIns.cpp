#include "app/level/PlayerCharacterStandIns.h"

#include "app/FrameworkStandIns.h"
#include "app/World.h"
#include "body/AnimNameTable.h"
#include "body/CharacterKind.h"
#include "combat/CombatKind.h"
#include "combat/ZUvoPadTranslator.h"
#include "control/ControlFactory.h"
#include "control/ZUvoBipedControl.h"
#include "core/Log.h"
#include "gameobject/ComplexObject.h"
#include "gameobject/GameObjectManager.h"
#include "gameobject/behavior/BehaviorCommand.h"
#include "scene/CellLookup.h"

namespace {

constexpr s32 kPadTranslator = 23;
constexpr s32 kUnMakePlayer = 41;
constexpr s32 kPlayerSlot = 0;

// A biped control that answers the standard locomotion animations. It keeps the biped control's
// class record, so that the complex object hands it out as its biped control (interface 6).
class PlayerBipedControl final : public ZUvoBipedControl {
public:
    int getIdleAnim() const override { return AnimNameTable::kIdle; }
    bool isIdleAnim(int animId) const override { return animId == AnimNameTable::kIdle; }
    int getWalkAnim() const override { return AnimNameTable::kWalk; }
    int getRunAnim() const override { return AnimNameTable::kRun; }
};

ZUvoCritterControl* createPlayerControl()
{
    return new PlayerBipedControl;
}

// The player's object: its pad translator (behaviour 23) is the biped translator.
class PlayerCharacter final : public ComplexObject {
public:
    using ComplexObject::ComplexObject;
    bool createBehavior(BehaviorCommand& command, BehaviorBase*& behavior) override
    {
        if (command.id != kPadTranslator)
            return ComplexObject::createBehavior(command, behavior);
        behavior = new ZUvoBipedTranslator(command, this);
        return true;
    }
};

// Forgets the object when it is destroyed, by whoever destroys it (a level's end destroys every
// object at once).
WeakObjectRef<fw::GameObjectBase>& playerReference()
{
    static WeakObjectRef<fw::GameObjectBase> reference;
    return reference;
}

void publishBody(Critter* body)
{
    if (fw::World* world = fw::gameInstance()) {
        world->playerWords[0].set(body);
        world->playerWords[1].set(body);
    }
}

ComplexObject* makeCharacter(const ZUvoSpecies& species, const f32 position[3], const f32 orientation[4])
{
    fw::GameObjectInitData record;
    record.setName(species.name);
    record.position = {position[0], position[1], position[2]};
    record.orientation = {orientation[0], orientation[1], orientation[2], orientation[3]};
    record.cell = zym::findCellAt(record.position);
    const ZUvoGameObjectInit init(record, nullptr);
    auto* object = new PlayerCharacter(init);
    GameObjectManager& manager = GameObjectManager::instance();
    manager.adopt(object);
    CritterInitData params;
    makeCritterParams(params, record, &species);
    if (!object->createCritter(params)) {
        manager.deleteObject(object);
        return nullptr;
    }
    return object;
}

void becomePlayerObject(ComplexObject* object)
{
    object->makePlayer(kPlayerSlot);
    GameObjectManager::instance().player.set(object);
    publishBody(static_cast<Critter*>(object->getCritter()));
}

ComplexObject* makePlayerObject(const ZUvoSpecies& species, const f32 position[3], const f32 orientation[4])
{
    ComplexObject* object = makeCharacter(species, position, orientation);
    if (object)
        becomePlayerObject(object);
    return object;
}

// The record's placement from the body, while there is one.
void refreshPlacement(combatStub::PlayerStub& record)
{
    Vec3 position;
    Quat orientation;
    if (!combatStub::playerPose(position, orientation))
        return;
    record.position[0] = position.x;
    record.position[1] = position.y;
    record.position[2] = position.z;
    for (int i = 0; i < 4; ++i)
        record.orientation[i] = orientation[i];
}

} // namespace

namespace {

// The species of that name with its body and animations; null, noted in the log, without one.
const ZUvoSpecies* loadedSpecies(const char* name)
{
    Species* species = Species::create(name);
    if (!species) {
        if (name && name[0])
            logPrintf("Species \"%s\" has no cNewSpecies table\n", name);
        return nullptr;
    }
    species->getBody();
    return species;
}

} // namespace

namespace combatStub {

void registerPlayerControl()
{
    registerControlFactory(kPlayerControlType, createPlayerControl);
}

PlayerStub& player()
{
    static PlayerStub instance;
    refreshPlacement(instance);
    return instance;
}

ComplexObject* playerObject()
{
    fw::GameObjectBase* object = playerReference().target();
    return object ? static_cast<ComplexObject*>(object) : nullptr;
}

bool playerPose(Vec3& position, Quat& orientation)
{
    const ComplexObject* object = playerObject();
    const ZUvoCritter* body = object ? object->getCritter() : nullptr;
    if (!body)
        return false;
    position = body->getPosition();
    orientation = body->getOrientation();
    return true;
}

void createPlayer(const char* species, const f32 position[3], const f32 orientation[4])
{
    if (playerObject())
        removePlayer();
    PlayerStub& p = player();
    p.exists = true;
    p.dead = false;
    p.species = species ? species : "";
    for (int i = 0; i < 3; ++i)
        p.position[i] = position[i];
    for (int i = 0; i < 4; ++i)
        p.orientation[i] = orientation[i];
    if (const ZUvoSpecies* kind = loadedSpecies(p.species.c_str()))
        playerReference().set(makePlayerObject(*kind, position, orientation));
    standin::note("combat.createPlayer");
}

ComplexObject* createCharacter(const char* species, const f32 position[3], const f32 orientation[4])
{
    const ZUvoSpecies* kind = species && *species ? loadedSpecies(species) : nullptr;
    return kind ? makeCharacter(*kind, position, orientation) : nullptr;
}

void setPlayerObject(ComplexObject* object)
{
    PlayerStub& p = player();
    if (!object) {
        playerReference().reset();
        publishBody(nullptr);
        p.exists = false;
        return;
    }
    becomePlayerObject(object);
    playerReference().set(object);
    p.exists = true;
    p.dead = false;
    const ZUvoCritter* body = object->getCritter();
    p.species = body && body->species ? body->species->name : "";
}

void removePlayer()
{
    PlayerStub& p = player();
    ++p.removals;
    p.exists = false;
    if (ComplexObject* object = playerObject()) {
        object->startById(kUnMakePlayer);
        publishBody(nullptr);
        playerReference().reset();
        GameObjectManager::instance().deleteObject(object);
    }
    standin::note("combat.removePlayer");
}

void stopPlayerMoving()
{
    ComplexObject* object = playerObject();
    ZUvoCritter* body = object ? object->getCritter() : nullptr;
    ZUvoCritterControl* control = body ? body->control : nullptr;
    if (!control)
        return;
    control->stop();
    if (ZUvoBipedControl* biped = control->asBipedControl())
        biped->halt();
}

} // namespace combatStub
