// A table from key text (exact, case-sensitive) to owned records, built for fast finds: the keys
// lie in one text buffer and the index is a flat open-addressed array of hashes, so a find touches
// a few neighbouring words rather than scattered list nodes. Records are kept, and walked, in the
// order they were added. Nothing is removed one by one; clear empties it all.
#pragma once

#include "core/Types.h"

#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

template <typename Record> class TextKeyTable {
public:
    bool empty() const { return records.empty(); }
    size_t size() const { return records.size(); }

    Record* find(std::string_view key) const
    {
        if (slots.empty())
            return nullptr;
        const u64 hash = hashOf(key);
        for (size_t at = size_t(hash) & mask();; at = (at + 1) & mask()) {
            const Slot& slot = slots[at];
            if (!slot.record)
                return nullptr;
            if (slot.hash == hash && slot.length == key.size() &&
                std::string_view(keys.data() + slot.offset, slot.length) == key)
                return slot.record;
        }
    }
    bool contains(std::string_view key) const { return find(key) != nullptr; }

    // Stores the record under key unless the key is stored already (the record is then dropped);
    // the stored record either way.
    Record* insert(std::string_view key, std::unique_ptr<Record> record)
    {
        if (Record* existing = find(key))
            return existing;
        if ((records.size() + 1) * 2 > slots.size())
            grow();
        Slot slot{hashOf(key), u32(keys.size()), u32(key.size()), record.get()};
        keys.append(key);
        place(slot);
        records.push_back(std::move(record));
        return records.back().get();
    }

    void clear()
    {
        slots.clear();
        keys.clear();
        records.clear();
    }

    // In the order they were added.
    const std::vector<std::unique_ptr<Record>>& all() const { return records; }

private:
    struct Slot {
        u64 hash = 0;
        u32 offset = 0;
        u32 length = 0;
        Record* record = nullptr; // null: free
    };

    // Eight bytes a step, each word mixed in by a multiply: short keys hash in a few cycles.
    static u64 hashOf(std::string_view key)
    {
        constexpr u64 kMultiplier = 0x9E3779B97F4A7C15ull;
        u64 hash = u64(key.size()) * kMultiplier;
        const char* at = key.data();
        size_t left = key.size();
        for (; left >= 8; at += 8, left -= 8) {
            u64 word;
            std::memcpy(&word, at, 8);
            hash = (hash ^ word) * kMultiplier;
            hash ^= hash >> 29;
        }
        if (left) {
            u64 word = 0;
            std::memcpy(&word, at, left);
            hash = (hash ^ word) * kMultiplier;
            hash ^= hash >> 29;
        }
        return hash * kMultiplier ^ (hash >> 32);
    }
    size_t mask() const { return slots.size() - 1; }

    void place(const Slot& slot)
    {
        size_t at = size_t(slot.hash) & mask();
        while (slots[at].record)
            at = (at + 1) & mask();
        slots[at] = slot;
    }

    void grow()
    {
        std::vector<Slot> old;
        old.swap(slots);
        slots.assign(old.empty() ? 64 : old.size() * 2, Slot{});
        for (const Slot& slot : old)
            if (slot.record)
                place(slot);
    }

    std::vector<Slot> slots; // a power of two in size, at most half full
    std::string keys;
    std::vector<std::unique_ptr<Record>> records;
};
