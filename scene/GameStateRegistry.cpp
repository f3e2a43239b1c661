/*
 * Keeps named float variables in a chained hash table and tells listeners when a value is set. A
 * lookup cuts the name to the key capacity, hashes it to a bucket and walks that chain; a missing
 * name gets a new entry, with the table enlarged first when it is full. Each variable owns a
 * circular list of links, but not the listeners they point to. Clearing detaches every listener,
 * with a last call, before freeing its variable.
 */
#include "scene/GameStateRegistry.h"

#include "core/Hash.h"

#include <cstring>

namespace {

// The usual prime sequence of hash tables; the registry starts at the first one of 100 or more.
constexpr u32 kPrimes[] = {53,        97,        193,       389,       769,       1543,     3079,
                           6151,      12289,     24593,     49157,     98317,     196613,   393241,
                           786433,    1572869,   3145739,   6291469,   12582917,  25165843, 50331653,
                           100663319, 201326611, 402653189, 805306457, 1610612741};
constexpr u32 kMinBuckets = 100;

// The first table prime not below atLeast, so 100 gives 193 and 194 gives 389; past the end the
// largest prime is returned.
u32 primeAbove(u32 atLeast)
{
    for (u32 prime : kPrimes)
        if (prime >= atLeast)
            return prime;
    return kPrimes[std::size(kPrimes) - 1];
}

} // namespace

GameStateVariable::GameStateVariable()
{
    // The list head points at itself when empty, so linking and unlinking need no special case at
    // either end.
    listeners.next = listeners.prev = &listeners;
    listeners.listener = nullptr;
}

GameStateVariable::~GameStateVariable()
{
    ListenerLink* link = listeners.next;
    while (link != &listeners) {
        ListenerLink* following = link->next;
        delete link;
        link = following;
    }
}

bool GameStateVariable::hasListener(const GameStateListener* listener) const
{
    for (const ListenerLink* link = listeners.next; link != &listeners; link = link->next)
        if (link->listener == listener)
            return true;
    return false;
}

void GameStateVariable::addListener(GameStateListener* listener)
{
    // Refusing duplicates lets removeListener stop at the first match.
    if (!listener || hasListener(listener))
        return;
    // Linked in at the tail, so listeners are told in the order they joined.
    auto* link = new ListenerLink{&listeners, listeners.prev, listener};
    listeners.prev->next = link;
    listeners.prev = link;
}

void GameStateVariable::removeListener(GameStateListener* listener)
{
    for (ListenerLink* link = listeners.next; link != &listeners; link = link->next) {
        if (link->listener == listener) {
            link->prev->next = link->next;
            link->next->prev = link->prev;
            delete link;
            return;
        }
    }
}

void GameStateVariable::notify()
{
    // The listener after the one being told is taken first, so a listener may leave the list.
    ListenerLink* link = listeners.next;
    while (link != &listeners) {
        ListenerLink* following = link->next;
        link->listener->onVariableChanged();
        link = following;
    }
}

void GameStateVariable::set(f32 newValue)
{
    // Stored first, since listeners read the value while being told; an equal value still
    // notifies.
    value = newValue;
    notify();
}

GameStateRegistry::GameStateRegistry() : buckets(primeAbove(kMinBuckets), nullptr) {}

GameStateRegistry::~GameStateRegistry()
{
    clear();
}

GameStateRegistry& GameStateRegistry::instance()
{
    static GameStateRegistry registry;
    return registry;
}

u32 GameStateRegistry::bucketOf(const char* name) const
{
    return lookup2Hash(name, u32(std::strlen(name)), 0) % u32(buckets.size());
}

GameStateVariable* GameStateRegistry::find(const char* name) const
{
    // The key is cut as stored names are, so an overlong name finds its own entry again.
    const FixedString<kNameCapacity> key(name ? name : "");
    for (Entry* entry = buckets[bucketOf(key.c_str())]; entry; entry = entry->next)
        if (std::strcmp(entry->name.c_str(), key.c_str()) == 0)
            return entry->variable;
    return nullptr;
}

GameStateVariable* GameStateRegistry::findOrAdd(const char* name)
{
    if (GameStateVariable* found = find(name))
        return found;
    // Growth comes before the bucket is chosen, because the index depends on the table size. With
    // 193 buckets the 194th entry triggers it.
    if (entryCount + 1 > buckets.size())
        grow();
    auto* entry = new Entry{FixedString<kNameCapacity>(name ? name : ""), new GameStateVariable(), nullptr};
    Entry*& head = buckets[bucketOf(entry->name.c_str())];
    entry->next = head;
    head = entry;
    ++entryCount;
    return entry->variable;
}

void GameStateRegistry::grow()
{
    std::vector<Entry*> old(primeAbove(u32(buckets.size()) + 1), nullptr);
    // From here bucketOf works with the new size. Entries are relinked, not copied, so variable
    // pointers and names handed out earlier stay valid.
    old.swap(buckets);
    for (Entry* entry : old) {
        while (entry) {
            Entry* following = entry->next;
            Entry*& head = buckets[bucketOf(entry->name.c_str())];
            entry->next = head;
            head = entry;
            entry = following;
        }
    }
}

// Compares pointers across the whole table; the returned text belongs to the entry and lasts until
// clear.
const char* GameStateRegistry::nameOf(const GameStateVariable* variable) const
{
    for (Entry* head : buckets)
        for (Entry* entry = head; entry; entry = entry->next)
            if (variable && entry->variable == variable)
                return entry->name.c_str();
    return "<unknown>";
}

void GameStateRegistry::listNames(std::vector<std::string>& out) const
{
    out.clear();
    for (Entry* head : buckets)
        for (Entry* entry = head; entry; entry = entry->next)
            out.emplace_back(entry->name.c_str());
}

void GameStateRegistry::clear()
{
    for (Entry*& head : buckets) {
        while (head) {
            Entry* entry = head;
            head = entry->next;
            GameStateVariable::ListenerLink& list = entry->variable->listeners;
            // The link goes before its listener is called, and the loop rereads the head each
            // time, so the callback may take other listeners off.
            while (list.next != &list) {
                GameStateVariable::ListenerLink* link = list.next;
                link->prev->next = link->next;
                link->next->prev = link->prev;
                GameStateListener* listener = link->listener;
                delete link;
                listener->releaseBindings();
            }
            delete entry->variable;
            delete entry;
        }
    }
    entryCount = 0;
}
