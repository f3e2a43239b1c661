/*
 * Keeps class records findable by name and id, creates instances from them and tells whether one
 * class derives from another. A record enters both maps as it is constructed, knowing its parent
 * only by name. LinkupRTTIObjects later turns those names into tree pointers; isKindOf triggers
 * that pass and searches the tree downwards, while isA climbs the base pointers and triggers
 * nothing.
 */
#include "core/RTTI.h"

#include "core/String.h"

namespace {

s32 nextClassId = 1;

// Returns a pointer into the given string, so that string must live as long as the record using
// it. Only the first "::" counts: "a::b::C" gives "b::C".
const char* afterNamespace(const char* name)
{
    if (!name)
        return nullptr;
    const char* colons = std::strstr(name, "::");
    return colons ? colons + 2 : name;
}

char lowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// The loop stops at the first difference or at the end of a, and the last comparison decides: "Ab"
// against "abc" stops at the terminator against 'c' and is unequal.
bool equalNoCase(const char* a, const char* b)
{
    for (; *a && lowerAscii(*a) == lowerAscii(*b); ++a, ++b) {
    }
    return lowerAscii(*a) == lowerAscii(*b);
}

// Developer diagnostics of the class registry are formatted and dropped.
void dropUnlinkedClass(const char* name, const char* baseName)
{
    FixedString<256> diagnostic;
    diagnostic.format("** LinkupRTTIObjects failed for class '%s' base:'%s'  Make sure the base class has "
                      "DEFINE_RTTI (or derivative) at the top.",
                      name, baseName);
}

bool inSubtree(const fw::RTTI* root, const fw::RTTI* record)
{
    if (root == record)
        return true;
    for (const fw::RTTI* child = root->firstDerived; child; child = child->nextSibling)
        if (inSubtree(child, record))
            return true;
    return false;
}

// A given record wins over the name, which is then not looked at.
const fw::RTTI* resolve(const fw::RTTI* record, const char* name, bool ignoreCase)
{
    if (record || !name)
        return record;
    return ignoreCase ? fw::RTTI::findByNameNoCase(name) : fw::RTTI::findByName(name);
}

} // namespace

namespace fw {

RTTI::RTTI(const char* className, const char* parentName, CreateFn createFn)
    : RTTI(registry(), className, parentName, createFn)
{}

// A null class name is entered as "". The id counter is shared by all registries, so ids within
// one registry may have gaps.
RTTI::RTTI(Registry& into, const char* className, const char* parentName, CreateFn createFn)
    : name(afterNamespace(className ? className : "")), baseName(afterNamespace(parentName)),
      id(nextClassId++), createFn(createFn)
{
    into.byName[name] = this;
    into.byId.emplace(id, this);
}

RTTI::Registry& RTTI::registry()
{
    static Registry classes;
    return classes;
}

RTTI* RTTI::findByName(const char* name)
{
    if (!name)
        return nullptr;
    const auto found = registry().byName.find(name);
    return found == registry().byName.end() ? nullptr : found->second;
}

RTTI* RTTI::findByNameNoCase(const char* name)
{
    if (!name)
        return nullptr;
    for (const auto& [recordName, record] : registry().byName)
        if (equalNoCase(recordName, name))
            return record;
    return nullptr;
}

RTTI* RTTI::findById(s32 id)
{
    const auto found = registry().byId.find(id);
    return found == registry().byId.end() ? nullptr : found->second;
}

void* RTTI::create(const RTTI* record)
{
    return record && record->createFn ? record->createFn() : nullptr;
}

void* RTTI::createByName(const char* name)
{
    return create(findByName(name));
}

void* RTTI::createById(s32 id)
{
    return create(findById(id));
}

bool RTTI::isA(const RTTI* record, const RTTI* ancestor)
{
    for (; record; record = record->base)
        if (record == ancestor)
            return true;
    return false;
}

bool RTTI::isA(const RTTI* record, const char* ancestorName)
{
    if (!ancestorName)
        return false;
    for (; record; record = record->base)
        if (std::strcmp(record->name, ancestorName) == 0)
            return true;
    return false;
}

bool RTTI::isKindOf(const RTTI* a, const char* aName, const RTTI* b, const char* bName, bool ignoreCase)
{
    const RTTI* classA = resolve(a, aName, ignoreCase);
    const RTTI* classB = resolve(b, bName, ignoreCase);
    if (!classA || !classB)
        return false;
    LinkupRTTIObjects(registry());
    return inSubtree(classB, classA);
}

void LinkupRTTIObjects(RTTI::Registry& registry)
{
    if (registry.linked)
        return;
    // Set before the walk and never cleared here, so a record registered after this pass stays
    // without a base.
    registry.linked = true;
    for (const auto& [name, record] : registry.byName) {
        if (!record->baseName)
            continue;
        const auto parent = registry.byName.find(record->baseName);
        if (parent == registry.byName.end()) {
            dropUnlinkedClass(record->name, record->baseName);
            continue;
        }
        record->base = parent->second;
        // Each child goes to the front of its parent's list, so siblings end up in reverse name
        // order: A, then B, under P gives P.firstDerived = B and B.nextSibling = A.
        record->nextSibling = parent->second->firstDerived;
        parent->second->firstDerived = record;
    }
}

} // namespace fw
