#include "gameobject/behavior/DecisionMaker.h"

#include "gameobject/GameObject.h"
#include "gameobject/behavior/DecisionTable.h"

namespace {

constexpr s32 kQueryAICategory = 1;

[[maybe_unused]] const fw::RTTI* const registered[] = {
    &StartDecisionMaker::classRecord(),
    &StopDecisionMaker::classRecord(),
};

// The owner's AI category through query 1: its own answer when it answers the query itself,
// else its query object's with argument 0. False when neither gives one; the failure flag is set
// when the owner's own answer fails or it has no query object.
bool findAICategory(zuvo::ZUvoGameObject& owner, s32& category)
{
    return owner.evaluatePreferringObject(kQueryAICategory, category, 0);
}

// Once the owner's category is known: the change on the category's decision table (none when the
// registry holds no table for it), then the end.
void changeCategoryList(zuvo::ZUvoGameObjectBehavior& behavior, void (DecisionTable::*change)(GameObject*))
{
    zuvo::ZUvoGameObject* owner = behavior.zuvoObject.target();
    s32 category = -1;
    if (!owner || !findAICategory(*owner, category))
        return;
    DecisionTable* table = DecisionTableRegistry::instance().find(category);
    if (GameObject* object = owner->asGameObject(); table && object)
        (table->*change)(object);
    behavior.finish();
}

} // namespace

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
    changeCategoryList(*this, &DecisionTable::addObject);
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
    changeCategoryList(*this, &DecisionTable::removeObject);
}
