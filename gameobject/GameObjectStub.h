// Stand-ins for the game-object framework, until it is built: a game object that weak references
// can point at, answers boolean queries and starts behaviours; the camera operator; the behaviour
// command; the shared flag cell of the attribute pool; the behaviour-name registry. Each carries
// only what the decision tables and the platformer camera use, with the behaviour they rely on.
// The framework's GameObject, Cameraman, BehaviorCommand, AttributePool and BehaviorNames replace
// this header.
#pragma once

#include "core/IntrusiveList.h"
#include "core/Types.h"

#include <map>
#include <string>
#include <vector>

// A reference-counted flag shared by a starter and the behaviour it started: whoever drops the
// last reference frees it.
struct SharedFlagStub {
    u8 set = 0;
    u32 references = 1;
};

SharedFlagStub* allocSharedFlag();            // set 0, one reference
void releaseSharedFlag(SharedFlagStub* flag); // drops one reference; null is ignored
int liveSharedFlagCount();                    // cells not yet freed, for tests

struct BehaviorCommandStub {
    s32 behaviorId = -1;
    SharedFlagStub* sharedFlag = nullptr; // not owned; the started behaviour takes a reference
};

class GameObjectStub : public HandleTarget {
public:
    virtual ~GameObjectStub();

    // The boolean query of that name; false for a query the object does not know.
    virtual bool answerQuery(const char* query, s32 argument) const;
    // Starts the command's behaviour, which keeps a reference to the command's shared flag until it
    // ends (endBehavior).
    virtual void startBehavior(const BehaviorCommandStub& command);
    // Ends the started behaviour at that position of `started`, dropping its flag reference.
    void endBehavior(int index);

    std::map<std::string, bool> queries;
    std::vector<BehaviorCommandStub> started;
};

// The camera-operator game object.
class CameramanStub : public GameObjectStub {
public:
    ~CameramanStub() override;
    static int destroyedCount(); // how many have been destroyed, for tests
};

// Behaviour ids by exact name.
class BehaviorNamesStub {
public:
    static void registerName(const char* name, s32 id);
    static s32 idFromName(const char* name); // -1 when unknown
};
