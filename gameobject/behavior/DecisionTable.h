// Decision tables: for each AI-controlled object attached to a table, which behaviour runs next.
// Each candidate behaviour is weighted by the object's answers to boolean queries, candidates an
// exclusion rule rules out are skipped, and one is drawn at random in proportion to its weight.
// The rules come from a designer's data table. The game registers no table, so attaching an
// object to one never happens in play.
#pragma once

#include "ai/query/QueryExpr.h"
#include "core/IntrusiveList.h"
#include "core/Types.h"
#include "gameobject/GameObject.h"
#include "gameobject/SharedFlag.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

struct DataTable;

class DecisionCandidate;

struct DecisionRule {
    std::unique_ptr<QueryExprNode> expression;
    f32 weight = 0.0f; // 0 for exclusion rules
    s32 argument = 0;  // handed to the query
    s32 orderKey = 0;
};

// One attached object. The entry holds one reference to its shared flag; a count above one means
// the behaviour started for the entry still runs.
class DecisionEntry {
public:
    explicit DecisionEntry(GameObject* object);
    ~DecisionEntry(); // drops its flag reference; the weak reference leaves the object's list
    DecisionEntry(const DecisionEntry&) = delete;
    DecisionEntry& operator=(const DecisionEntry&) = delete;

    GameObject* object() const { return objectRef.target(); }

    WeakObjectRef<GameObject> objectRef;
    DecisionCandidate* current = nullptr; // not owned
    SharedFlag* sharedFlag = nullptr;     // never null while the entry lives
};

class DecisionCandidate {
public:
    explicit DecisionCandidate(s32 behaviorId);
    virtual ~DecisionCandidate() = default;

    // Clears the entry's flag and starts the behaviour on the entry's object, handing it the flag.
    virtual void start(DecisionEntry& entry);
    // False once the behaviour let go of the flag; a behaviour still running is told to stop (the
    // flag set) when the candidate has become excluded for the object.
    virtual bool isRunning(DecisionEntry& entry);
    virtual bool isExcluded(GameObject* object) const;
    // The weights of the rules that hold, summed and capped at 1.
    virtual f32 score(GameObject* object) const;

    // 0 when scale is 0; otherwise (score x scale) squared, within 0 .. 1.
    f32 weight(GameObject* object) const;

    // Both keep a clone of the expression.
    void addWeightedRule(const QueryExprNode& expression, f32 weight, s32 argument, s32 orderKey);
    void addExclusionRule(const QueryExprNode& expression, s32 argument, s32 orderKey);
    // Order key ascending, equal keys by weight descending, otherwise in the order added.
    void sortRules();

    s32 behaviorId;
    f32 scale = 1.0f;
    std::vector<DecisionRule> weightedRules;
    std::vector<DecisionRule> exclusionRules;
};

// The 'tabl' layout: column 0 of a row is a query expression, column 1 the order key, column 2
// the query argument (numbers; empty is 0); columns 3 to count - 2 are the candidates, named after
// their behaviour; the last column is not read. A candidate's cell on a row is a weight: positive
// makes a weighted rule, negative an exclusion rule, empty or 0 none.
class DecisionTable {
public:
    DecisionTable() = default;
    ~DecisionTable() { clear(); }
    DecisionTable(const DecisionTable&) = delete;
    DecisionTable& operator=(const DecisionTable&) = delete;

    // Reads the 'tabl' resource of that name; false, adding nothing, when it is not loaded. A text
    // where a number belongs is fatal. A row whose query does not parse makes no rules.
    bool build(const char* name);
    void build(const DataTable& data);

    // A candidate for the object drawn by weight among those not excluded; null when no weight is
    // above 0.
    DecisionCandidate* choose(GameObject* object) const;
    // Drops the entries whose object is gone, then starts a choice for each entry without a
    // behaviour and forgets the candidate of each whose behaviour has stopped.
    void update();
    void addObject(GameObject* object);    // replaces an entry the object already has
    void removeObject(GameObject* object); // its behaviour is told to stop
    void clear();

    std::vector<std::unique_ptr<DecisionCandidate>> candidates; // in column order
    std::vector<std::unique_ptr<DecisionEntry>> entries;        // in attachment order
};

// The table the species' "aiTable" names by default; game objects answer the query "AICategory"
// with its id.
constexpr const char* kDefaultDecisionTable = "ai/default";

// Decision tables by name and by id, ids counted from 0. The game loads none, so every name
// resolves to -1.
class DecisionTableRegistry {
public:
    static constexpr int kNameCapacity = 80; // names keep 79 characters

    static DecisionTableRegistry& instance(); // made on first use, cleared at exit

    s32 idByName(const char* name) const; // -1 when not registered
    const char* nameOf(s32 id) const;     // null when not registered
    DecisionTable* find(s32 id) const;
    // Registers the name under the next id and builds its table; a registered name keeps its id.
    s32 load(const char* name);
    void updateAll();
    void clear();

private:
    std::map<std::string, s32> ids;
    std::map<s32, std::string> names;
    std::map<s32, std::unique_ptr<DecisionTable>> tables;
    s32 nextId = 0;
};

s32 decisionTableIdByName(const char* name);
