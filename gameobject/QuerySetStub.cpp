/*
 * Supplies the root answers of the query hooks, so a derived class overrides only those it can
 * answer.
 */
#include "gameobject/QuerySetStub.h"

QuerySet::~QuerySet()
{
    // The map holds raw pointers and would not free the query objects itself; deleting a null
    // entry does nothing.
    for (auto& entry : queries)
        delete entry.second;
    queries.clear();
}

bool QuerySet::queryWord(s32, s32, u32& out)
{
    out = 0;
    return false;
}

bool QuerySet::queryCheck(s32, s32)
{
    return false;
}

bool QuerySet::queryBool(s32, s32, u8& out)
{
    out = 0;
    return false;
}

bool QuerySet::queryCheckObject(s32, const void*)
{
    return false;
}

bool QuerySet::queryCheckPoint(s32, const Vec3&)
{
    return false;
}

bool QuerySet::queryInt(s32, s32, s32& out)
{
    out = 0;
    return false;
}

bool QuerySet::queryWordOf(s32, const void*, u32& out)
{
    out = 0;
    return false;
}

bool QuerySet::answersQueries() const
{
    return true;
}

s32 QuerySet::queryCount() const
{
    return 0;
}
