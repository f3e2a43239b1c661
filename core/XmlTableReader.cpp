#include "core/XmlTableReader.h"

#include "core/Hash.h"
#include "core/Log.h"
#include "core/String.h"
#include "platform/os/FileSystem.h"

#include <expat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

const char kXmlTextField[] = "<text>";

namespace {

void storeBytes(std::uintptr_t address, const void* value, std::size_t size)
{
    std::memcpy(reinterpret_cast<void*>(address), value, size);
}

template <typename T> void storeAs(std::uintptr_t address, T value)
{
    storeBytes(address, &value, sizeof value);
}

// An enum name stores its value in the field's width; codes without a numeric width store nothing.
void storeEnumValue(std::uintptr_t address, u32 code, s32 value)
{
    switch (code) {
    case kXmlInt8:
        storeAs(address, s8(value));
        break;
    case kXmlInt16:
        storeAs(address, s16(value));
        break;
    case kXmlInt32:
        storeAs(address, value);
        break;
    case kXmlFloat:
        storeAs(address, f32(u32(value)));
        break;
    default:
        break;
    }
}

void storeConverted(std::uintptr_t address, const XmlFieldDesc& field, const char* text)
{
    switch (field.type & 0xff) {
    case kXmlInt8:
        storeAs(address, s8(std::strtol(text, nullptr, 10)));
        break;
    case kXmlInt16:
        storeAs(address, s16(std::strtol(text, nullptr, 10)));
        break;
    case kXmlInt32:
        storeAs(address, s32(std::strtol(text, nullptr, 10)));
        break;
    case kXmlFloat:
        storeAs(address, std::strtof(text, nullptr));
        break;
    case kXmlString:
        if (field.maxLength)
            strlcpy(reinterpret_cast<char*>(address), field.maxLength, text);
        break;
    case kXmlNameCrc:
        storeAs(address, crc32NameNoCase(0, text));
        break;
    default:
        break;
    }
}

void storeValue(const XmlFieldDesc& field, u8* base, u32 index, u32 stride, const char* text)
{
    std::uintptr_t address = field.offset + std::uintptr_t(index) * stride;
    if (field.type & kXmlRelative)
        address += reinterpret_cast<std::uintptr_t>(base);
    if (field.enumTable) {
        for (const XmlEnumValue* entry = field.enumTable; entry->name; ++entry) {
            if (std::strcmp(entry->name, text) == 0) {
                storeEnumValue(address, field.type & 0xff, entry->value);
                return;
            }
        }
    }
    storeConverted(address, field, text);
}

const char* findAttribute(const XML_Char** attributes, const char* name)
{
    for (int i = 0; attributes[i]; i += 2)
        if (std::strcmp(attributes[i], name) == 0)
            return attributes[i + 1];
    return nullptr;
}

void acceptElement(XmlTableReader& reader, XmlElementDesc& element, const XML_Char** attributes)
{
    void* base = element.base;
    const XmlFieldDesc* replacement = nullptr;
    if (element.callback)
        element.callback(kXmlElementStart, reader.user, &base, &replacement);
    if (replacement)
        element.fields = replacement;
    for (const XmlFieldDesc* field = element.fields; field && field->name; ++field) {
        if (field->name == kXmlTextField)
            continue;
        if (const char* value = findAttribute(attributes, field->name))
            storeValue(*field, static_cast<u8*>(base), element.count, element.stride, value);
    }
    element.count += 1;
    reader.current = &element;
    reader.currentBase = static_cast<u8*>(base);
    reader.currentFields = element.fields;
}

void XMLCALL onStartElement(void* data, const XML_Char* name, const XML_Char** attributes)
{
    auto& reader = *static_cast<XmlTableReader*>(data);
    reader.current = nullptr;
    // An element without text must not inherit the text of the one before it.
    reader.text[0] = '\0';
    for (XmlElementDesc* element = reader.elements; element->name; ++element) {
        if (std::strcmp(element->name, name) != 0)
            continue;
        if (element->count < element->maxCount)
            acceptElement(reader, *element, attributes);
        else
            formatBounded(reader.scratch, XmlTableReader::kBufferSize,
                          "\n***WARNING***- Could not read in this XML attribute: %s\n", name);
    }
}

void XMLCALL onEndElement(void* data, const XML_Char* name)
{
    auto& reader = *static_cast<XmlTableReader*>(data);
    XmlElementDesc* current = reader.current;
    if (current && std::strcmp(current->name, name) == 0 && current->count - 1 < current->maxCount) {
        for (const XmlFieldDesc* field = reader.currentFields; field && field->name; ++field)
            if (field->name == kXmlTextField)
                storeValue(*field, reader.currentBase, current->count - 1, current->stride, reader.text);
    }
    for (XmlElementDesc* element = reader.elements; element->name; ++element)
        if (element->callback && std::strcmp(element->name, name) == 0)
            element->callback(kXmlElementEnd, reader.user, nullptr, nullptr);
}

// Each piece replaces the last: only the final piece before the end tag counts. A piece longer than
// the buffer keeps its first 1023 characters.
void XMLCALL onCharacterData(void* data, const XML_Char* text, int length)
{
    auto& reader = *static_cast<XmlTableReader*>(data);
    const int kept = length < XmlTableReader::kBufferSize - 1 ? length : XmlTableReader::kBufferSize - 1;
    std::memcpy(reader.text, text, std::size_t(kept));
    reader.text[kept] = '\0';
}

// The file's bytes in one block of memory.
struct FileBytes {
    std::unique_ptr<char[]> data;
    std::size_t size = 0;
};

// Room for a file whose length the stream cannot tell.
constexpr std::size_t kUnknownSizeRoom = 16384;

// The length the stream reports from its end, the stream put back at its start; `fallback` when it
// reports none.
std::size_t reportedSize(std::FILE* file, std::size_t fallback)
{
    if (std::fseek(file, 0, SEEK_END) != 0)
        return fallback;
    const long end = std::ftell(file);
    if (std::fseek(file, 0, SEEK_SET) != 0)
        return fallback;
    return end < 0 ? fallback : std::size_t(end);
}

// The whole file into memory, read straight into a block as large as the file says it is (grown
// should the file prove longer), stopping as soon as it proves larger than the reader takes. False
// with the reason in the reader's error text.
bool readWholeFile(XmlTableReader& reader, std::FILE* file, const char* fileName, FileBytes& bytes)
{
    constexpr std::size_t kLimit = XmlTableReader::kMaxFileSize;
    const std::size_t reported = reportedSize(file, kUnknownSizeRoom);
    // One byte more than the file should hold, so that the read which fills it is seen to be short.
    std::size_t room = (reported < kLimit ? reported : kLimit) + 1;
    if (reported <= kLimit)
        bytes.data.reset(new char[room]);
    for (;;) {
        if (reported > kLimit || bytes.size > kLimit) {
            formatBounded(reader.error, XmlTableReader::kBufferSize,
                          "%s: larger than the %u bytes an XML file may hold", fileName,
                          XmlTableReader::kMaxFileSize);
            return false;
        }
        const std::size_t wanted = room - bytes.size;
        const std::size_t got = std::fread(bytes.data.get() + bytes.size, 1, wanted, file);
        bytes.size += got;
        if (got < wanted)
            break;
        const std::size_t grown = room * 2 < kLimit + 1 ? room * 2 : kLimit + 1;
        if (grown > room) {
            std::unique_ptr<char[]> larger(new char[grown]);
            std::memcpy(larger.get(), bytes.data.get(), bytes.size);
            bytes.data = std::move(larger);
            room = grown;
        }
    }
    if (std::ferror(file)) {
        formatBounded(reader.error, XmlTableReader::kBufferSize, "%s: read failed", fileName);
        return false;
    }
    return true;
}

// One pass over the file, with the record handlers or (withRecords false) without any. The parser
// takes all of the file as a single final buffer and parses it through to its end at once: handed a
// long token in small pieces, it would scan the token again at each piece (and newer parsers defer
// pieces only when they are not final). False on malformed XML, with the file, the line and the
// parser's message in the reader's error text.
bool parsePass(XmlTableReader& reader, XML_Parser parser, const FileBytes& bytes, const char* fileName,
               bool withRecords)
{
    if (withRecords) {
        XML_SetUserData(parser, &reader);
        XML_SetElementHandler(parser, onStartElement, onEndElement);
        XML_SetCharacterDataHandler(parser, onCharacterData);
    }
    reader.parseCalls += 1;
    const bool good = XML_Parse(parser, bytes.data.get(), int(bytes.size), XML_TRUE) != XML_STATUS_ERROR;
    if (!good)
        formatBounded(reader.error, XmlTableReader::kBufferSize, "%s:%lu: %s", fileName,
                      static_cast<unsigned long>(XML_GetCurrentLineNumber(parser)),
                      XML_ErrorString(XML_GetErrorCode(parser)));
    return good;
}

// The checking pass, then the record pass. Both run on one parser, reset between them: the second
// pass finds the input buffer and the attribute room the first one grew, instead of growing its own.
bool parseBothPasses(XmlTableReader& reader, const FileBytes& bytes, const char* fileName)
{
    XML_Parser parser = XML_ParserCreate(nullptr);
    if (!parser) {
        formatBounded(reader.error, XmlTableReader::kBufferSize, "%s: no memory for the parser", fileName);
        return false;
    }
    // A first pass without handlers refuses a malformed file before any record is touched, so the
    // caller never sees half of a file.
    const bool good = parsePass(reader, parser, bytes, fileName, false) && XML_ParserReset(parser, nullptr) &&
                      parsePass(reader, parser, bytes, fileName, true);
    XML_ParserFree(parser);
    return good;
}

} // namespace

bool loadXmlAttributeTable(XmlTableReader& reader, const char* fileName, XmlElementDesc* elements, void* user)
{
    reader.error[0] = '\0';
    if (!elements) {
        strlcpy(reader.error, sizeof reader.error, "no element table");
        return false;
    }
    for (XmlElementDesc* element = elements; element->name; ++element)
        element->count = 0;
    reader.elements = elements;
    reader.current = nullptr;
    reader.currentBase = nullptr;
    reader.currentFields = nullptr;
    reader.user = user;
    reader.text[0] = '\0';
    reader.parseCalls = 0;

    std::FILE* file = os::openFile(fileName, "rb");
    if (!file) {
        formatBounded(reader.error, XmlTableReader::kBufferSize, "%s: cannot open", fileName);
        return false;
    }
    FileBytes bytes;
    const bool read = readWholeFile(reader, file, fileName, bytes);
    std::fclose(file);
    if (read && parseBothPasses(reader, bytes, fileName))
        return true;
    logPrintf("XML file refused: %s\n", reader.error);
    return false;
}
