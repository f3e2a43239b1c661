/*
 * Packs key/value records into a fixed byte image and walks them back out. Record writers share
 * one routine that checks the space, lays down the key and type and advances the caller's cursor,
 * after which the value is filled in. Reading offers records in order to a handler and skips those
 * it declines; the cursor's overrun flag, once set, ends the walk.
 */
#include "app/save/ProfileBlob.h"

#include <cstring>

namespace {

void putU16(u8* out, u16 value)
{
    out[0] = u8(value);
    out[1] = u8(value >> 8);
}

void putU32(u8* out, u32 value)
{
    for (int i = 0; i < 4; ++i)
        out[i] = u8(value >> (8 * i));
}

// Key length, key and type: the part every record shares. Null when the key cannot be stored or
// the record of that value size does not fit; else where the value goes, the cursor moved past it.
u8* beginRecord(ProfileBlob& blob, u32& cursor, const char* key, u8 type, u64 valueSize)
{
    const std::size_t keyLength = key ? std::strlen(key) : 0;
    if (keyLength > kBlobMaxKeyLength)
        return nullptr;
    // Summed in 64 bits so that a huge block length cannot wrap and appear to fit. A u32 under the
    // key "dinars" takes 2 + 6 + 1 + 4 = 13 bytes, with its value at offset 9.
    const u64 end = u64(cursor) + 2 + keyLength + 1 + valueSize;
    if (end > kProfileBlobSize)
        return nullptr;
    u8* out = blob.bytes + cursor;
    putU16(out, u16(keyLength));
    std::memcpy(out + 2, key, keyLength);
    out[2 + keyLength] = type;
    cursor = u32(end);
    return out + 3 + keyLength;
}

} // namespace

bool BlobKey::is(const char* name) const
{
    // Lengths are compared first, since the stored key has no terminator and memcmp must stay
    // within it.
    return std::strlen(name) == length && std::memcmp(bytes, name, length) == 0;
}

u8 BlobCursor::readU8()
{
    if (remaining() < 1) {
        overrun = true;
        return 0xFF;
    }
    return blob.bytes[position++];
}

u16 BlobCursor::readU16()
{
    if (remaining() < 2) {
        overrun = true;
        return 0xFFFF;
    }
    const u8* in = blob.bytes + position;
    position += 2;
    return u16(in[0] | in[1] << 8);
}

u32 BlobCursor::readU32()
{
    if (remaining() < 4) {
        overrun = true;
        return 0xFFFFFFFF;
    }
    const u8* in = blob.bytes + position;
    position += 4;
    // Each byte is widened to u32 before shifting; as a signed int, a top byte of 0x80 or more
    // would overflow.
    return u32(in[0]) | u32(in[1]) << 8 | u32(in[2]) << 16 | u32(in[3]) << 24;
}

u32 BlobCursor::readBlock(void* buffer, u32 capacity)
{
    const u32 length = readU32();
    if (overrun)
        return 0;
    const u32 available = length < remaining() ? length : remaining();
    std::memcpy(buffer, blob.bytes + position, available < capacity ? available : capacity);
    skip(length);
    // Returns the stored length, which can exceed what was copied: length 100 with capacity 64
    // copies 64 bytes, moves past 100 and returns 100.
    return length;
}

void BlobCursor::skip(u32 count)
{
    // Compared with the bytes left, because position + count could wrap for a damaged length.
    if (count > remaining()) {
        overrun = true;
        position = kProfileBlobSize;
        return;
    }
    position += count;
}

bool ProfileBlob::writeBytes(u32& cursor, const void* data, u32 count)
{
    if (u64(cursor) + count > kProfileBlobSize)
        return false;
    std::memcpy(bytes + cursor, data, count);
    cursor += count;
    return true;
}

bool ProfileBlob::writeValueRecord(u32& cursor, const char* key, u32 value)
{
    u8* out = beginRecord(*this, cursor, key, BLOB_VALUE, 4);
    if (out)
        putU32(out, value);
    return out != nullptr;
}

bool ProfileBlob::writeBlockRecord(u32& cursor, const char* key, const void* data, u32 length)
{
    u8* out = beginRecord(*this, cursor, key, BLOB_BLOCK, 4 + u64(length));
    if (out) {
        putU32(out, length);
        std::memcpy(out + 4, data, length);
    }
    return out != nullptr;
}

// Call it after the last record: older bytes left behind the cursor would otherwise be read as
// further records.
void ProfileBlob::fillFrom(u32 cursor)
{
    if (cursor < kProfileBlobSize)
        std::memset(bytes + cursor, 0xFF, kProfileBlobSize - cursor);
}

bool ProfileBlob::readRecords(BlobKeyHandler& handler) const
{
    BlobCursor cursor(*this);
    while (cursor.remaining() >= 2) {
        const u16 keyLength = cursor.readU16();
        if (keyLength == kBlobEndOfRecords)
            break;
        if (keyLength > cursor.remaining()) {
            cursor.overrun = true;
            break;
        }
        const BlobKey key{bytes + cursor.position, keyLength};
        cursor.position += keyLength;
        const u8 type = cursor.readU8();
        if (cursor.overrun)
            break;
        // A handler that answers true must have consumed exactly the value, and one that answers
        // false must not have moved the cursor, or the next key length is read from the wrong
        // place.
        if (!handler.readKnown(key, type, cursor)) {
            if (type == BLOB_VALUE)
                cursor.skip(4);
            else if (type == BLOB_BLOCK)
                cursor.skip(cursor.readU32());
        }
        if (cursor.overrun)
            break;
    }
    return !cursor.overrun;
}
