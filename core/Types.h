// Fixed-width scalar names used everywhere, and the overlay pointer fields of resource data.
#pragma once

#include <cstddef>
#include <cstdint>

using u8 = std::uint8_t;
using u16 = std::uint16_t;
using u32 = std::uint32_t;
using u64 = std::uint64_t;
using s8 = std::int8_t;
using s16 = std::int16_t;
using s32 = std::int32_t;
using s64 = std::int64_t;
using f32 = float;
using f64 = double;

static_assert(sizeof(f32) == 4 && sizeof(f64) == 8);

// Overlay fields of resource data. Resource data areas live below 2 GiB (os::lowAlloc), so a
// pointer field of a loaded file is 32 bits wide and holds a real address once the loader has
// applied its fixups.
template <typename T> struct ResPtr {
    u32 value;

    T* get() const { return reinterpret_cast<T*>(static_cast<std::uintptr_t>(value)); }
    T* operator->() const { return get(); }
    explicit operator bool() const { return value != 0; }
};

// A self-relative reference: the signed offset from the field's own address to its target, which
// stays valid wherever the data is moved. The value 1 means none (nothing lies one byte past a
// field's start).
template <typename T> struct RelPtr {
    static constexpr s32 kNone = 1;

    s32 offset;

    bool isNone() const { return offset == kNone; }
    T* get() const
    {
        if (offset == kNone)
            return nullptr;
        return reinterpret_cast<T*>(reinterpret_cast<std::uintptr_t>(this) +
                                    static_cast<std::intptr_t>(offset));
    }
    T* operator->() const { return get(); }
};

static_assert(sizeof(ResPtr<void>) == 4 && sizeof(RelPtr<void>) == 4);
