// The "gameObjectGenerator" node of a level graph: it creates game objects of one type at its own
// place, one at a time, with a delay between creations, up to a number alive at once and a number
// in total, and starts the behaviours its definition names on each. Its counters of generated,
// alive and dead objects are node attributes the rest of the graph reads. It runs on the game
// scheduler until as many of its objects as it is to create have gone.
//
// The definition's string attributes "objectType" (a game-object type's script name) and
// "behaviors" (behaviour names, each with its parameter text, separated by ";") say what it makes.
#pragma once

#include "core/IntrusiveList.h"
#include "core/Scheduler.h"
#include "gameobject/GameObjectBase.h"
#include "gameobject/behavior/BehaviorCommand.h"
#include "scene/Node.h"

#include <string>
#include <vector>

class GameObjectGenerator : public Locator, public Task {
public:
    // Attribute indices, after the four of "locator".
    static constexpr u32 kNumGenerated = 4;
    static constexpr u32 kNumAlive = 5;
    static constexpr u32 kNumDead = 6;
    static constexpr u32 kMaxGenerated = 7;
    static constexpr u32 kMaxAlive = 8;
    static constexpr u32 kEmitDelay = 9;
    static constexpr u32 kEnable = 10;
    static constexpr int kNameLength = 39; // registry names are cut to this
    static constexpr int kPartLength = 79; // characters of one part of the behaviour text

    GameObjectGenerator();
    ~GameObjectGenerator() override; // out of the registry and off the scheduler

    // Reads the definition's texts, parses the behaviours, enters the registry and queues the
    // task on the game scheduler for the next tick.
    bool init(NodeBuildContext& context) override;
    void evaluate(u32) override {}
    void saveState(ByteBuffer&) const override {}
    bool loadState(NodeStateStream&) override { return true; }
    void run() override;

    // The same set-up with the texts given (tests, and init).
    void setUp(const char* typeName, const char* behaviors, Scheduler* scheduler);
    bool spawnOne();
    s32 getSpawnedId(int index) const; // -1 when index is not below "numGenerated"

    // The first generator entered under the name (cut to 39 characters); null when none.
    static GameObjectGenerator* find(const char* name);

    // A count attribute read as a whole number: the magnitude, rounded down; NaN and values past
    // the 32-bit range read as 0 and the largest count.
    static s32 countOf(f32 value);

    std::string typeName;
    u32 nextSpawnTick = 0;
    std::vector<WeakObjectRef<fw::GameObjectBase>*> spawned; // owned; the objects known alive
    std::vector<s32> spawnedIds;                             // every created object, in order
    BehaviorCommand command{0, nullptr, 0};

private:
    f32 attribute(u32 index) const;
    void writeAttribute(u32 index, f32 value); // only when it changes
    void enterRegistry();
    bool registered = false;
};

// Registers the node type "gameObjectGenerator" with its creator.
void registerGameObjectGeneratorNode();
