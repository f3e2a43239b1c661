#include "app/level/PlayerCharacterStandIns.h"

#include "app/FrameworkStandIns.h"
#include "app/World.h"
#include "body/AnimNameTable.h"
#include "body/CharacterKind.h"
#include "combat/AttackerObject.h"
#include "combat/CharacterData.h"
#include "combat/CombatAttackData.h"
#include "combat/CombatButtonState.h"
#include "combat/CombatControl.h"
#include "combat/CombatGlobals.h"
#include "combat/CombatKind.h"
#include "combat/CombatTarget.h"
#include "combat/CombatTranslator.h"
#include "combat/HitEffects.h"
#include "combat/ZUvoPadTranslator.h"
#include "control/ControlFactory.h"
#include "control/ZUvoBipedControl.h"
#include "core/Log.h"
#include "core/RTTI.h"
#include "gameobject/ComplexObject.h"
#include "gameobject/GameObjTempl.h"
#include "gameobject/GameObjectFactory.h"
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

constexpr s32 kFighterGroup = 9;
constexpr u32 kPlayerTeam = 0;
constexpr u32 kOtherTeam = 1;
constexpr const char* kPlayerAttack = "attack_1";

// A fighter's combat target: targetable while alive; a hit takes the damage the attack data
// gives (or the record's own), shows the hit's flash and sound and tells the striker.
class FighterTarget final : public CombatTarget {
public:
    bool isTargetable() override { return !isDead(); }
    bool isCatchable() override { return false; }
    bool onHit(HitRecord* record) override
    {
        hitPoints -= damageOf(*record);
        const Vec3 at = {record->hitPoint[0], record->hitPoint[1], record->hitPoint[2]};
        playHitEffects(record, this, record->attacker, at);
        if (record->attacker)
            record->attacker->registerStruck(getOwner());
        return true;
    }

private:
    static s32 damageOf(const HitRecord& record)
    {
        AttackerObject* attacker = record.attacker;
        if (!record.attack || !attacker)
            return record.damage;
        AttackerShare share;
        share.combatObject = true;
        const Species* species = attacker->character ? Species::of(attacker->character->species) : nullptr;
        share.playerCharType = species && species->isPlayerCharType;
        if (const CharacterData* data = CharacterData::find(attacker->characterKey.c_str(), 0))
            share.baseDamage = data->basedmg;
        return computeAttackDamage(&share, *record.attack);
    }
};

// A fighting character ("combat", type 15): a complex object holding one critter of its species,
// with an attacker object and a combat target of its own, in the fighters' group. The player's
// pad translator (behaviour 23) is the fighting translator on a fighting control and the biped
// translator on any other control, and the player starts its first attack
// on a press of the attack button while it is not attacking already.
class FightingCharacter final : public ComplexObject {
public:
    using ComplexObject::ComplexObject;

    bool createBehavior(BehaviorCommand& command, BehaviorBase*& behavior) override
    {
        if (command.id != kPadTranslator)
            return ComplexObject::createBehavior(command, behavior);
        // A character with a fighting control takes the fighting translator; the player's biped
        // control keeps the biped one until the fighting character gives the player its own.
        if (combat::combatControlOf(this))
            behavior = new CombatTranslator(command, this);
        else
            behavior = new ZUvoBipedTranslator(command, this);
        return true;
    }
    CombatTarget* getCombatTarget() override { return &target; }
    AttackerObject* getAttackerObject() override { return &attacker; }
    f32* getMeter() override { return &meter; }

    // The attacker and the target of the species' character, on the team given.
    void arm(const char* key, u32 team)
    {
        attacker.init(this, static_cast<Critter*>(getCritter()), key, team, 0);
        target.attach(this, key, team);
        if (const CharacterData* data = CharacterData::find(key, 0)) {
            target.hitPoints = data->hp;
            target.maxHitPoints = data->hp;
        }
    }

    void update(f32 dt) override
    {
        ComplexObject::update(dt);
        if (!grouped && !pendingDelete) {
            GameObjectManager::instance().addToGroup(kFighterGroup, this);
            grouped = true;
        }
        target.addTimeSinceHit(dt);
        if (isPlayer)
            steerAttack();
        attacker.update(dt);
        attacker.tickChain(dt);
    }

private:
    ZUvoBipedControl* biped() const
    {
        ZUvoCritter* body = getCritter();
        return body && body->control ? body->control->asBipedControl() : nullptr;
    }

