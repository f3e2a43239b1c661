// The table-driven XML reader behind the small configuration files on disk (the language file, the
// joypad profiles): static tables say which elements are expected, where their records go and which
// attribute, or the element's text, fills which field. Values go straight into the caller's memory;
// there is no document tree.
#pragma once

#include "core/Types.h"

#include <cstdint>

// Conversion codes: the low byte of XmlFieldDesc::type.
enum XmlConversion : u32 {
    kXmlInt8 = 1,     // decimal text, stored in 8 bits
    kXmlInt16 = 2,    // decimal text, stored in 16 bits
    kXmlInt32 = 4,    // decimal text, stored in 32 bits
    kXmlFloat = 8,    // floating-point text, stored as f32
    kXmlString = 16,  // at most maxLength - 1 characters, always terminated
    kXmlNameCrc = 32, // crc32NameNoCase (0, text), u32
};

// Set in XmlFieldDesc::type when `offset` counts from the record base; clear, `offset` is an address.
constexpr u32 kXmlRelative = 0x100;

// The field name that stands for the element's text content rather than an attribute. Fields are
// matched against it by address.
extern const char kXmlTextField[];

struct XmlEnumValue {
    const char* name; // null ends a table
    s32 value;
};

struct XmlFieldDesc {
    const char* name; // attribute name (case-sensitive), kXmlTextField, or null to end a table
    std::uintptr_t offset;
    u32 type;                      // conversion code | kXmlRelative
    u32 maxLength;                 // strings: destination size, terminator included
    const XmlEnumValue* enumTable; // names tried before the conversion; may be null
};

enum XmlCallbackPhase { kXmlElementStart = 0, kXmlElementEnd = 1 };

// At the start of an accepted element: `base` points at a copy of the record base that the callback
// may replace for this record alone, and `fields` at a null table pointer; a table stored there
// replaces the element's fields for this and every later record. At the end both are null.
using XmlElementCallback = void (*)(int phase, void* user, void** base, const XmlFieldDesc** fields);

struct XmlElementDesc {
    const char* name; // case-sensitive; null ends a table
    const XmlFieldDesc* fields;
    void* base;   // record 0
    u32 stride;   // bytes from one record to the next
    u32 maxCount; // records there is room for; further elements are ignored
    XmlElementCallback callback;
    u32 count; // records read, reset when a file is read
};

// One read's context; never shared by two reads at once.
class XmlTableReader {
public:
    static constexpr int kBufferSize = 1024;
    // The largest file a read takes, in bytes: hundreds of times any language file or joypad
    // profile, so only a damaged or hostile file meets it, and refusing one costs nothing.
    static constexpr u32 kMaxFileSize = 1024 * 1024;

    // Why the last read answered false: the file that could not be opened or read, or the parser's
    // message with its line for a malformed file. Empty after a good read.
    const char* errorText() const { return error; }

    char text[kBufferSize];    // latest character data of the current element
    char scratch[kBufferSize]; // formatting room for diagnostics
    XmlElementDesc* elements = nullptr;
    XmlElementDesc* current = nullptr; // the element whose start tag was accepted last
    void* user = nullptr;
    // The record base the current element's start tag used, and its field table, so that its text
    // lands in the same record even when a callback moved it.
    u8* currentBase = nullptr;
    const XmlFieldDesc* currentFields = nullptr;
    char error[kBufferSize] = {};
    // Buffers the last read handed to the parser: the whole file at once for each of its two
    // passes, so a long token is scanned once per pass and never again at each piece.
    u32 parseCalls = 0;
};

// Reads the file into memory once, checks that it is well-formed, then stores its records: time and
// memory grow in step with the file's size. False, with nothing stored and every count 0, when the
// element table is null, the file cannot be opened or read, is larger than kMaxFileSize, or is not
// well-formed XML. A file that exists but is refused also goes to the log with the reason.
bool loadXmlAttributeTable(XmlTableReader& reader, const char* fileName, XmlElementDesc* elements,
                           void* user);
