// The objects script commands create for the running level and keep until it ends: the list owns
// them, and the level's teardown destroys every one left in it and empties it. A command that ends
// its object earlier takes it out first.
#pragma once

#include <vector>

class ScriptObject {
public:
    ScriptObject() = default;
    virtual ~ScriptObject() = default;
    ScriptObject(const ScriptObject&) = delete;
    ScriptObject& operator=(const ScriptObject&) = delete;
};

namespace scriptObjectList {

void add(ScriptObject* object); // takes ownership; nothing for null or an object listed already
// Gives the object back to the caller; false when it was not listed.
bool remove(ScriptObject* object);
// Destroys every listed object, the newest first, and those their destructors add meanwhile.
void destroyAll();
const std::vector<ScriptObject*>& objects(); // the order they were added

} // namespace scriptObjectList
