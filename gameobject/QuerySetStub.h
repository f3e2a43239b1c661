// STAND-IN for the query set of the AI subsystem: the first base of every game object, a map from
// query id to the query objects the object owns, a failure flag and the nine hooks through which
// an object answers queries itself. It carries the hooks and the answers of the root class only;
// the AI subsystem's QuerySet (its query objects and evaluation) replaces this header.
#pragma once

#include "core/Types.h"
#include "core/Vector.h"

#include <map>

// A query object of a query set; owned by the set.
class QueryStub {
public:
    virtual ~QueryStub() = default;
};

class QuerySet {
public:
    QuerySet() = default;
    QuerySet(const QuerySet&) = delete;
    QuerySet& operator=(const QuerySet&) = delete;
    virtual ~QuerySet(); // deletes the query objects

    // The object's own answers, by query id. An answering hook returns true; the root answers
    // none of them (hooks with an output clear it first).
    virtual bool queryWord(s32 query, s32 argument, u32& out);          // 1
    virtual bool queryCheck(s32 query, s32 argument);                   // 2
    virtual bool queryBool(s32 query, s32 argument, u8& out);           // 3
    virtual bool queryCheckObject(s32 query, const void* subject);      // 4
    virtual bool queryCheckPoint(s32 query, const Vec3& point);         // 5
    virtual bool queryInt(s32 query, s32 argument, s32& out);           // 6
    virtual bool queryWordOf(s32 query, const void* subject, u32& out); // 7
    virtual bool answersQueries() const;                                // 8: true
    virtual s32 queryCount() const;                                     // 9: 0

    std::map<s32, QueryStub*> queries; // owned
    bool queryFailed = false;
};
