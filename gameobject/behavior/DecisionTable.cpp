/*
 * Turns data tables into weighted random choices of behaviour for the objects on their lists.
 * Building reads a query from each row and a candidate from each candidate column, the cell
 * between them deciding how the query counts. An update draws a candidate for an entry that has
 * none, or checks whether the current one still runs. Entry and started behaviour are tied by the
 * entry's counted flag: it is raised on exclusion or removal, and its reference count shows when
 * the behaviour has let go.
 */
#include "gameobject/behavior/DecisionTable.h"

#include "core/DataTable.h"
#include "core/Random.h"
#include "core/ResourceManager.h"
#include "gameobject/ScriptNames.h"
#include "gameobject/behavior/Behavior.h"
#include "gameobject/behavior/BehaviorCommand.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr int kQueryColumn = 0;
constexpr int kOrderColumn = 1;
constexpr int kArgumentColumn = 2;
constexpr int kFirstCandidateColumn = 3;

// Toward zero, within the 32-bit range; NaN reads as 0.
s32 truncateToInt(f32 value)
{
    // The negated test also catches NaN, which fails every ordered comparison; the cast below
    // would be undefined for values outside the range.
    if (!(std::fabs(value) < 2147483648.0f))
        return std::isnan(value) ? 0 : (value < 0 ? INT32_MIN : INT32_MAX);
    return s32(value);
}

// Candidate columns lie inside the table, so their names exist.
const char* columnNameOf(const DataTable& data, int column)
{
    return data.columnNames.get()[column].get();
}

struct TableRow {
    std::unique_ptr<QueryExprNode> expression; // null when the text does not parse
    s32 orderKey;
    s32 argument;
};

std::vector<TableRow> readRows(const DataTable& data)
{
    std::vector<TableRow> rows;
    for (int row = 0; row < data.rowCount; ++row) {
        const char* text = data.getString(row, kQueryColumn, "");
        rows.push_back({QueryExpr::parseText(text), truncateToInt(data.getNumber(row, kOrderColumn, 0.0f)),
                        truncateToInt(data.getNumber(row, kArgumentColumn, 0.0f))});
    }
    return rows;
}

} // namespace

DecisionEntry::DecisionEntry(GameObject* object) : objectRef(object)
{
    SharedFlag::create(sharedFlag);
}

DecisionEntry::~DecisionEntry()
{
    SharedFlag::release(sharedFlag);
}

DecisionCandidate::DecisionCandidate(s32 behaviorId) : behaviorId(behaviorId) {}

void DecisionCandidate::start(DecisionEntry& entry)
{
    // Lowered first, as an earlier run may have left it raised, and isRunning reads a raised flag
    // as a behaviour still ending.
    entry.sharedFlag->set = 0;
    GameObject* object = entry.object();
    if (!object)
        return;
    BehaviorCommand command(behaviorId, &entry.sharedFlag, 1);
    object->startBehavior(command);
}

bool DecisionCandidate::isRunning(DecisionEntry& entry)
{
    // A single reference is the entry's own: the behaviour has ended or was never made.
    if (entry.sharedFlag->references <= 1)
        return false;
    // Raised but still held: the behaviour is on its way out, and counting it as running keeps a
    // second one from starting beside it.
    if (entry.sharedFlag->set)
        return true;
    if (isExcluded(entry.object())) {
        entry.sharedFlag->set = 1;
        return false;
    }
    return true;
}

bool DecisionCandidate::isExcluded(GameObject* object) const
{
    return std::any_of(exclusionRules.begin(), exclusionRules.end(), [&](const DecisionRule& rule) {
        return rule.expression->evaluate(object, rule.argument);
    });
}

f32 DecisionCandidate::score(GameObject* object) const
{
    f32 sum = 0.0f;
    for (const DecisionRule& rule : weightedRules) {
        if (!rule.expression->evaluate(object, rule.argument))
            continue;
        sum += rule.weight;
        // Stopping early loses nothing, because build adds only weights above zero here: 0.6 and
        // 0.5 give 1, and the remaining queries are not evaluated.
        if (sum >= 1.0f)
            return 1.0f;
    }
    return sum;
}

f32 DecisionCandidate::weight(GameObject* object) const
{
    if (scale == 0.0f)
        return 0.0f;
    const f32 scaled = score(object) * scale;
    // Squaring favours high scores: with scale 1, scores of 0.5 and 1 weigh 0.25 and 1, a ratio of
    // four instead of two.
    return std::clamp(scaled * scaled, 0.0f, 1.0f);
}

void DecisionCandidate::addWeightedRule(const QueryExprNode& expression, f32 weight, s32 argument,
                                        s32 orderKey)
{
    // Cloned because one row's expression serves several columns and dies with the rows when build
    // returns.
    weightedRules.push_back({expression.clone(), weight, argument, orderKey});
}

