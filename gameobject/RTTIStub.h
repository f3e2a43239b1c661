// Stand-in for the game-object framework's class records (fw::RTTI) and their registry, until that
// framework is built: records register themselves by name and id from static initialisers, as the
// real ones do, and nothing more. The framework's fw::RTTI replaces this header; its users then
// name fw::RTTI instead.
#pragma once

#include "core/Types.h"

namespace fw {

class RTTIStub {
public:
    // Registers the record under its name (the text after the first "::") and its running id.
    RTTIStub(const char* className, const char* parentName, u32 extraWord = 0);
    RTTIStub(const RTTIStub&) = delete;
    RTTIStub& operator=(const RTTIStub&) = delete;

    static const RTTIStub* findByName(const char* name); // exact; null when absent
    static const RTTIStub* findById(s32 id);

    const char* name;
    const char* baseName; // null for a root class
    s32 id;
    u32 extraWord;
};

} // namespace fw
