// Our writer of ".res" files: the bytes of each resource with the references inside it, laid out
// into the header, type table, main section with its sorted name directory, and meta-data section
// with the fixup words, byte for byte as the loader reads them. Tests build their fixtures with
// it; the resbuild command builds the game's data with it.
#pragma once

#include "core/ResourceType.h"
#include "core/Types.h"

#include <string>
#include <vector>

namespace resbuild {

// The bytes of one resource and the references inside it. Offsets are from the resource's start.
class ResourceData {
public:
    u32 size() const { return u32(data.size()); }
    const std::vector<u8>& bytes() const { return data; }

    u32 append(const void* source, u32 count); // returns the offset of the first byte
    u32 appendZeros(u32 count);
    u32 appendU32(u32 value);
    u32 appendF32(f32 value);
    u32 appendString(const char* text); // with its terminator
    void alignTo(u32 alignment);        // zero padding up to a multiple of alignment

    void setU32(u32 offset, u32 value);
    u32 u32At(u32 offset) const;

    // A self-relative reference at field to target in this resource; listed puts a relative fixup
    // word for it in the meta-data as well.
    void setRelative(u32 field, u32 target, bool listed = false);
    // The same to an offset inside another resource of the file (its index from add).
    void setRelativeTo(u32 field, int resource, u32 target);
    void setNone(u32 field); // the reference that names nothing
    // A pointer field to target in this resource, or in another resource of the file; the loader
    // turns it into an address.
    void setPointer(u32 field, u32 target);
    void setPointerTo(u32 field, int resource, u32 target);
    // A fixup word as it stands, for files that must be refused.
    void addRawFixup(u32 word);

    struct Reference {
        u32 field;
        int resource; // -1: this one
        u32 target;
        bool pointer;
        bool listed;
        bool raw; // word is field
    };
    const std::vector<Reference>& references() const { return refs; }
    // Renumbers the references into other resources: newIndex[old] is each one's index in the file
    // this data goes into.
    void renumberResources(const std::vector<int>& newIndex);

private:
    std::vector<u8> data;
    std::vector<Reference> refs;
};

// Where the parts of a built file went, so that tests can damage one on purpose. Offsets are file
// offsets unless said otherwise.
struct ResourceFileLayout {
    u32 headerAreaSize = 0;
    u32 mainOffset = 0;
    u32 mainSize = 0;
    u32 directoryOffset = 0; // from the start of the main section
    u32 metaOffset = 0;
    u32 metaSize = 0;
    u32 metaEntriesOffset = 0; // of the first 20-byte entry, from the start of the meta-data section
    u32 streamOffset = 0;
    u32 fileSize = 0;
    std::vector<u32> resourceOffsets; // from the start of the main section, by index from add
};

class ResourceFileWriter {
public:
    // Puts the type in the file's type table. A type a resource uses without this call gets the
    // registry's version and alignment (version 0, alignment 4 when unknown there too).
    void addType(ResourceTag tag, u32 version, u32 alignment);
    // A named resource; returns its index for references from other resources.
    int add(const char* name, ResourceTag tag, ResourceData data);
    // A resource in the meta-data only, reached through references of others.
    int addUnnamed(ResourceTag tag, ResourceData data);
    // A directory entry whose resource is not present (data reference 1).
    void addMissing(const char* name, ResourceTag tag);
    // Bytes placed after the meta-data; the header's stream offset names their start.
    void setStreamData(std::vector<u8> bytes) { stream = std::move(bytes); }
    void setArchitecture(u8 code) { architecture = code; }
    // The resources of these types, with every resource they reference directly or through others,
    // in the same order and under the same names; the same type table and architecture, no stream.
    ResourceFileWriter only(const std::vector<ResourceTag>& tags) const;
    bool holds(ResourceTag tag) const; // some resource (present or not) of that type

    std::vector<u8> build(ResourceFileLayout* layout = nullptr) const;
    // Writes the file; false with a message in error when it cannot.
    bool write(const std::string& path, std::string* error = nullptr) const;

private:
    struct Resource {
        std::string name;
        ResourceTag tag;
        ResourceData data;
        bool named;
        bool present;
    };
    struct TypeRecord {
        ResourceTag tag;
        u32 version;
        u32 alignment;
    };

    std::vector<TypeRecord> typeTable() const;

    std::vector<TypeRecord> types;
    std::vector<Resource> resources;
    std::vector<u8> stream;
    u8 architecture = 1;
};

} // namespace resbuild
