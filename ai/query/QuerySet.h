// Query answerers: every game object answers small typed questions by query id (its AI category,
// whether it has no target, ...). An answerer answers a query itself through its typed answer
// operations, or hands it to a query object that it creates for that id on the first request and
// keeps until it is destroyed. The evaluation helpers below pick the way and set the answerer's
// failure flag when no answer was found.
#pragma once

#include "core/Types.h"
#include "core/Vector.h"

#include <map>
#include <memory>
#include <vector>

class QuerySet;

// The answer type of the list slot: answerers (game objects), not owned.
using QueryObjectList = std::vector<QuerySet*>;

// A query object: answers one query for the answerer that keeps it. Each typed operation takes
// the caller's extra integer (an argument, or a scaled time) and answers true when it produced a
// value; the defaults produce none and leave the value untouched.
class AIQuery {
public:
    virtual ~AIQuery() = default;

    virtual bool answerWord(u32& out, s32 extra);
    virtual bool answerPoint(Vec3& out, s32 extra);
    virtual bool answerBool(bool& out, s32 extra);
    virtual bool answerObject(QuerySet*& out, s32 extra);
    virtual bool answerList(QueryObjectList& out, s32 extra);
    virtual bool answerInt(s32& out, s32 extra);
    virtual bool answerFloat(f32& out, s32 extra);
};

class QuerySet {
public:
    QuerySet() = default;
    QuerySet(const QuerySet&) = delete;
    QuerySet& operator=(const QuerySet&) = delete;
    virtual ~QuerySet(); // deletes every kept query object

    // The answerer's own answers, by query id, in the slots of the query objects' operations:
    // true when it answered.
    virtual bool answerWord(s32 query, u32& out) = 0;
    virtual bool answerPoint(s32 query, Vec3& out) = 0;
    virtual bool answerBool(s32 query, bool& out) = 0;
    virtual bool answerObject(s32 query, QuerySet*& out) = 0;
    virtual bool answerList(s32 query, QueryObjectList& out) = 0;
    virtual bool answerInt(s32 query, s32& out) = 0;
    virtual bool answerFloat(s32 query, f32& out) = 0;
    // True when the answerer answers that query through its own operations above.
    virtual bool answersItself(s32 query) = 0;
    // A new query object for that id, owned by the caller; null for none.
    virtual AIQuery* createQuery(s32 query) = 0;

    // The query object kept for that id; on the first request createQuery makes it and a made one
    // is kept. Null when there is none.
    AIQuery* getQuery(s32 query);

    // The typed evaluations, one for each answer type above (u32, Vec3, bool, QuerySet*,
    // QueryObjectList, s32, f32); each answers whether a value was produced.
    // Through the query object: none sets the failure flag.
    template <typename T> bool evaluate(s32 query, T& out, s32 extra);
    // Through the answerer's own operation when it answers the query itself (not answered sets
    // the failure flag), else through the query object as evaluate does.
    template <typename T> bool evaluatePreferringObject(s32 query, T& out, s32 extra);
    // As evaluatePreferringObject, the query object's extra being the game scheduler's current
    // tick times the factor, truncated (tick 0 while no game scheduler is published).
    template <typename T> bool evaluateTimeScaled(s32 query, T& out, f32 factor);
    // The boolean answer itself, preferring the object; false when not answered.
    bool evaluateBool(s32 query, s32 extra);

    // The extra value evaluateTimeScaled hands the query object.
    static s32 scaledTime(f32 factor);

    bool queryFailed = false; // set when an evaluation found no answer; nothing clears it
    std::map<s32, std::unique_ptr<AIQuery>> queries;
};

// The typed slot of each answer type, for the evaluations.
template <typename T> struct QuerySlot;
template <> struct QuerySlot<u32> {
    static constexpr auto own = &QuerySet::answerWord;
    static constexpr auto object = &AIQuery::answerWord;
};
template <> struct QuerySlot<Vec3> {
    static constexpr auto own = &QuerySet::answerPoint;
    static constexpr auto object = &AIQuery::answerPoint;
};
template <> struct QuerySlot<bool> {
    static constexpr auto own = &QuerySet::answerBool;
    static constexpr auto object = &AIQuery::answerBool;
};
template <> struct QuerySlot<QuerySet*> {
    static constexpr auto own = &QuerySet::answerObject;
    static constexpr auto object = &AIQuery::answerObject;
};
template <> struct QuerySlot<QueryObjectList> {
    static constexpr auto own = &QuerySet::answerList;
    static constexpr auto object = &AIQuery::answerList;
};
template <> struct QuerySlot<s32> {
    static constexpr auto own = &QuerySet::answerInt;
    static constexpr auto object = &AIQuery::answerInt;
};
template <> struct QuerySlot<f32> {
    static constexpr auto own = &QuerySet::answerFloat;
    static constexpr auto object = &AIQuery::answerFloat;
};

template <typename T> bool QuerySet::evaluate(s32 query, T& out, s32 extra)
{
    AIQuery* object = getQuery(query);
    if (!object) {
        queryFailed = true;
        return false;
    }
    return (object->*QuerySlot<T>::object)(out, extra);
}

template <typename T> bool QuerySet::evaluatePreferringObject(s32 query, T& out, s32 extra)
{
    if (!answersItself(query))
        return evaluate(query, out, extra);
    if ((this->*QuerySlot<T>::own)(query, out))
        return true;
    queryFailed = true;
    return false;
}

template <typename T> bool QuerySet::evaluateTimeScaled(s32 query, T& out, f32 factor)
{
    if (!answersItself(query))
        return evaluate(query, out, scaledTime(factor));
    return evaluatePreferringObject(query, out, 0);
}
