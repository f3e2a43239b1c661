// The game object with character bodies: it owns one or more critters, keyed by their species
// names, and shows one of them at a time. Its position, orientation, cell, type name and
// navigation data are the active critter's; its interface answers come from that critter's
// control; it can become a player character and stop being one; and it makes the navigation
// behaviours that need a body. Scripted actors, combat characters and carts derive from it.
#pragma once

#include "body/Critter.h"
#include "body/ZUvoCritterControl.h"
#include "gameobject/GameObject.h"
#include "gameobject/GameObjectInitData.h"

#include <map>
#include <string>

struct SharedFlag;

// A body's creation record: the game object's record, then the body's own block.
struct CritterInitData {
    fw::GameObjectInitData record;
    AnimatedThingInit block;
};

// Fills a body's creation record from the object's record and a species: the record part is a
// copy; the block has no owner, the record's cell, position (lowered by the species' anchorZ),
// orientation, the game scheduler and the critter task group. A null species is noted in a
// dropped diagnostic and the block filled all the same.
void makeCritterParams(CritterInitData& params, const fw::GameObjectInitData& record,
                       const ZUvoSpecies* species);

class ComplexObject : public GameObject {
public:
    static constexpr int kCritterNameLength = 79;

    // No critter, a new player flag (not raised), not a player; the record's object reads its
    // keep flag from its properties.
    ComplexObject();
    explicit ComplexObject(const ZUvoGameObjectInit& init);
    // Every critter it was given leaves the manager's owner map and is released; the player flag
    // is released.
    ~ComplexObject() override;

    // Interfaces 0, 2, 4 and 5 are parts of the active critter's control (null without one) and
    // always answered; 6, 10, 11 and 12 the control when its record is that kind of control, and
    // refused otherwise; the rest as a placed object answers them.
    bool queryInterface(s32 interfaceId, void*& out) override;
    // These read the active critter; without one they answer identity, no cell, "", the origin.
    Quat getOrientation() const override;
    zym::Cell* getCell() const override;
    const char* getTypeName() const override;
    ZUvoCritter* getCritter() const override { return activeCritter; }
    const fw::RTTI& getClassRecord() const override { return classRecord(); }
    static const fw::RTTI& classRecord(); // "ComplexObject", child of "GameObject"
    void* asKind(GameObjectKind kind) override;

    // The navigation agent's answers come from the active critter and its physics frame.
    void getPosition(Vec3& out) const override;
    const NavTriangle* currentTriangle() const override;
    u32 areaMask() const override;
    f32 radius() const override;

    // 40 and 41 make and unmake the player and make no behaviour; 45, 46 and 47 are the
    // navigation behaviours, allocated for each start by the makers the start-up installs
    // (gameobject/NavBehaviorHost.h), none while they are unset; the rest as a game object makes them.
    bool createBehavior(BehaviorCommand& command, BehaviorBase*& behavior) override;

    // False for null or a critter without species, which stays with the caller. The first critter
    // becomes active, later ones wait inactive; each is owned from now on and kept under its
    // species name, where an earlier critter of that name keeps the entry.
    bool attachCritter(ZUvoCritter* critter);
    // The critter of that name (cut to 79 characters) becomes active; false when there is none.
    bool switchCritter(const char* name);
    // A new critter from the parameters, set up and attached.
    bool createCritter(const CritterInitData& params);

    void makePlayer(s32 preferredSlot);
    void unmakePlayer();

    bool isPlayerCharacter() const { return isPlayer != 0; }
    SharedFlag* getPlayerFlag() const { return playerFlag; }
    ZUvoCritter* findCritter(const char* name) const; // null when none has that name

    // By species name; a critter given under a name already held stays after the held one.
    std::multimap<std::string, ZUvoCritter*> critters; // owned
    ZUvoCritter* activeCritter = nullptr;
    SharedFlag* playerFlag = nullptr; // raised while the object is not a player character
    u8 isPlayer = 0;
    u8 keepFlag = 0; // its "ignoreKillCullCmd": spares the object from the far-away kill command

private:
    void activate(ZUvoCritter* critter);
    static void deactivate(ZUvoCritter* critter);
    void startPadTranslator();
};
