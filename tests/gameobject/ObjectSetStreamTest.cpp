/*
 * Tests writing a set of objects to a byte stream and reading it back, with an in-memory host that
 * stands for the game's object lists. The writer asks the host for objects, types and groups and
 * lets each saveable object write its own data; the reader has the host create one object per
 * record, load it and join its groups. A stream is "goml", a version word, the records and an end
 * word; a record is type, size, group numbers, an end word and data. Expected bytes are built by
 * hand, so a layout change shows even while writer and reader agree.
 */
#include "gameobject/ObjectSetStream.h"

#include "core/ByteBuffer.h"
#include "core/ByteReader.h"
#include "gameobject/SerializableObject.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <vector>

namespace {

// A saveable object that writes and reads back a given number of payload bytes.
class Crate : public SerializableObject {
public:
    Crate(u32 typeId, bool saveable, std::vector<u8> payload = {})
        : typeId(typeId), saveable(saveable), payload(std::move(payload))
    {}

    bool save(ByteBuffer& buffer) override
    {
        // The payload goes out before the answer is given, so a crate told to fail still leaves
        // its bytes in the record.
        buffer.write(payload.data(), u32(payload.size()));
        return saveAnswer;
    }
    bool load(ByteReader& reader) override
    {
        // loadSize is independent of the size in the stream, so a test can make an object ask for
        // more bytes than its record holds.
        loaded.resize(loadSize);
        reader.read(loaded.data(), loadSize);
        return loadAnswer;
    }
    bool isSaveable() const override { return saveable; }

    u32 typeId;
    bool saveable;
    std::vector<u8> payload;
    bool saveAnswer = true;
    bool loadAnswer = true;
    u32 loadSize = 0;
    std::vector<u8> loaded;
};

// A set of crates in creation order with numbered groups; types 1 to 3 have a factory.
class CrateSet : public ObjectSetHost {
public:
    Crate& add(u32 typeId, bool saveable, std::vector<u8> payload = {})
    {
        // Each crate has its own heap allocation, so the returned reference and the pointers in
        // groups stay valid when the vector grows.
        crates.push_back(std::make_unique<Crate>(typeId, saveable, std::move(payload)));
        return *crates.back();
    }

    u32 objectSetCount() const override { return u32(crates.size()); }
    SerializableObject& objectSetObject(u32 index) const override { return *crates[index]; }
    u32 objectSetTypeId(u32 index) const override { return crates[index]->typeId; }
    void objectSetGroups(u32 index, std::vector<u32>& out) const override
    {
        // The map yields group numbers in ascending order, but a crate listed twice in one group
        // gives that number twice. Dropping the repeat is left to the writer.
        for (const auto& [number, members] : groups)
            for (const Crate* member : members)
                if (member == crates[index].get())
                    out.push_back(number);
    }
    SerializableObject* createForObjectSet(u32 typeId) override
    {
        if (typeId < 1 || typeId > 3)
            return nullptr;
        // The crate enters the set before it is loaded, so it still counts in crates.size() when
        // its load fails. A type without an entry in loadSizes reads no bytes.
        Crate& crate = add(typeId, true);
        crate.loadSize = loadSizes.count(typeId) ? loadSizes[typeId] : 0;
        crate.loadAnswer = !failingLoads.count(typeId);
        return &crate;
    }
    void joinGroupFromObjectSet(SerializableObject& object, u32 group) override
    {
        Crate& crate = static_cast<Crate&>(object);
        // A crate pending deletion is passed over without an error. For others, indexing the map
        // makes the group if it does not exist yet.
        if (!pendingDeletion.count(&crate))
            groups[group].push_back(&crate);
    }

