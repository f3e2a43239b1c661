// The level-script handlers behind the level editor's script actions: object groups spawned and
// killed, sounds and sound nodes, game-state values, effects asked to end, world portals, screen
// fades and conversations. The command bodies are declared in ScriptCommands.h; this header holds
// the channel names of the sound handler and the stand-ins for work not built yet.
#pragma once

#include "core/Types.h"
#include "core/Vector.h"

#include <string>
#include <vector>

// The mixing channel of a level sound's "mixChannel", compared exactly: "fx" 0, "dialog" 1,
// "music" 2, "background" 3, "specialFX" 4, "interface" 5; null and any other text 0.
u32 levelSoundChannel(const char* name);

// The message an effect object takes as a request to end itself.
constexpr u32 kMessageDeathRequest = 16;

// STAND-IN for the game-object framework's templates and object groups: a template places one
// object of the level and has at most one live object; a group names member templates. The
// framework's template manager replaces this namespace.
namespace gameObjTemplStub {

struct TemplStub {
    std::string name;
    bool alive = false;        // the template's object is live
    Vec3 position = {0, 0, 0}; // the live object's current position
    int spawns = 0;            // objects made for the template
    int kills = 0;             // live objects deleted through the template
    std::vector<u32> messages; // what the live object received, in order
};

struct GroupStub {
    std::string name;
    std::vector<std::string> members; // template names, in group order
};

void addTemplate(const TemplStub& templ); // replaces a template of the same name
void addGroup(const GroupStub& group);    // replaces a group of the same name
void clear();                             // no templates, no groups

TemplStub* findGameObjTempl(const char* name); // null for none or a null name
GroupStub* findGameObjGroup(const char* name);

// Makes the template's object; nothing when one is live, unless force.
void spawnGameObjTempl(TemplStub& templ, bool force);
// Every member template that has no live object; members that name no template are passed over.
void spawnGameObjGroup(const GroupStub& group);
// Deletes the live object and the template forgets it; nothing when none is live.
void killGameObjTempl(TemplStub& templ);
void killGameObjGroup(const GroupStub& group);
// Delivers the message to the template's live object; nothing when none is live.
void sendMessage(TemplStub& templ, u32 message);

} // namespace gameObjTemplStub

// STAND-IN for the interface's conversations, made from the "conversations" script table: the
// conversation system replaces this namespace.
namespace conversationStub {
void start(const char* name);              // notes the name
const std::vector<std::string>& started(); // the names started, in order
void clear();
} // namespace conversationStub
