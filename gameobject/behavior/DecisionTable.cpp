#include "gameobject/behavior/DecisionTable.h"

#include "core/Random.h"

#include <algorithm>

DecisionEntry::DecisionEntry(GameObjectStub* object) : objectRef(object), sharedFlag(allocSharedFlag()) {}

DecisionEntry::~DecisionEntry()
{
    releaseSharedFlag(sharedFlag);
}

DecisionCandidate::DecisionCandidate(s32 behaviorId) : behaviorId(behaviorId) {}

void DecisionCandidate::start(DecisionEntry& entry)
{
    entry.sharedFlag->set = 0;
    GameObjectStub* object = entry.object();
    if (!object)
        return;
    BehaviorCommandStub command;
    command.behaviorId = behaviorId;
    command.sharedFlag = entry.sharedFlag;
    object->startBehavior(command);
}

bool DecisionCandidate::isRunning(DecisionEntry& entry)
{
    if (entry.sharedFlag->references <= 1)
        return false;
    if (entry.sharedFlag->set)
        return true;
    if (isExcluded(entry.object())) {
        entry.sharedFlag->set = 1;
        return false;
    }
    return true;
}

bool DecisionCandidate::isExcluded(const GameObjectStub* object) const
{
    return std::any_of(exclusionRules.begin(), exclusionRules.end(), [&](const DecisionRule& rule) {
        return rule.expression->evaluate(object, rule.argument);
    });
}

f32 DecisionCandidate::score(const GameObjectStub* object) const
{
    f32 sum = 0.0f;
    for (const DecisionRule& rule : weightedRules) {
        if (!rule.expression->evaluate(object, rule.argument))
            continue;
        sum += rule.weight;
        if (sum >= 1.0f)
            return 1.0f;
    }
    return sum;
}

f32 DecisionCandidate::weight(const GameObjectStub* object) const
{
    if (scale == 0.0f)
        return 0.0f;
    const f32 scaled = score(object) * scale;
    return std::clamp(scaled * scaled, 0.0f, 1.0f);
}

void DecisionCandidate::addWeightedRule(const QueryExprStub& expression, f32 weight, s32 argument,
                                        s32 orderKey)
{
    weightedRules.push_back({std::unique_ptr<QueryExprStub>(expression.clone()), weight, argument, orderKey});
}

void DecisionCandidate::addExclusionRule(const QueryExprStub& expression, s32 argument, s32 orderKey)
{
    exclusionRules.push_back({std::unique_ptr<QueryExprStub>(expression.clone()), 0.0f, argument, orderKey});
}

void DecisionCandidate::sortRules()
{
    const auto before = [](const DecisionRule& a, const DecisionRule& b) {
        return a.orderKey != b.orderKey ? a.orderKey < b.orderKey : a.weight > b.weight;
    };
    std::stable_sort(weightedRules.begin(), weightedRules.end(), before);
    std::stable_sort(exclusionRules.begin(), exclusionRules.end(), before);
}

DecisionCandidate* DecisionTable::choose(const GameObjectStub* object) const
{
    struct Weighted {
        DecisionCandidate* candidate;
        f32 weight;
    };
    std::vector<Weighted> kept;
    f32 sum = 0.0f;
    for (const auto& candidate : candidates) {
        if (candidate->isExcluded(object))
            continue;
        const f32 weight = candidate->weight(object);
        if (weight > 0.0f) {
            kept.push_back({candidate.get(), weight});
            sum += weight;
        }
    }
    if (!(sum > 0.0f))
        return nullptr;
    f32 r = randomFloat(sum);
    for (const Weighted& entry : kept) {
        if (r < entry.weight)
            return entry.candidate;
        r -= entry.weight;
    }
    return nullptr; // rounding left r at or past the last weight
}

void DecisionTable::update()
{
    std::erase_if(entries,
                  [](const std::unique_ptr<DecisionEntry>& entry) { return entry->object() == nullptr; });
    // Indexed: a behaviour being started may attach or detach objects.
    for (std::size_t i = 0; i < entries.size(); ++i) {
        DecisionEntry& entry = *entries[i];
        if (!entry.current) {
            entry.current = choose(entry.object());
            if (entry.current)
                entry.current->start(entry); // the last use of the entry
        } else if (!entry.current->isRunning(entry)) {
            entry.current = nullptr;
        }
    }
}

void DecisionTable::addObject(GameObjectStub* object)
{
    removeObject(object);
    entries.push_back(std::make_unique<DecisionEntry>(object));
}

void DecisionTable::removeObject(GameObjectStub* object)
{
    auto found =
        std::find_if(entries.begin(), entries.end(),
                     [&](const std::unique_ptr<DecisionEntry>& entry) { return entry->object() == object; });
    if (found == entries.end())
        return;
    (*found)->sharedFlag->set = 1;
    entries.erase(found);
}

void DecisionTable::clear()
{
    candidates.clear();
    entries.clear();
}
