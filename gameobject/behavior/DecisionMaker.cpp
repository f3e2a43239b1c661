#include "gameobject/behavior/DecisionMaker.h"

#include "gameobject/GameObject.h"
#include "gameobject/behavior/DecisionTable.h"

namespace {

constexpr s32 kQueryAICategory = 1;

[[maybe_unused]] const fw::RTTI* const registered[] = {
    &StartDecisionMaker::classRecord(),
    &StopDecisionMaker::classRecord(),
};

// The decision table of the owner's category, with the owner as a game object; false while the
// category cannot be found. table is null when the registry holds none for the category.
bool categoryTableOf(zuvo::ZUvoGameObject* owner, DecisionTable*& table)
{
    table = nullptr;
    s32 category = -1;
    if (!owner || !findAICategory(*owner, category))
        return false;
    table = DecisionTableRegistry::instance().find(category);
    return true;
}

} // namespace

bool findAICategory(zuvo::ZUvoGameObject& object, s32& category)
{
    if (object.answersQueries()) {
        if (object.queryInt(kQueryAICategory, 0, category))
            return true;
        object.queryFailed = true;
        return false;
    }
    const auto found = object.queries.find(kQueryAICategory);
    if (found == object.queries.end() || !found->second) {
        object.queryFailed = true;
        return false;
    }
    // The query objects of the game's classes answer no typed question.
    return false;
}

PooledBehaviorFactory<StartDecisionMaker> StartDecisionMaker::pool("StartDecisionMaker", 4);
PooledBehaviorFactory<StopDecisionMaker> StopDecisionMaker::pool("StopDecisionMaker", 4);

StartDecisionMaker::StartDecisionMaker(zuvo::ZUvoGameObject* owner, BehaviorCommand& command)
    : ZUvoGameObjectBehavior(command, owner)
{}

const fw::RTTI& StartDecisionMaker::classRecord()
{
    static const fw::RTTI record("StartDecisionMaker", "zuvo::ZUvoGameObjectBehavior");
    return record;
}

void StartDecisionMaker::update(f32)
{
    zuvo::ZUvoGameObject* owner = zuvoObject.target();
    DecisionTable* table = nullptr;
    if (!categoryTableOf(owner, table))
        return;
    if (GameObject* object = owner->asGameObject(); table && object)
        table->addObject(object);
    finish();
}

StopDecisionMaker::StopDecisionMaker(zuvo::ZUvoGameObject* owner, BehaviorCommand& command)
    : ZUvoGameObjectBehavior(command, owner)
{}

const fw::RTTI& StopDecisionMaker::classRecord()
{
    static const fw::RTTI record("StopDecisionMaker", "zuvo::ZUvoGameObjectBehavior");
    return record;
}

void StopDecisionMaker::update(f32)
{
    zuvo::ZUvoGameObject* owner = zuvoObject.target();
    DecisionTable* table = nullptr;
    if (!categoryTableOf(owner, table))
        return;
    if (GameObject* object = owner->asGameObject(); table && object)
        table->removeObject(object);
    finish();
}
