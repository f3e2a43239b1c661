// Class records: one static record per game class that wants to be known by name, naming the class
// and its parent, and the process-wide registry that finds records by name or id, creates instances
// through a record's create function and answers kind-of questions. It lives in core because
// physics and input, below the game-object framework, keep class records of their own.
//
// Records are never linked while the game runs (only isKindOf links them), so isA answers true only
// for the record itself there; the link pass wires parents and derived lists on demand.
#pragma once

#include "core/Types.h"

#include <cstring>
#include <map>

namespace fw {

class RTTI {
public:
    using CreateFn = void* (*)();

    // Takes the next running id (from 1) and enters the record in the registry. Names are kept as
    // given after their first "::"; nothing is copied.
    RTTI(const char* className, const char* parentName, CreateFn createFn = nullptr);
    RTTI(const RTTI&) = delete;
    RTTI& operator=(const RTTI&) = delete;

    struct ByteOrder {
        bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
    };
    struct Registry {
        // A later record under a name replaces the earlier one here; the earlier keeps its id entry.
        std::map<const char*, RTTI*, ByteOrder> byName;
        std::map<s32, RTTI*> byId;
        bool linked = false; // set once by the first link pass
    };
    static Registry& registry(); // created on first use

    // Records made with a registry of their own stay out of the process-wide one: fixtures of the
    // link pass use this to keep their records apart from the game's.
    RTTI(Registry& into, const char* className, const char* parentName, CreateFn createFn = nullptr);

    static RTTI* findByName(const char* name);
    static RTTI* findByNameNoCase(const char* name); // first match in name order
    static RTTI* findById(s32 id);

    // Null for a null record or one without a create function.
    static void* create(const RTTI* record);
    static void* createByName(const char* name);
    static void* createById(s32 id);

    // Walk record, its base, the base's base ...; the name form compares names byte for byte.
    static bool isA(const RTTI* record, const RTTI* ancestor);
    static bool isA(const RTTI* record, const char* ancestorName);

    // Each class is its record or, when that is null, its name (found ignoring case when asked).
    // Links the records on first use; true when A is B or derives from it.
    static bool isKindOf(const RTTI* a, const char* aName, const RTTI* b, const char* bName, bool ignoreCase);

    const char* name;     // the given name after its first "::"
    const char* baseName; // likewise; null for a root
    // The tree links change on the link pass only, also for records declared const.
    mutable const RTTI* base = nullptr; // null until a link pass
    mutable const RTTI* firstDerived = nullptr;
    mutable const RTTI* nextSibling = nullptr;
    s32 id;
    CreateFn createFn; // null for every class of the game
};

// Links every record of the registry to its parent once; a second call does nothing. A parent
// that is not registered leaves the record without one, with a diagnostic.
void LinkupRTTIObjects(RTTI::Registry& registry);

} // namespace fw
