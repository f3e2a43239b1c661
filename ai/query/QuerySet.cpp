/*
 * The default answers of query objects, and the part of the answerer that is no template: the
 * store of query objects, which the evaluation templates reach through getQuery, and the tick
 * scaling.
 */
#include "ai/query/QuerySet.h"

#include "core/GameSchedulers.h"
#include "core/Scheduler.h"
#include "core/Truncate.h"

bool AIQuery::answerWord(u32&, s32)
{
    return false;
}

bool AIQuery::answerPoint(Vec3&, s32)
{
    return false;
}

bool AIQuery::answerBool(bool&, s32)
{
    return false;
}

bool AIQuery::answerObject(QuerySet*&, s32)
{
    return false;
}

bool AIQuery::answerList(QueryObjectList&, s32)
{
    return false;
}

bool AIQuery::answerInt(s32&, s32)
{
    return false;
}

bool AIQuery::answerFloat(f32&, s32)
{
    return false;
}

QuerySet::~QuerySet() = default;

AIQuery* QuerySet::getQuery(s32 query)
{
    auto found = queries.find(query);
    if (found != queries.end())
        return found->second.get();
    AIQuery* made = createQuery(query);
    // A null result is not kept, so the next request for that id calls createQuery again.
    if (made)
        queries.emplace(query, std::unique_ptr<AIQuery>(made));
    return made;
}

bool QuerySet::evaluateBool(s32 query, s32 extra)
{
    bool value = false;
    // A value written by an operation that then answers false is dropped here.
    return evaluatePreferringObject(query, value, extra) && value;
}

s32 QuerySet::scaledTime(f32 factor)
{
    // Tick 101 with the factor 0.5 gives 50.5, handed on as 50.
    const u32 tick = gameScheduler ? gameScheduler->currentTick : 0;
    return truncateToS32(f32(tick) * factor);
}
