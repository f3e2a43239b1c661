// What an object offers for saving its state into a byte stream and reading it back. Every game
// object carries it with the defaults below (not saveable, nothing written, nothing read); the
// game-object manager overrides it with the object-set stream (gameobject/ObjectSetStream.h).
#pragma once

#include "core/Types.h"

class ByteBuffer;
struct ByteReader;

class SerializableObject {
public:
    virtual ~SerializableObject() = default;

    virtual bool save(ByteBuffer&) { return false; }  // appends the object's state
    virtual bool load(ByteReader&) { return false; }  // reads it back
    virtual bool isSaveable() const { return false; } // whether save should be called at all
    virtual u32 version() const { return 1; }         // the format version of what save writes
};
