// STAND-IN for the game's class records and class registry (fw::RTTI), with the interface the
// game-object framework gives them: a record names its class and its parent (each cut after the
// first "::"), takes the next running id, and is entered in the registry's name and id maps. The
// framework's own class registry (create functions, the link pass, kind-of queries) replaces this
// file. It lives in core because physics and input, below the game-object framework, keep class
// records of their own.
#pragma once

#include "core/Types.h"

#include <map>
#include <string>

namespace fw {

class RTTI {
public:
    RTTI(const char* className, const char* parentName, u32 extraWord = 0);
    RTTI(const RTTI&) = delete;
    RTTI& operator=(const RTTI&) = delete;

    struct Registry {
        std::map<std::string, RTTI*> byName; // byte-wise name order
        std::map<s32, RTTI*> byId;
    };
    static Registry& registry();
    static RTTI* findByName(const char* name);
    static RTTI* findById(s32 id);

    const char* name;     // the given name after its first "::"
    const char* baseName; // likewise; null for a root
    RTTI* base = nullptr; // null until a link pass
    RTTI* firstDerived = nullptr;
    RTTI* nextSibling = nullptr;
    s32 id;
    u32 extraWord;
};

} // namespace fw
