// One frame of two hundred box volume triggers over a floor, three players standing each where
// four boxes meet, so that twelve triggers hold a player and the rest are empty. The frame is
// what the triggers cost the game each frame: the overlap update of every trigger phantom that
// the physics step makes after its simulation, then the object manager's update of the
// triggers, each polling its volume for the first penetrating player and answering it. The
// floor is the same queries made straight on the physics layer: every trigger phantom's overlap
// update, then its penetrations collected up to the first pair.
#include "bench/RatioSummary.h"
#include "bench/TimeReporter.h"
#include "gameobject/GameObject.h"
#include "gameobject/GameObjectInitData.h"
#include "gameobject/GameObjectManager.h"
#include "platform/physics/Collectors.h"
#include "platform/physics/Phantom.h"
#include "tests/physics/PhysicsTestSupport.h"
#include "tests/support/Placements.h"
#include "tools/resbuild/AttributeBlockWriter.h"
#include "world/triggers/ZUvoGOBTriggerThing.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kColumns = 20;
constexpr int kRows = 10;
constexpr int kTriggers = kColumns * kRows;
constexpr f32 kStep = 1.0f / 60.0f;
constexpr f32 kSpacing = 2.0f;
constexpr f32 kBoxWidth = 2.5f; // a player where four boxes meet is inside all four
constexpr int kPlayers = 3;
constexpr int kOccupied = kPlayers * 4;

// A player's object at his walker's place.
class PlayerObject final : public GameObject {
public:
    explicit PlayerObject(const TestCharacter& character) : character(character) {}
    const char* getTypeName() const override { return "PlayerObject"; }
    void getPosition(Vec3& out) const override { out = character.position; }
    const TestCharacter& character;
};

struct Player {
    explicit Player(const Vec3& at) : body(at), object(body.character)
    {
        body.character.gameObject = &object;
    }
    TestWalker body; // a player character: its proxy is what the trigger phantoms accept
    PlayerObject object;
};

struct Field {
    Field() : level(PhysicsLevel::floorDesc()) {}

    PhysicsLevel level; // the world, made current, with a floor whose top is at height 0
    std::vector<u8> block;
    std::vector<Matrix44> placements;
    std::vector<ObjectDefinitionNode> definitions;
    std::vector<std::unique_ptr<Player>> players;
    std::vector<ZUvoGOBTriggerThing*> triggers; // the manager's
    std::vector<phys::Phantom*> phantoms;       // the triggers' phantoms, in the triggers' order
};
Field* field = nullptr;

Vec3 cellCentre(int column, int row)
{
    return {f32(column - kColumns / 2) * kSpacing, f32(row - kRows / 2) * kSpacing, 1.0f};
}

// The phantoms that a player penetrates.
int layerPhantomQueries()
{
    int hits = 0;
    for (phys::Phantom* phantom : field->phantoms)
        phantom->updateOverlaps();
    for (phys::Phantom* phantom : field->phantoms) {
        phys::FirstBodyPairCollector first;
        phantom->getPenetrations(first);
        hits += first.found();
    }
    return hits;
}

bool buildField()
{
    field = new Field;
    Field& f = *field;
    resbuild::AttributeBlockWriter writer;
    writer.addText("triggerThingShape", "Box");
    writer.addText("resetMode", "collision");
    f.block = writer.build();
    f.placements.reserve(kTriggers);
    f.definitions.reserve(kTriggers);
    for (int i = 0; i < kTriggers; ++i) {
        const Vec3 at = cellCentre(i % kColumns, i / kColumns);
        f.placements.push_back(placement({kBoxWidth, 0, 0}, {0, kBoxWidth, 0}, {0, 0, 2}, at));
        ObjectDefinitionNode definition;
        definition.attributeBlock = f.block.data();
        definition.attributeBlockSize = u32(f.block.size());
        definition.worldMatrix = &f.placements.back();
        f.definitions.push_back(definition);
        fw::GameObjectInitData record;
        record.typeId = ZUvoGOBTriggerThing::kTypeId;
        record.position = at;
        record.definition = &f.definitions.back();
        auto* trigger = static_cast<ZUvoGOBTriggerThing*>(ZUvoGOBTriggerThing::create(&record));
        if (!trigger || !trigger->phantom || !trigger->phantom->phantom) {
            std::fprintf(stderr, "volume trigger bench: a trigger was made without its phantom\n");
            return false;
        }
        GameObjectManager::instance().adopt(trigger);
        f.triggers.push_back(trigger);
        f.phantoms.push_back(trigger->phantom->phantom);
    }
    // Each player stands on the floor at the corner shared by four cells.
    const int corners[kPlayers][2] = {{2, 2}, {10, 5}, {16, 7}};
    for (const auto& corner : corners) {
        const Vec3 at = cellCentre(corner[0], corner[1]) + Vec3{kSpacing / 2, kSpacing / 2, 0.0f};
        f.players.push_back(std::make_unique<Player>(Vec3{at.x, at.y, 0.75f}));
    }
    f.level.tick();
    GameObjectManager::instance().updateAll(kStep);
    int occupied = 0, fired = 0;
    for (const ZUvoGOBTriggerThing* trigger : f.triggers) {
        occupied += trigger->phantom->occupied;
        fired += trigger->triggered;
    }
    if (occupied != kOccupied || fired != kOccupied) {
        std::fprintf(stderr, "volume trigger bench: %d triggers hold a player and %d fired, not %d\n",
                     occupied, fired, kOccupied);
        return false;
    }
    // The floor's queries find the same players.
    if (const int hits = layerPhantomQueries(); hits != kOccupied) {
        std::fprintf(stderr, "volume trigger bench: the floor finds %d phantoms penetrated, not %d\n", hits,
                     kOccupied);
        return false;
    }
    return true;
}

void triggerFrame(benchmark::State& state)
{
    for (auto _ : state) {
        // The step's share: the world updates every phantom's overlaps after its simulation.
        for (phys::Phantom* phantom : field->phantoms)
            phantom->updateOverlaps();
        GameObjectManager::instance().updateAll(kStep);
        benchmark::DoNotOptimize(field->triggers.front()->triggered);
    }
}

void layerPhantomQueriesFloor(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(layerPhantomQueries());
}

} // namespace

BENCHMARK(triggerFrame);
BENCHMARK(layerPhantomQueriesFloor);

int main(int argc, char** argv)
{
    if (!buildField()) {
        std::fprintf(stderr, "volume trigger bench: the triggers could not be set up\n");
        return 1;
    }
    TimeReporter reporter;
    if (!reporter.runAll(argc, argv))
        return 1;
    const double frame = reporter.secondsPerIteration("triggerFrame");
    const double floor = reporter.secondsPerIteration("layerPhantomQueriesFloor");
    if (frame > 0 && floor > 0) {
        std::printf(
            "Volume triggers, %d boxes, %d holding a player: %.2f us a frame, floor %.2f us, ratio to "
            "floor %.2f\n",
            kTriggers, kOccupied, frame * 1e6, floor * 1e6, frame / floor);
        reportRatio("One frame of two hundred volume triggers against the same phantom queries",
                    frame / floor, 2.0);
    }
    GameObjectManager::instance().destroyAll();
    delete field;
    return 0;
}