    s32 attackAnimIndex(Critter& body) const
    {
        for (const CharacterComboSet::ComboEntry& entry : attacker.moveSet.combos)
            if (entry.combo)
                for (const AttackRef& step : entry.combo->strings)
                    if (step.name == kPlayerAttack && step.animIndex > 0)
                        return step.animIndex;
        return body.findAnimIndex(kPlayerAttack);
    }

    void steerAttack()
    {
        auto* body = static_cast<Critter*>(getCritter());
        ZUvoBipedControl* control = biped();
        if (!body || !control)
            return;
        if (attacker.attack) {
            if (!body->isAnimDone(0))
                return;
            attacker.endAttack();
            control->speedLocked = false;
            control->stop();
            return;
        }
        if (combatButtonState().attack.pressStamp != 1 || control->speed != 0.0f)
            return;
        const s32 anim = attackAnimIndex(*body);
        if (anim <= 0)
            return;
        control->speedLocked = true;
        if (!attacker.startAttack(kPlayerAttack, nullptr, anim, 0, body))
            control->speedLocked = false;
    }

    AttackerObject attacker;
    FighterTarget target;
    f32 meter = 0.0f;
    bool grouped = false;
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

// A fighting character of the species made from the record (its cell found from its position
// when it names none); null, and nothing left over, when its critter cannot be made. With adopt
// the manager takes the object here; the factory's callers hand it over themselves.
FightingCharacter* makeFighter(const ZUvoSpecies& species, fw::GameObjectInitData& record, u32 team,
                               bool adopt)
{
    if (!record.cell)
        record.cell = zym::findCellAt(record.position);
    const ZUvoGameObjectInit init(record, nullptr);
    auto* object = new FightingCharacter(init);
    GameObjectManager& manager = GameObjectManager::instance();
    if (adopt)
        manager.adopt(object);
    CritterInitData params;
    makeCritterParams(params, record, &species);
    if (!object->createCritter(params)) {
        if (adopt)
            manager.deleteObject(object);
        else
            delete object;
        return nullptr;
    }
    object->arm(species.name, team);
    return object;
}

ComplexObject* makeCharacter(const ZUvoSpecies& species, const f32 position[3], const f32 orientation[4],
                             u32 team)
{
    fw::GameObjectInitData record;
    record.setName(species.name);
    record.position = {position[0], position[1], position[2]};
    record.orientation = {orientation[0], orientation[1], orientation[2], orientation[3]};
    return makeFighter(species, record, team, true);
}

void becomePlayerObject(ComplexObject* object)
{
    object->makePlayer(kPlayerSlot);
    GameObjectManager::instance().player.set(object);
    publishBody(static_cast<Critter*>(object->getCritter()));
    combatGlobals().player.set(object);
}

ComplexObject* makePlayerObject(const ZUvoSpecies& species, const f32 position[3], const f32 orientation[4])
{
    ComplexObject* object = makeCharacter(species, position, orientation, kPlayerTeam);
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

namespace {

// The factory's "combat" objects: a fighter of the record's "character", on the other team.
fw::GameObjectBase* createCombatCharacter(const fw::GameObjectInitData* record)
{
    const char* character = nullptr;
    if (record && record->objectTemplate)
        record->objectTemplate->props.getString("character", character, nullptr);
    if (!character && record)
        character = record->findStringParameter("character");
    const ZUvoSpecies* kind = character && *character ? loadedSpecies(character) : nullptr;
    if (!kind)
        return nullptr;
    fw::GameObjectInitData copy = *record;
    return makeFighter(*kind, copy, kOtherTeam, false);
}

} // namespace

namespace combatStub {

void registerPlayerControl()
{
    registerControlFactory(kPlayerControlType, createPlayerControl);
}

void registerCombatType()
{
    GameObjectFactory::registerType(kCombatTypeId, createCombatCharacter);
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
    return kind ? makeCharacter(*kind, position, orientation, kOtherTeam) : nullptr;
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
