/*
 * Keeps named integer options in one registry and steps, labels and looks them up by path. The
 * registry places records in a single arena block and keeps an array of pointers to them sorted by
 * path, which the binary search in find depends on. The first call to instance builds the registry
 * and fills it with the game's options. The free functions go through that instance, and the
 * registering ones also store the record's address in the caller's handle.
 */
#include "core/DebugOption.h"

#include "core/Log.h"
#include "core/String.h"

#include <algorithm>
#include <cstring>
#include <new>

bool g_dumpMemLeaksRequested = false;

namespace {

// The arena steps by the record size rounded to 4.
constexpr u32 kRecordStride = (u32(sizeof(DebugOption)) + 3) & ~3u;

bool pathBefore(const DebugOption* a, const DebugOption* b)
{
    return std::strcmp(a->path, b->path) < 0;
}

} // namespace

// Stores before calling onChange, so a callback that reads the option sees the new value. There is
// no range check, and the callback runs even when the value is unchanged.
void DebugOption::setValue(s32 v)
{
    value = v;
    if (onChange)
        onChange(v);
}

// The limit is exclusive: with minimum 0 and limit 3, a value of 2 becomes 0.
void DebugOption::increment()
{
    // Wide, so a value a script pushed to the top of the range wraps instead of overflowing.
    const s64 v = s64(value) + 1;
    setValue(v >= limit ? minimum : s32(v));
}

void DebugOption::decrement()
{
    s32 v = value;
    // Starting from limit makes the subtraction below land on limit - 1: with minimum 0 and limit
    // 3, 0 becomes 2.
    if (v <= minimum)
        v = limit;
    setValue(v - 1);
}

// onChange runs only when the current value falls outside the new range and is moved to minimum.
void DebugOption::setRange(s32 newMinimum, s32 newLimit)
{
    minimum = newMinimum;
    limit = newLimit;
    if (value < minimum || value >= limit)
        setValue(minimum);
}

const char* DebugOption::label() const
{
    if (!labels || value < minimum || value >= limit)
        return nullptr;
    // Labels count from minimum: with minimum 2, value 3 reads labels[1]. The subtraction is
    // 64-bit so that a very low minimum cannot overflow it.
    return labels[s64(value) - minimum];
}

int DebugOption::formatMenuText(char* buffer, int capacity) const
{
    if (const char* text = label())
        return formatBounded(buffer, capacity, "%.60s: %s", path, text);
    return formatBounded(buffer, capacity, "%.60s: %d", path, value);
}

DebugOptionRegistry::DebugOptionRegistry()
{
    const u32 size = kCapacity * kRecordStride;
    block = memAllocAligned(32, size);
    arena.init(block, size);
}

DebugOptionRegistry::~DebugOptionRegistry()
{
    memFreeAligned(block);
    block = nullptr;
    arena.clear();
    optionsEnd = options;
}

DebugOptionRegistry& DebugOptionRegistry::instance()
{
    static DebugOptionRegistry registry;
    // Runs once, after registry is constructed. registerGameOptions must use the reference it is
    // given, since calling instance() from here would re-enter this initialisation.
    static const bool filled = (registerGameOptions(registry), true);
    (void)filled;
    return registry;
}

DebugOption* DebugOptionRegistry::add(const char* path)
{
    if (DebugOption* existing = find(path))
        return existing;
    if (count() == kCapacity)
        fatalError("DebugOptionRegistry::add - more than %d options, cannot add \"%s\"", kCapacity, path);
    DebugOption* option = new (arena.alloc(kRecordStride)) DebugOption{};
    // Only the pointer is kept, so the path text must outlive the record.
    option->path = path;
    option->menuHidden = 1;
    *optionsEnd++ = option;
    // Sorting moves only the pointers, so handles to records stay good while an index passed to at
    // may now name another option.
    std::sort(options, optionsEnd, pathBefore);
    return option;
}

// Defining an existing path overwrites its value and range, but null labels, a null callback or a
// listInMenu below 1 leave the earlier setting. onChange is not called for the initial value.
DebugOption* DebugOptionRegistry::define(const char* path, const DebugOptionSettings& settings)
{
    DebugOption* option = add(path);
    option->value = settings.value;
    option->minimum = settings.minimum;
    option->limit = settings.limit;
    if (settings.labels)
        option->labels = settings.labels;
    if (settings.listInMenu >= 1)
        option->menuHidden = 0;
    if (settings.onChange)
        option->onChange = settings.onChange;
    return option;
}

DebugOption* DebugOptionRegistry::find(const char* path) const
{
    DebugOption** pos = std::lower_bound(
        const_cast<DebugOption**>(options), optionsEnd, path,
        [](const DebugOption* option, const char* key) { return std::strcmp(option->path, key) < 0; });
    return pos != optionsEnd && std::strcmp((*pos)->path, path) == 0 ? *pos : nullptr;
}

DebugOption* DebugOptionRegistry::at(int index) const
{
    return index >= 0 && index < count() ? options[index] : nullptr;
}

DebugOption* registerDebugOption(DebugOption*& handle, const char* path)
{
    handle = DebugOptionRegistry::instance().add(path);
    return handle;
}

DebugOption* registerDebugOption(DebugOption*& handle, const char* path, s32 value, s32 minimum, s32 limit,
                                 DebugOptionCallback onChange)
{
    handle = DebugOptionRegistry::instance().define(path, {value, minimum, limit, nullptr, 0, onChange});
    return handle;
}

DebugOption* registerDebugOption(DebugOption*& handle, const char* path, s32 value, s32 minimum, s32 limit,
                                 int listInMenu, DebugOptionCallback onChange)
{
    handle =
        DebugOptionRegistry::instance().define(path, {value, minimum, limit, nullptr, listInMenu, onChange});
    return handle;
}

DebugOption* registerDebugOption(DebugOption*& handle, const char* path, s32 value, s32 minimum, s32 limit,
                                 const char* const* labels, DebugOptionCallback onChange)
{
    handle = DebugOptionRegistry::instance().define(path, {value, minimum, limit, labels, 0, onChange});
    return handle;
}

DebugOption* registerDebugOption(DebugOption*& handle, const char* path, s32 value, s32 minimum, s32 limit,
                                 const char* const* labels, int listInMenu, DebugOptionCallback onChange)
{
    handle =
        DebugOptionRegistry::instance().define(path, {value, minimum, limit, labels, listInMenu, onChange});
    return handle;
}

DebugOption* findDebugOption(const char* path)
{
    return DebugOptionRegistry::instance().find(path);
}

bool setDebugOptionValue(const char* path, s32 value)
{
    DebugOption* option = findDebugOption(path);
    if (!option)
        return false;
    option->setValue(value);
    return true;
}
