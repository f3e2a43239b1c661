/*
 * Checks the profile image both ways: the writers against exact byte layouts, and the reader
 * against images built by hand. A builder appends raw record bytes and turns them into a full-size
 * image, placed at the front or flush with the end. readRecords walks that image and offers the
 * keys it meets to a handler, which logs the values it takes; a test then compares the log and the
 * returned verdict. Writers and readers share the idea of a cursor that moves past what was
 * handled, so the records must be processed in sequence.
 */
#include "app/save/ProfileBlob.h"

#include "tests/script/ScriptFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Builds raw record bytes, including damaged ones the writer never makes.
class BlobBuilder {
public:
    // Writes the length low byte first, so 5000 (0x1388) becomes 88 13. It is not tied to the text
    // that follows, which is how a case can claim a key longer than the image.
    BlobBuilder& keyLength(u16 length)
    {
        bytes.push_back(u8(length));
        bytes.push_back(u8(length >> 8));
        return *this;
    }
    BlobBuilder& text(const char* key)
    {
        // The terminating zero is left out, because the key's extent comes from the length written
        // before it.
        bytes.insert(bytes.end(), key, key + std::strlen(key));
        return *this;
    }
    BlobBuilder& byte(u8 value)
    {
        bytes.push_back(value);
        return *this;
    }
    // Low byte first: 0xFFFF0000 is stored as 00 00 FF FF.
    BlobBuilder& word(u32 value)
    {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(u8(value >> (8 * i)));
        return *this;
    }
    // Appends a whole value record: length, key, type 0, four value bytes. For "a" and 11 that is
    // 01 00 61 00 0B 00 00 00.
    BlobBuilder& value(const char* key, u32 v)
    {
        return keyLength(u16(std::strlen(key))).text(key).byte(0).word(v);
    }
    BlobBuilder& fill(u8 value, std::size_t count)
    {
        bytes.insert(bytes.end(), count, value);
        return *this;
    }
    // The blob: these bytes first, then 0xFF, or the bytes moved to end exactly at the last byte.
    ProfileBlob blob(bool atEnd = false) const
    {
        ProfileBlob result;
        // Whatever follows the records must read as 0xFF, since a key length of 0xFFFF ends the
        // reading without counting as damage.
        std::memset(result.bytes, 0xFF, kProfileBlobSize);
        // The collected bytes must not exceed kProfileBlobSize, or this subtraction wraps. An
        // 8-byte record starts at kProfileBlobSize - 8.
        const std::size_t start = atEnd ? kProfileBlobSize - bytes.size() : 0;
        if (!bytes.empty())
            std::memcpy(result.bytes + start, bytes.data(), bytes.size());
        if (atEnd) // a filler record of an unknown key takes the space before them
            fillerBefore(result, start);
        return result;
    }

    std::vector<u8> bytes;

private:
    // The filler's header takes 7 bytes (2 for the key length, 1 for the type, 4 for the block
    // length), so header plus payload end exactly at start. It needs start to be at least 7; a
    // smaller one would wrap the unsigned length.
    static void fillerBefore(ProfileBlob& blob, std::size_t start)
    {
        // key length 0, type 1 (block) covering everything up to start
        const u32 length = u32(start - 7);
        blob.bytes[0] = 0;
        blob.bytes[1] = 0;
        blob.bytes[2] = 1;
        for (int i = 0; i < 4; ++i)
            blob.bytes[3 + i] = u8(length >> (8 * i));
        std::memset(blob.bytes + 7, 0, length);
    }
};

// Reads the keys "a", "b" and "c" as values and records what it met.
class RecordingReader final : public BlobKeyHandler {
public:
    // Returning true means the value has been taken from the cursor. On false the cursor has not
    // been moved, and readRecords must skip the data itself according to the type.
    bool readKnown(const BlobKey& key, u8, BlobCursor& cursor) override
    {
        for (const char* known : {"a", "b", "c"}) {
            if (key.is(known)) {
                read.push_back(std::string(known) + "=" + std::to_string(cursor.readU32()));
                return true;
            }
        }
        return false;
    }
    // Entries such as "b=2" in the order met; a repeated key gives a second entry instead of
    // replacing the first.
    std::vector<std::string> read;
};

TEST(ProfileBlob, ValueRecordLayout)
{
    ProfileBlob blob;
    u32 cursor = 0;
    ASSERT_TRUE(blob.writeValueRecord(cursor, "ver", 1));
    const u8 expected[] = {0x03, 0x00, 0x76, 0x65, 0x72, 0x00, 0x01, 0x00, 0x00, 0x00};
    EXPECT_EQ(cursor, sizeof(expected));
    EXPECT_EQ(std::memcmp(blob.bytes, expected, sizeof(expected)), 0);

    const u8 block[3] = {7, 8, 9};
    ASSERT_TRUE(blob.writeBlockRecord(cursor, "k", block, 3));
    const u8 expectedBlock[] = {0x01, 0x00, 'k', 0x01, 0x03, 0x00, 0x00, 0x00, 7, 8, 9};
    EXPECT_EQ(cursor, sizeof(expected) + sizeof(expectedBlock));
    EXPECT_EQ(std::memcmp(blob.bytes + sizeof(expected), expectedBlock, sizeof(expectedBlock)), 0);
    // The cursor is now 10 + 11 = 21, and from there to the last byte the image must become 0xFF.
    blob.fillFrom(cursor);
    EXPECT_EQ(blob.bytes[cursor], 0xFF);
    EXPECT_EQ(blob.bytes[kProfileBlobSize - 1], 0xFF);
}

