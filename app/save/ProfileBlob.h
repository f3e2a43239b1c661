// The 2048-byte key/value image in which the saved profile and the options file are written and
// read, one shared buffer for both. It is a run of records, each a u16 key length, the key's ASCII
// bytes, a type byte and the value: type 0 a u32, type 1 a u32 length N and N bytes. Numbers are
// little-endian; the writer fills every byte after the last record with 0xFF, so the key length
// after it reads 0xFFFF. There is no header, magic number or checksum.
#pragma once

#include "core/Types.h"

constexpr u32 kProfileBlobSize = 2048;
constexpr u16 kBlobEndOfRecords = 0xFFFF;
constexpr u32 kBlobMaxKeyLength = 0xFFFE;

enum BlobValueType : u8 {
    BLOB_VALUE = 0, // one u32
    BLOB_BLOCK = 1, // a u32 length, then that many bytes
};

// A record's key as the reader meets it, not terminated.
struct BlobKey {
    const u8* bytes;
    u32 length;

    bool is(const char* name) const; // the whole key, exactly
};

class ProfileBlob;

// The reader's position. Every read stays inside the blob; a value that does not fit, or a skip or
// key that runs past the end, sets overrun, which a well-formed blob never does.
class BlobCursor {
public:
    explicit BlobCursor(const ProfileBlob& blob) : blob(blob) {}

    u32 remaining() const { return kProfileBlobSize - position; }
    u8 readU8();   // 0xFF when no byte remains
    u16 readU16(); // 0xFFFF when two bytes do not remain; the cursor then stays
    u32 readU32(); // 0xFFFFFFFF when four bytes do not remain; the cursor then stays
    // A block record's value: its length N, then min(N, capacity) bytes into buffer; the cursor
    // moves past all N. Returns N.
    u32 readBlock(void* buffer, u32 capacity);
    void skip(u32 count);

    u32 position = 0;
    bool overrun = false;

private:
    const ProfileBlob& blob;
};

// What a reader knows: the records whose key it takes. It reads the value through the cursor and
// answers true; for a key it does not know it answers false and the record is skipped by its type.
class BlobKeyHandler {
public:
    virtual bool readKnown(const BlobKey& key, u8 type, BlobCursor& cursor) = 0;

protected:
    ~BlobKeyHandler() = default;
};

class ProfileBlob {
public:
    // Each write checks first that it ends at or before the last byte; a write that would pass it
    // is not performed, the cursor stays, and the answer is false. A record is written whole or
    // not at all.
    bool writeBytes(u32& cursor, const void* data, u32 count);
    bool writeValueRecord(u32& cursor, const char* key, u32 value);
    bool writeBlockRecord(u32& cursor, const char* key, const void* data, u32 length);
    void fillFrom(u32 cursor); // 0xFF from there to the end

    // Walks the records from the start until fewer than two bytes remain or a key length of
    // 0xFFFF, handing each key to the handler. A record that runs past the end stops the walk;
    // the answer is then false (the blob is damaged), else true.
    bool readRecords(BlobKeyHandler& handler) const;

    u8 bytes[kProfileBlobSize] = {};
};