void DecisionCandidate::addExclusionRule(const QueryExprNode& expression, s32 argument, s32 orderKey)
{
    exclusionRules.push_back({expression.clone(), 0.0f, argument, orderKey});
}

void DecisionCandidate::sortRules()
{
    // Lower keys go first, and among equal keys the heavier weight, so score can reach 1 after
    // fewer queries. Exclusions all carry weight 0, so their ties keep row order.
    const auto before = [](const DecisionRule& a, const DecisionRule& b) {
        return a.orderKey != b.orderKey ? a.orderKey < b.orderKey : a.weight > b.weight;
    };
    std::stable_sort(weightedRules.begin(), weightedRules.end(), before);
    std::stable_sort(exclusionRules.begin(), exclusionRules.end(), before);
}

DecisionCandidate* DecisionTable::choose(GameObject* object) const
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
    // Each kept weight covers a stretch of the range up to sum. With weights 0.2 and 0.6, a draw
    // of 0.5 passes the first, leaving 0.3, which falls inside the second.
    f32 r = randomFloat(sum);
    for (const Weighted& entry : kept) {
        if (r < entry.weight)
            return entry.candidate;
        r -= entry.weight;
    }
    return nullptr; // rounding left r at or past the last weight
}

bool DecisionTable::build(const char* name)
{
    const auto* data = static_cast<const DataTable*>(ResourceManager::find(name, kDataTableTag));
    if (!data)
        return false;
    build(*data);
    return true;
}

void DecisionTable::build(const DataTable& data)
{
    const std::vector<TableRow> rows = readRows(data);
    // The last column is not read as a candidate: a table of 6 columns gives candidates from
    // columns 3 and 4.
    for (int column = kFirstCandidateColumn; column <= data.columnCount - 2; ++column) {
        auto candidate =
            std::make_unique<DecisionCandidate>(BehaviorNames::idFromName(columnNameOf(data, column)));
        for (int row = 0; row < data.rowCount; ++row) {
            const f32 weight = data.getNumber(row, column, 0.0f);
            const TableRow& rule = rows[std::size_t(row)];
            if (!rule.expression)
                continue;
            // Only the sign of a negative cell counts: -0.2 and -5 both exclude, while 0 leaves
            // the row out of this candidate.
            if (weight > 0.0f)
                candidate->addWeightedRule(*rule.expression, weight, rule.argument, rule.orderKey);
            else if (weight < 0.0f)
                candidate->addExclusionRule(*rule.expression, rule.argument, rule.orderKey);
        }
        candidate->sortRules();
        candidates.push_back(std::move(candidate));
    }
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
            // The replacement is drawn at the next update, not in this pass.
            entry.current = nullptr;
        }
    }
}

void DecisionTable::addObject(GameObject* object)
{
    // Keeps an object to one entry; the old entry's flag is raised, and the new entry starts with
    // no candidate.
    removeObject(object);
    entries.push_back(std::make_unique<DecisionEntry>(object));
}

void DecisionTable::removeObject(GameObject* object)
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

DecisionTableRegistry& DecisionTableRegistry::instance()
{
    static DecisionTableRegistry registry;
    return registry;
}

s32 DecisionTableRegistry::idByName(const char* name) const
{
    auto found = ids.find(FixedString<kNameCapacity>(name).c_str());
    return found == ids.end() ? -1 : found->second;
}

const char* DecisionTableRegistry::nameOf(s32 id) const
{
    auto found = names.find(id);
    return found == names.end() ? nullptr : found->second.c_str();
}

DecisionTable* DecisionTableRegistry::find(s32 id) const
{
    auto found = tables.find(id);
    return found == tables.end() ? nullptr : found->second.get();
}

s32 DecisionTableRegistry::load(const char* name)
{
    const FixedString<kNameCapacity> key(name);
    if (const s32 known = idByName(key.c_str()); known >= 0)
        return known;
    const s32 id = nextId++;
    ids[key.c_str()] = id;
    names[id] = key.c_str();
    auto table = std::make_unique<DecisionTable>();
    // A name without data still keeps its id and an empty table, from which choose returns null;
    // later loads return that id without building again.
    table->build(key.c_str());
    tables[id] = std::move(table);
    return id;
}

void DecisionTableRegistry::updateAll()
{
    for (auto& [id, table] : tables)
        table->update();
}

void DecisionTableRegistry::clear()
{
    tables.clear();
    names.clear();
    ids.clear();
    // Numbering restarts, so an id kept from before the clear may stand for a different table
    // after new loads.
    nextId = 0;
}

s32 decisionTableIdByName(const char* name)
{
    return DecisionTableRegistry::instance().idByName(name);
}