TEST(ProfileBlob, ARecordThatWouldPassTheEndIsNotWritten)
{
    ProfileBlob blob;
    u32 cursor = kProfileBlobSize - 10; // exactly room for "ver"
    ASSERT_TRUE(blob.writeValueRecord(cursor, "ver", 1));
    EXPECT_EQ(cursor, kProfileBlobSize);
    // The record needs 2 + 3 + 1 + 4 = 10 bytes and only 9 are left, so the writer must refuse and
    // leave the cursor where it was.
    cursor = kProfileBlobSize - 9;
    EXPECT_FALSE(blob.writeValueRecord(cursor, "ver", 1));
    EXPECT_EQ(cursor, kProfileBlobSize - 9);
    // The earlier record began at kProfileBlobSize - 10 and its key follows two length bytes. A
    // partial write at the new cursor would have put the length's high byte, 0, over this 'v'.
    EXPECT_EQ(blob.bytes[kProfileBlobSize - 8], 'v'); // the earlier record, untouched
    const u8 data[4] = {};
    EXPECT_FALSE(blob.writeBlockRecord(cursor, "k", data, 4));
    // The refusal has to come before any copying: data holds 4 bytes, not 10.
    EXPECT_FALSE(blob.writeBytes(cursor, data, 10));
    EXPECT_EQ(cursor, kProfileBlobSize - 9);
}

struct ReadCase {
    const char* what;
    BlobBuilder records;
    bool atEnd;
    std::vector<std::string> expected;
    // The result readRecords must give. The expected entries are compared even when this is false,
    // because records ahead of the damage are still delivered.
    bool wellFormed;
};

std::vector<ReadCase> readCases()
{
    // The skipped data would show up if it were misread: after 0xFFFF0000, skipping two bytes
    // instead of four would meet FF FF, take it for the end and lose "c". A value cut short still
    // reaches the handler, as 0xFFFFFFFF (4294967295), while the verdict turns false.
    return {
        {"all 0xFF is no records", BlobBuilder(), false, {}, true},
        {"values in any order, twice",
         BlobBuilder().value("b", 2).value("a", 1).value("b", 3),
         false,
         {"b=2", "a=1", "b=3"},
         true},
        {"unknown block skipped by its length",
         BlobBuilder().keyLength(1).text("z").byte(1).word(10).fill(0xAB, 10).value("a", 5),
         false,
         {"a=5"},
         true},
        {"unknown value skipped by four",
         BlobBuilder().keyLength(2).text("zz").byte(0).word(0xFFFF0000).value("c", 9),
         false,
         {"c=9"},
         true},
        {"unknown other type skips nothing",
         BlobBuilder().keyLength(1).text("z").byte(7).value("a", 4),
         false,
         {"a=4"},
         true},
        {"records up to the last byte", BlobBuilder().value("a", 11), true, {"a=11"}, true},
        {"key runs past the end", BlobBuilder().keyLength(5000), false, {}, false},
        {"block runs past the end",
         BlobBuilder().value("a", 1).keyLength(1).text("z").byte(1).word(4000),
         false,
         {"a=1"},
         false},
        {"value cut by the end",
         BlobBuilder().keyLength(1).text("a").byte(0).fill(0, 2),
         true,
         {"a=4294967295"},
         false},
        {"zero-filled image", BlobBuilder().fill(0, kProfileBlobSize), false, {}, false},
    };
}

class ProfileBlobReading : public testing::TestWithParam<ReadCase> {};

TEST_P(ProfileBlobReading, ReadsTheRecordsAndReportsDamage)
{
    const ReadCase& c = GetParam();
    const ProfileBlob blob = c.records.blob(c.atEnd);
    RecordingReader reader;
    EXPECT_EQ(blob.readRecords(reader), c.wellFormed);
    EXPECT_EQ(reader.read, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Blobs, ProfileBlobReading, testing::ValuesIn(readCases()), caseName<ReadCase>);

TEST(BlobCursor, ABlockLongerThanTheBufferFillsItAndMovesPastAll)
{
    ProfileBlob blob;
    u32 cursor = 0;
    u8 data[100];
    for (int i = 0; i < 100; ++i)
        data[i] = u8(i);
    blob.writeBlockRecord(cursor, "k", data, 100);
    blob.fillFrom(cursor);
    BlobCursor read(blob);
    read.position = 4; // past the key length, key and type
    u8 target[64] = {};
    // The result is the stored length, 100, not the 64 bytes copied. The position moves by 4
    // length bytes plus all 100 data bytes, from 4 to 108, so the next record is found, and a
    // small target does not count as an overrun.
    EXPECT_EQ(read.readBlock(target, sizeof(target)), 100u);
    EXPECT_EQ(target[63], 63);
    EXPECT_EQ(read.position, 108u);
    EXPECT_FALSE(read.overrun);
}

} // namespace