    std::vector<std::unique_ptr<Crate>> crates;
    std::map<u32, std::vector<const Crate*>> groups;
    std::map<u32, u32> loadSizes;
    std::set<u32> failingLoads;
    std::set<const Crate*> pendingDeletion;
};

std::vector<u8> contents(const ByteBuffer& buffer)
{
    return std::vector<u8>(buffer.begin, buffer.begin + buffer.size());
}

void appendWord(std::vector<u8>& bytes, u32 value)
{
    // Lowest byte first on every machine: 15 becomes 0F 00 00 00.
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(u8(value >> shift));
}

// Builds a stream by hand. Exactly four characters of magic are taken, so it must have at least
// four, and the first value is the version.
std::vector<u8> words(std::initializer_list<u32> values, const char* magic = "goml")
{
    std::vector<u8> bytes(magic, magic + 4);
    for (u32 value : values)
        appendWord(bytes, value);
    return bytes;
}

bool read(CrateSet& set, const std::vector<u8>& bytes, u32 version = 1)
{
    ByteReader reader(bytes.data(), u32(bytes.size()));
    return readObjectSet(set, version, reader);
}

// Magic, version 1 and the end word 0xFFFFFFFF: 4 + 4 + 4 = 12 bytes.
const std::vector<u8> kEmptySet = {'g', 'o', 'm', 'l', 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};

TEST(ObjectSetStream, SetWithoutSaveableObjectsIsTwelveBytesAndLoadsToNothing)
{
    CrateSet set;
    set.add(1, false, {9, 9});
    set.add(2, false);
    ByteBuffer buffer;
    EXPECT_TRUE(writeObjectSet(set, 1, buffer));
    EXPECT_EQ(contents(buffer), kEmptySet);

    CrateSet loaded;
    EXPECT_TRUE(read(loaded, kEmptySet));
    EXPECT_TRUE(loaded.crates.empty());
}

TEST(ObjectSetStream, RecordsHoldTypeSizeSortedGroupsOnceAndTheObjectsData)
{
    CrateSet set;
    Crate& first = set.add(2, true, {0xAA, 0xBB, 0xCC});
    set.add(3, false);
    Crate& second = set.add(1, true);
    set.groups[7] = {&first, &first}; // twice in one list: written once
    set.groups[2] = {&second, &first};
    ByteBuffer buffer;
    ASSERT_TRUE(writeObjectSet(set, 1, buffer));

    // The size counts what follows it: groups 2 and 7 and their end word are 12 bytes, plus 3 of
    // data, so 15. The second record has one group and no data, hence 8. The type 3 crate is not
    // saveable and leaves no trace.
    std::vector<u8> expected = words({1, 2, 4 * 3 + 3, 2, 7, kObjectSetEnd});
    expected.insert(expected.end(), {0xAA, 0xBB, 0xCC});
    for (u32 word : {1u, 8u, 2u, kObjectSetEnd, kObjectSetEnd})
        appendWord(expected, word);
    EXPECT_EQ(contents(buffer), expected);
}

TEST(ObjectSetStream, RoundTripRebuildsObjectsAndGroupsAddingToWhatTheSetHolds)
{
    CrateSet source;
    Crate& crate = source.add(2, true, {1, 2, 3, 4, 5});
    source.add(1, true);
    source.groups[4] = {&crate};
    source.groups[1] = {source.crates[1].get(), &crate};
    ByteBuffer buffer;
    ASSERT_TRUE(writeObjectSet(source, 1, buffer));

    CrateSet target;
    target.add(3, false); // loading keeps what is there
    target.loadSizes[2] = 5;
    ByteReader reader(buffer.begin, buffer.size());
    ASSERT_TRUE(readObjectSet(target, 1, reader));
    EXPECT_EQ(reader.remaining(), 0u);
    ASSERT_EQ(target.crates.size(), 3u);
    const Crate* loadedCrate = target.crates[1].get();
    EXPECT_EQ(loadedCrate->typeId, 2u);
    EXPECT_EQ(loadedCrate->loaded, (std::vector<u8>{1, 2, 3, 4, 5}));
    EXPECT_EQ(target.groups[4], (std::vector<const Crate*>{loadedCrate}));
    // Members join in the order of the records. In the source's list for group 1 the type 1 crate
    // came first, but its record is the second.
    EXPECT_EQ(target.groups[1], (std::vector<const Crate*>{loadedCrate, target.crates[2].get()}));
}

TEST(ObjectSetStream, LoadCreatesGroupsItNamesAndSkipsObjectsPendingDeletion)
{
    CrateSet set;
    EXPECT_TRUE(read(set, words({1, 1, 8, 99, kObjectSetEnd, kObjectSetEnd})));
    ASSERT_EQ(set.crates.size(), 1u);
    EXPECT_EQ(set.groups[99].size(), 1u);

    // Marks each crate as pending deletion the moment it is made. The read must still succeed,
    // although the crate joins no group.
    struct DeletingSet : CrateSet {
        SerializableObject* createForObjectSet(u32 typeId) override
        {
            SerializableObject* made = CrateSet::createForObjectSet(typeId);
            pendingDeletion.insert(static_cast<Crate*>(made));
            return made;
        }
    } deleting;
    EXPECT_TRUE(read(deleting, words({1, 1, 8, 5, kObjectSetEnd, kObjectSetEnd})));
    EXPECT_TRUE(deleting.groups[5].empty());
}

TEST(ObjectSetStream, FailedSavesAndLoadsCarryOnAndAnswerFalse)
{
    CrateSet set;
    set.add(1, true, {1}).saveAnswer = false;
    set.add(2, true, {2});
    ByteBuffer buffer;
    EXPECT_FALSE(writeObjectSet(set, 1, buffer));
    CrateSet complete;
    complete.loadSizes = {{1, 1}, {2, 1}};
    ByteReader reader(buffer.begin, buffer.size());
    EXPECT_TRUE(readObjectSet(complete, 1, reader)); // both records were still written whole
    EXPECT_EQ(complete.crates.size(), 2u);

    CrateSet failing;
    failing.loadSizes = {{1, 1}, {2, 1}};
    // The type 1 crate reads its byte and answers false; the reader must go on to the type 2
    // record, so two crates exist.
    failing.failingLoads = {1};
    EXPECT_FALSE(read(failing, contents(buffer)));
    EXPECT_EQ(failing.crates.size(), 2u);
}

// Every malformed stream fails, and the reader never runs past the data it was given.
TEST(ObjectSetStream, MalformedStreamsFailWithoutReadingPastTheEnd)
{
    struct Case {
        const char* what;
        std::vector<u8> bytes;
        u32 loadSize;
        // How many crates exist when the read gives up. An object is made once its type is read,
        // before its size, so a cut inside the size still leaves one.
        size_t created;
    };
    // The intact stream has 26 bytes: magic 0-3, version 4-7, type 8-11, size 12-15, group end
    // word 16-19, data 20-21, final end word 22-25. Keeping 14 bytes therefore cuts the size, and
    // keeping 21 cuts between the two data bytes.
    std::vector<u8> whole = words({1, 2, 4 + 2, kObjectSetEnd});
    whole.insert(whole.end(), {5, 6});
    appendWord(whole, kObjectSetEnd);
    // A size of 0 has no room for the group end word. A size of 12 leaves 8 bytes for data where
    // the stream has 4. A load of 6 bytes would fit in the stream, as 2 of data and 4 of end word,
    // so only a limit at the record's own end makes it fail.
    const Case cases[] = {
        {"wrong magic", words({1, kObjectSetEnd}, "gomL"), 0, 0},
        {"wrong version", words({2, kObjectSetEnd}), 0, 0},
        {"short magic", {'g', 'o'}, 0, 0},
        {"no end marker", words({1}), 0, 0},
        {"type without a factory", words({1, 9, 4, kObjectSetEnd, kObjectSetEnd}), 0, 0},
        {"size too small", words({1, 1, 0, kObjectSetEnd, kObjectSetEnd}), 0, 1},
        {"size too large", words({1, 1, 12, kObjectSetEnd, kObjectSetEnd}), 0, 1},
        {"load reads past its record", whole, 6, 1},
        {"cut in the group list", words({1, 1, 8, 3}), 0, 1},
        {"cut in the size", std::vector<u8>(whole.begin(), whole.begin() + 14), 2, 1},
        {"cut in the object data", std::vector<u8>(whole.begin(), whole.begin() + 21), 2, 1},
        {"cut before the end marker", std::vector<u8>(whole.begin(), whole.end() - 1), 2, 1},
    };
    for (const Case& c : cases) {
        CrateSet set;
        set.loadSizes[2] = c.loadSize;
        set.loadSizes[1] = c.loadSize;
        // A heap copy of exactly the stream's size, so that a read past it is caught.
        std::unique_ptr<u8[]> data(new u8[c.bytes.size()]);
        std::copy(c.bytes.begin(), c.bytes.end(), data.get());
        ByteReader reader(data.get(), u32(c.bytes.size()));
        EXPECT_FALSE(readObjectSet(set, 1, reader)) << c.what;
        EXPECT_EQ(set.crates.size(), c.created) << c.what;
        EXPECT_LE(reader.position, reader.end) << c.what;
    }
    // The same stream uncut must load, which shows that the cases built from it fail because of
    // their change alone.
    CrateSet set;
    set.loadSizes[2] = 2;
    EXPECT_TRUE(read(set, whole));
}

TEST(ObjectSetStream, WriteFailsWhenTheBufferCannotGrow)
{
    // Refuses every allocation, so the first attempt to grow the buffer fails and the writer has
    // to report it.
    struct NoMemory : ByteBufferAllocator {
        void* allocate(u32) override { return nullptr; }
        void release(void*) override {}
    } noMemory;
    CrateSet set;
    set.add(1, true, {1, 2});
    ByteBuffer buffer(noMemory);
    EXPECT_FALSE(writeObjectSet(set, 1, buffer));
}

} // namespace
