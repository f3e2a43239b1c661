/*
 * Builds resource files in memory with the resbuild writer, loads them through loadResourceImage
 * and checks both outcomes: a good file must give working pointers, names, types and hooks, and a
 * bad one must end the process with a given message. Many of the bad files start as linkedFile(),
 * and the layout reported by the writer tells the helpers which word to patch. Each row of
 * kBadFiles pairs a file maker with its message, and one parameterised death test runs the rows.
 * Each load gets a registry and an image of its own.
 */
#include "core/ResourceImage.h"

#include "core/ResourceFile.h"
#include "tools/resbuild/DataTableWriter.h"
#include "tools/resbuild/ResourceFileWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

using resbuild::ResourceData;
using resbuild::ResourceFileLayout;
using resbuild::ResourceFileWriter;

const ResourceTag kTest = makeResourceTag("test");
const ResourceTag kTabl = makeResourceTag("tabl");

// The copy works at any offset, aligned or not. Nothing checks the range, so offset + 4 must not
// exceed the file's size.
void putU32(std::vector<u8>& file, u32 offset, u32 value)
{
    std::memcpy(file.data() + offset, &value, 4);
}

u32 getU32(const u8* at)
{
    u32 value;
    std::memcpy(&value, at, 4);
    return value;
}

// Escapes the characters of a message that a death test's regular expression would read.
std::string literal(const std::string& text)
{
    // For example "(9)" becomes "\(9\)". Unescaped, the brackets would form a group and the
    // pattern would match a bare 9.
    std::string out;
    for (char c : text) {
        if (std::strchr(".[]()*+?{}|^$\\", c))
            out += '\\';
        out += c;
    }
    return out;
}

// Owns an image for the length of a test. The destructor calls release() first, and only then does
// unique_ptr delete the object, so a test that leaves early on a failed ASSERT still releases its
// image.
class LoadedImage {
public:
    LoadedImage() : image(new ResourceImage) {}
    ~LoadedImage() { image->release(); }
    std::unique_ptr<ResourceImage> image;
};

// The name "bad.res" is fixed here because expected messages in kBadFiles quote it. With
// versionCheck off, a type whose version differs from the registry's is let through.
void load(LoadedImage& loaded, const std::vector<u8>& file, ResourceTypeRegistry& registry,
          bool versionCheck = true)
{
    loadResourceImage(*loaded.image, file.data(), file.size(), "bad.res", registry, versionCheck);
}

// Two resources of an unknown type that point at each other and at themselves, a relative
// reference listed as a fixup, and a name whose resource is absent.
std::vector<u8> linkedFile(ResourceFileLayout* layout = nullptr)
{
    ResourceFileWriter writer;
    writer.addType(kTest, 3, 16);
    // Gate is 16 bytes with a marker word at 12. Tower has pointers at 0 and 4, a relative
    // reference at 8 and the string from 12 on, which makes 12 + 5 = 17 bytes with the terminator.
    ResourceData gate;
    gate.appendZeros(16);
    gate.setU32(12, 0xC0FFEE);
    // Tower's first pointer names Gate by this index, so Gate has to be added before tower is
    // filled in.
    const int gateIndex = writer.add("Gate", kTest, gate);
    ResourceData tower;
    tower.appendZeros(12);
    tower.setPointerTo(0, gateIndex, 12);
    tower.setPointer(4, 8);
    tower.setU32(8, 77);
    // Gives the offset of the text, here 12, right behind the zeroed words. It has to run before
    // setRelative, which takes that offset as its target.
    const u32 text = tower.appendString("flag");
    tower.setRelative(8, text, true);
    writer.add("tower", kTest, tower);
    writer.addMissing("moat", kTest);
    return writer.build(layout);
}

// Gives null for a name the directory lacks, but an entry without data for a name listed as
// missing. The entry lies in the image's area, so it must not be used after the image is released.
const ResourceDirectoryEntry* findIn(const ResourceImage& image, const char* name)
{
    return ResourceDirectory::find(resourceDirectory(image.area, image.header()), name);
}

TEST(ResourceImage, LoadsWhatResbuildWrites)
{
    ResourceTypeRegistry registry;
    LoadedImage loaded;
    load(loaded, linkedFile(), registry);
    const ResourceImage& image = *loaded.image;

    // Asked for in another case than it was written, as is "Tower" below: names match without
    // regard to case.
    const ResourceDirectoryEntry* gate = findIn(image, "GATE");
    ASSERT_NE(gate, nullptr);
    EXPECT_EQ(gate->tag, kTest);
    const u8* gateData = gate->data.get();
    EXPECT_EQ(getU32(gateData + 12), 0xC0FFEEu);

    const u8* tower = findIn(image, "Tower")->data.get();
    // The second pointer was written at byte 4, so reading the two as an array relies on ResPtr
    // being four bytes wide. After the load each must give a real address, Gate + 12 and tower +
    // 8.
    const auto* pointers = reinterpret_cast<const ResPtr<const u8>*>(tower);
    EXPECT_EQ(pointers[0].get(), gateData + 12);
    EXPECT_EQ(pointers[1].get(), tower + 8);
    EXPECT_STREQ(reinterpret_cast<const RelPtr<const char>*>(tower + 8)->get(), "flag");

    ASSERT_NE(findIn(image, "moat"), nullptr);
    EXPECT_TRUE(findIn(image, "moat")->data.isNone());
    EXPECT_EQ(findIn(image, "keep"), nullptr);

    // An unknown type is taken on with the file's values.
    ASSERT_NE(registry.find(kTest), nullptr);
    EXPECT_EQ(registry.find(kTest)->version, 3u);
    EXPECT_EQ(registry.find(kTest)->alignment, 16u);
    // The area as a whole must start on the type's boundary, or a resource at a multiple of 16
    // within the area would not be at one in memory.
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(image.area) % 16, 0u);
}

// With two types in one file the stricter alignment decides: 'tabl' asks for 32 bytes, but 'mdat'
// brings the area to 4096.
TEST(ResourceImage, DataAreaHoldsTheFilesLargestAlignment)
{
    ResourceFileWriter writer;
    ResourceData samples;
    samples.appendZeros(100);
    writer.add("music/data", makeResourceTag("mdat"), samples);
    writer.add("table", kTabl, resbuild::writeDataTable({"name"}, {}));
    ResourceTypeRegistry registry;
    registerStandardResourceTypes(registry);
    LoadedImage loaded;
    load(loaded, writer.build(), registry);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(loaded.image->area) % 4096, 0u);
    // Pointer fields inside resources are four bytes wide, so the area has to sit at an address
    // that fits in them.
    EXPECT_LT(reinterpret_cast<std::uintptr_t>(loaded.image->area), std::uintptr_t(1) << 31);
}

// Expected placement for one pair of section sizes. Reads are rounded up to 32 bytes, so sizes 100
// and 40 read 128 and 64. The meta-data base is the main size rounded up to 4: 101 gives 104, and
// with a meta-data read of 32 the area is 136. Without meta-data the main read is cut back to the
// area, 100 instead of 128.
struct LayoutCase {
    u32 mainSize;
    u32 metaSize;
    u32 dataSize;
    u32 metaBase;
    u32 mainRead;
    u32 metaRead;
};

// The rounded reads stay inside the area, also when the meta-data section is empty.
const LayoutCase kLayoutCases[] = {
    {100, 40, 164, 100, 128, 64}, {128, 8, 160, 128, 128, 32}, {101, 1, 136, 104, 128, 32},
    {100, 0, 100, 100, 100, 0},   {0, 0, 0, 0, 0, 0},
};

class ResourceAreaLayoutTest : public testing::TestWithParam<LayoutCase> {};

// The main read can run past metaBase, as with 128 bytes read and a base of 100. The two reads
// therefore overlap in the area, and the meta-data has to be read second to survive.
TEST_P(ResourceAreaLayoutTest, PlacesMetaDataAfterTheMainSection)
{
    const LayoutCase& c = GetParam();
    ResourceFileHeader header{};
    header.mainSize = c.mainSize;
    header.metaSize = c.metaSize;
    const ResourceAreaLayout layout = resourceAreaLayout(header, "x.res");
    EXPECT_EQ(layout.dataSize, c.dataSize);
    EXPECT_EQ(layout.metaBase, c.metaBase);
    EXPECT_EQ(layout.mainReadSize, c.mainRead);
    EXPECT_EQ(layout.metaReadSize, c.metaRead);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ResourceAreaLayoutTest, testing::ValuesIn(kLayoutCases));

TEST(ResourceImage, TypeTableTailIsPaddedToSixteen)
{
    // Pairs of type count and tail size. One type needs no tail; after that the tail grows by 16
    // bytes for every second type, so 2 and 3 both give 16. For 504 it is 504 / 2 * 16 = 4032.
    const u32 expected[][2] = {{0, 0}, {1, 0}, {2, 16}, {3, 16}, {4, 32}, {5, 32}, {504, 4032}};
    for (const auto& row : expected)
        EXPECT_EQ(resourceTypeTableTail(row[0]), row[1]) << row[0];
    // The largest count allowed must fill the header area exactly, so kMaxResourceTypes and the
    // capacity can only be changed together.
    EXPECT_EQ(kResourceHeaderSize + resourceTypeTableTail(kMaxResourceTypes), kResourceHeaderAreaCapacity);
}

// The name directory lies in the main section, so "ghost" is still found when the meta-data is
// gone and its entry count reads as 0.
TEST(ResourceImage, EmptyMetaDataSectionLoads)
{
    ResourceFileWriter writer;
    writer.addMissing("ghost", kTest);
    ResourceFileLayout layout;
    std::vector<u8> file = writer.build(&layout);
    putU32(file, 36, 0); // metaSize
    ResourceTypeRegistry registry;
    LoadedImage loaded;
    load(loaded, file, registry);
    // With nothing behind the main section, the area ends at the next multiple of 4, and the
    // rounded main read may not go past that.
    EXPECT_EQ(loaded.image->layout.dataSize, (layout.mainSize + 3) & ~3u);
    EXPECT_LE(loaded.image->layout.mainReadSize, loaded.image->layout.dataSize);
    EXPECT_EQ(resourceMetaEntries(loaded.image->area, loaded.image->header()).count, 0);
    EXPECT_NE(findIn(*loaded.image, "ghost"), nullptr);
}

// Holds one 8-byte resource under a type entry of the caller's choosing, to set a version and an
// alignment against those the registry has for the same tag.
std::vector<u8> fileWithType(ResourceTag tag, u32 version, u32 alignment)
{
    ResourceFileWriter writer;
    writer.addType(tag, version, alignment);
    ResourceData data;
    data.appendZeros(8);
    writer.add("thing", tag, data);
    return writer.build();
}

TEST(ResourceImage, IgnoringVersionsLoadsAnOlderLayout)
{
    ResourceTypeRegistry registry;
    registerStandardResourceTypes(registry);
    LoadedImage loaded;
    // The file says version 59 where the standard registration says 60. The registry must keep its
    // 60; only a tag it does not know takes the file's values.
    load(loaded, fileWithType(makeResourceTag("surf"), 59, 128), registry, false);
    EXPECT_NE(findIn(*loaded.image, "thing"), nullptr);
    EXPECT_EQ(registry.find(makeResourceTag("surf"))->version, 60u);
}

// The hooks' half of a load, for an image: every resource in meta-data order, the image's name as
// the file being loaded while they run, and a count of the resources whose hooks returned.
TEST(ResourceImage, HooksOfAnImageSeeEveryResourceUnderItsName)
{
    // The base class gets kTest, which ties the hook to that type. The recorder has to exist
    // before notifyImageLoadHooks runs, or it would not be told.
    struct Recorder final : ResourceLoadHook {
        Recorder() : ResourceLoadHook(kTest) {}
        void onLoad(void*, u32 size) override
        {
            sizes.push_back(size);
            const char* file = resourceFileBeingLoaded();
            // Copied at once, because the name is only given while the hooks run. The null check
            // is needed since a std::string cannot be built from a null pointer.
            names.push_back(file ? file : "");
        }
        void onUnload(void*, u32) override { ++unloads; }
        std::vector<u32> sizes;
        std::vector<std::string> names;
        int unloads = 0;
    } recorder;
    ResourceTypeRegistry registry;
    LoadedImage loaded;
    load(loaded, linkedFile(), registry);
    // Starts at a value that is no count, so the 2 below must have been written by the call.
    s32 told = -1;
    notifyImageLoadHooks(*loaded.image, "linked.res", &told);
    EXPECT_EQ(told, 2); // "moat" has no data
    // Gate comes first with 16 bytes, then tower with 17: the hook gets the exact size, not one
    // rounded up to a boundary.
    EXPECT_EQ(recorder.sizes, (std::vector<u32>{16, 17}));
    EXPECT_EQ(recorder.names, (std::vector<std::string>(2, "linked.res")));
    EXPECT_EQ(resourceFileBeingLoaded(), nullptr);
    // The second argument says how many resources are told, the same kind of count as told. With
    // 1, only one of the two loaded resources gets onUnload.
    notifyImageUnloadHooks(*loaded.image, 1);
    EXPECT_EQ(recorder.unloads, 1);
}

// Bad files, each with the message it must end with.
struct BadFile {
    const char* label;
    std::vector<u8> (*make)();
    const char* message;
};

// Used with offsets into the file header: byte 3 belongs to the magic and byte 6 is the
// architecture.
std::vector<u8> withByte(u32 offset, u8 value)
{
    std::vector<u8> file = linkedFile();
    file[offset] = value;
    return file;
}

// Used with header words: 16 is the main size, 28 the directory's offset and 36 the meta-data
// size.
std::vector<u8> withWord(u32 offset, u32 value)
{
    std::vector<u8> file = linkedFile();
    putU32(file, offset, value);
    return file;
}

// The word goes into the fixup list as given, so a row can name any section and offset. The
// resource has 16 bytes, so 12 is the last offset at which a word fits and 16 lies wholly outside.
std::vector<u8> withRawFixup(u32 word)
{
    ResourceFileWriter writer;
    ResourceData data;
    data.appendZeros(16);
    data.addRawFixup(word);
    writer.add("thing", kTest, data);
    return writer.build();
}

// Tags count up from 0x1000 so that no two type entries share one. No resource is added, as the
// type table alone is under test.
std::vector<u8> withTypes(u32 count)
{
    ResourceFileWriter writer;
    for (u32 i = 0; i < count; ++i)
        writer.addType(0x1000 + i, 1, 4);
    return writer.build();
}

// A word of the first meta-data entry (0 tag, 4 offset, 8 size, 12 fixup count, 16 fixups).
std::vector<u8> withMetaEntryWord(u32 field, u32 value)
{
    ResourceFileLayout layout;
    std::vector<u8> file = linkedFile(&layout);
    // An entry takes 20 bytes, so + 20 steps over Gate's entry to the one at index 1, which the
    // messages call resource 1.
    putU32(file, layout.metaOffset + layout.metaEntriesOffset + 20 + field, value); // "tower", with fixups
    return file;
}

// A word of the directory's entry for "Gate" (the first: 0 name, 4 tag, 8 data).
std::vector<u8> withGateEntryWord(u32 field, u32 value)
{
    ResourceFileLayout layout;
    std::vector<u8> file = linkedFile(&layout);
    // The directory opens with two words, its entry count and the offset of its entries, so the
    // first entry starts at + 8.
    putU32(file, layout.mainOffset + layout.directoryOffset + 8 + field, value);
    return file;
}

// A resource whose range is stretched over the name directory, with a pointer fixup on the name
// field of the directory's first entry: the fixup turns a checked name into an address.
std::vector<u8> fixupIntoTheDirectory()
{
    // Runs twice: with field offset 0 to learn where the writer puts things, then with the offset
    // worked out from that layout. Only the value of one fixup word differs, so the layout stays
    // the same.
    auto build = [](u32 fieldOffset, ResourceFileLayout* layout) {
        ResourceFileWriter writer;
        ResourceData data;
        data.appendZeros(16);
        data.addRawFixup(kFixupPointer | fieldOffset | FIXUP_MAIN);
        writer.add("thing", kTest, data);
        return writer.build(layout);
    };
    ResourceFileLayout layout;
    std::vector<u8> file = build(0, &layout);
    const u32 directory = layout.mainOffset + layout.directoryOffset;
    s32 entriesOffset;
    std::memcpy(&entriesOffset, file.data() + directory + 4, 4);
    // The entries offset counts from its own field, which sits at directory + 4. A value of 4
    // therefore means that the entries start at + 8.
    const u32 firstName = layout.directoryOffset + 4 + u32(entriesOffset);
    // A fixup gives its field relative to its resource. The subtraction is unsigned and relies on
    // the directory lying behind the resource.
    const u32 fieldOffset = firstName - layout.resourceOffsets[0];
    file = build(fieldOffset, &layout);
    // Stretches the resource to take in the field's four bytes. Without this the load would end at
    // the check for a fixup outside its resource.
    putU32(file, layout.metaOffset + layout.metaEntriesOffset + 8, fieldOffset + 4);
    return file;
}

// A load ends at the first check that fails, so a row should break one thing only; where a patch
// breaks several, its message also fixes which check comes first. In HugeAreaInAShortFile the
// meta-data size is so large that adding the main size passes 32 bits, and the load must still
// report the short file.
const BadFile kBadFiles[] = {
    {"CarriageReturnMagic", [] { return withByte(3, '\r'); },
     "Resource file \"bad.res\" appears to be corrupted"},
    {"ConsoleArchitecture", [] { return withByte(6, 0); },
     "Resource file \"bad.res\" is for the console A, but this is a PC"},
    {"BogusArchitecture", [] { return withByte(6, 9); },
     "Resource file \"bad.res\" is for a bogus architecture (9)"},
    {"ShortHeader",
     [] {
         std::vector<u8> file = linkedFile();
         // Cuts the file just behind the metaSize word at 36, before the header is complete.
         file.resize(40);
         return file;
     },
     "load of \"bad.res\" failed: premature EOF while reading header"},
    {"ShortTypeTable",
     [] {
         std::vector<u8> file = withTypes(4);
         // Four types ask for a 32-byte tail behind the header, and the cut leaves too little of
         // it.
         file.resize(64 + 16);
         return file;
     },
     "load of \"bad.res\" failed: premature EOF while reading header"},
    {"TooManyTypes", [] { return withTypes(505); },
     "load of \"bad.res\" failed: too many resource types (505"},
    {"MainPastTheEnd", [] { return withWord(16, 0x10000); }, "premature EOF while reading resources"},
    {"MetaPastTheEnd", [] { return withWord(36, 0x10000); }, "premature EOF while reading meta data"},
    {"HugeAreaInAShortFile", [] { return withWord(36, 0xFFFFFFF0u); },
     "premature EOF while reading meta data"},
    {"OtherVersion", [] { return fileWithType(kTabl, 4, 32); },
     "Mismatched resource versions for 'tabl' in \"bad.res\": expected 5 but found 4"},
    {"OtherAlignment", [] { return fileWithType(kTabl, 5, 16); },
     "Mismatched resource alignments for 'tabl' in \"bad.res\": expected 32 but found 16"},
    {"ExternPointer", [] { return withRawFixup(kFixupPointer | 8 | FIXUP_EXTERNAL); },
     "Can't handle extern fixups yet. (in \"bad.res\")"},
    {"ExternRelative", [] { return withRawFixup(8 | FIXUP_EXTERNAL); }, "Can't handle extern fixups yet."},
    {"RelativeIntoAuxiliary", [] { return withRawFixup(8 | FIXUP_AUXILIARY); },
     "Can't handle relative fixups into the auxiliary section. (in \"bad.res\")"},
    {"AuxiliaryResourceWithFixups",
     [] {
         ResourceFileLayout layout;
         std::vector<u8> file = linkedFile(&layout);
         const u32 offset = layout.metaOffset + layout.metaEntriesOffset + 20 + 4;
         // Bit 0 of an entry's offset word marks the resource as auxiliary. Tower is chosen
         // because it has fixups, which such a resource may not have.
         putU32(file, offset, layout.resourceOffsets[1] | 1);
         // The directory names the resource by its even start, so find still matches it.
         return file;
     },
     "Can't resolve fixups in the auxilary resource section. (in \"bad.res\")"},
    {"FixupPastItsResource", [] { return withRawFixup(kFixupPointer | 16); },
     "fixup 0x80000010 lies outside its resource"},
    {"PointerOutsideMain",
     [] {
         ResourceFileWriter writer;
         ResourceData data;
         data.appendZeros(8);
         // 0x100000 is 1048576 in decimal; the message below quotes only its first digits.
         data.setPointer(0, 0x100000);
         writer.add("thing", kTest, data);
         return writer.build();
     },
     "refers outside the main section (1048"},
    {"RelativeOutsideMain",
     [] {
         ResourceFileWriter writer;
         ResourceData data;
         data.appendZeros(8);
         // The target lies far behind the 8-byte resource. Passing true lists the reference as a
         // fixup, which is how the loader comes to check it.
         data.setRelative(4, 0x40000, true);
         writer.add("thing", kTest, data);
         return writer.build();
     },
     "relative reference at offset 4 of 'test' refers outside the main section"},
    {"DirectoryPastMain", [] { return withWord(28, 0x7FFFFFF0u); },
     "the name directory (offset 2147483632) lies outside"},
    {"UnalignedDirectory", [] { return withWord(28, 2); }, "the name directory (offset 2) lies outside"},
    {"DirectoryCountTooLarge",
     [] {
         ResourceFileLayout layout;
         std::vector<u8> file = linkedFile(&layout);
         // The directory's first word is its entry count, and the entries for 100000 cannot fit in
         // this file.
         putU32(file, layout.mainOffset + layout.directoryOffset, 100000);
         return file;
     },
     "name directory: the table's entries lie outside its data"},
    {"DirectoryNameOutside", [] { return withGateEntryWord(0, 0x10000000); },
     "name directory: a name of the table"},
    {"FixupRewritesTheDirectory", fixupIntoTheDirectory, "name directory: a name of the table"},
    {"DirectoryDataOutside", [] { return withGateEntryWord(8, 0x10000000); },
     "directory entry 0 (\"Gate\") refers outside the main section"},
    {"DirectoryDataNotAResource", [] { return withGateEntryWord(8, 0); },
     "directory entry \"Gate\" ('test') names no resource of the meta-data"},
    {"NegativeMetaCount",
     [] {
         ResourceFileLayout layout;
         std::vector<u8> file = linkedFile(&layout);
         // The count is read as signed, so all bits set gives -1.
         putU32(file, layout.metaOffset, 0xFFFFFFFFu);
         return file;
     },
     "the meta-data entry count (-1) is negative"},
    {"MetaEntriesOutside",
     [] {
         ResourceFileLayout layout;
         std::vector<u8> file = linkedFile(&layout);
         // Positive, but 1000 entries of 20 bytes would take 20000 bytes, more than this section
         // has.
         putU32(file, layout.metaOffset, 1000);
         return file;
     },
     "the 1000 meta-data entries lie outside the meta-data section"},
    {"MetaTooSmall", [] { return withWord(36, 4); }, "the meta-data section (4 bytes) is too small"},
    {"ResourcePastMain", [] { return withMetaEntryWord(8, 0x100000); }, "resource 1 ('test', offset"},
    {"ResourceSizeWraps", [] { return withMetaEntryWord(8, 0xFFFFFFF0u); }, "lies outside the main section"},
    {"NegativeFixupCount", [] { return withMetaEntryWord(12, 0x80000000u); }, "negative fixup count"},
    {"FixupsOutsideMeta", [] { return withMetaEntryWord(12, 5000); },
     "the 5000 fixups of resource 1 lie outside"},
    {"ResourceOffItsBoundary",
     [] {
         ResourceFileLayout layout;
         std::vector<u8> file = linkedFile(&layout);
         // Adding 2 leaves the 4-byte boundary but keeps bit 0 clear, so the entry is not taken
         // for an auxiliary one.
         putU32(file, layout.metaOffset + layout.metaEntriesOffset + 20 + 4, layout.resourceOffsets[1] + 2);
         return file;
     },
     "does not start on a 4-byte boundary"},
    {"OverlappingResources",
     [] {
         ResourceFileLayout layout;
         std::vector<u8> file = linkedFile(&layout);
         // The distance between the two starts plus 4 ends Gate four bytes inside tower. With
         // starts 16 bytes apart the size would be 20.
         putU32(file, layout.metaOffset + layout.metaEntriesOffset + 8, // "Gate" reaches into "tower"
                layout.resourceOffsets[1] - layout.resourceOffsets[0] + 4);
         return file;
     },
     "load of \"bad.res\" failed: resources 0 ('test') and 1 ('test') share bytes"},
    {"ResourceOverTheDirectory",
     [] {
         ResourceFileWriter writer;
         ResourceData data;
         data.appendZeros(16);
         writer.add("thing", kTest, data);
         ResourceFileLayout layout;
         std::vector<u8> file = writer.build(&layout);
         // Ends the resource 8 bytes into the directory, so it covers the entry count and the
         // entries offset.
         putU32(file, layout.metaOffset + layout.metaEntriesOffset + 8,
                layout.directoryOffset + 8 - layout.resourceOffsets[0]);
         return file;
     },
     "load of \"bad.res\" failed: a resource overlaps the name directory"},
    // "Gate" stretched over the first word of "tower", which a reader may write after its own check.
    {"ResourcesShareBytes",
     [] {
         ResourceFileLayout layout;
         std::vector<u8> file = linkedFile(&layout);
         putU32(file, layout.metaOffset + layout.metaEntriesOffset + 8,
                layout.resourceOffsets[1] - layout.resourceOffsets[0] + 4);
         return file;
     },
     "resources 0 ('test') and 1 ('test') share bytes"},
};

// googletest runs suites whose names end in DeathTest before the others, so its child processes
// start before other tests can leave threads behind.
class ResourceImageDeathTest : public testing::TestWithParam<BadFile> {};

TEST_P(ResourceImageDeathTest, EndsWithAMessageNamingTheProblem)
{
    // Built outside EXPECT_EXIT, so an exit in the writer cannot pass for one in the loader.
    const std::vector<u8> file = GetParam().make();
    // Both the exit code 3 and the message must match, and a load that returns fails the test.
    EXPECT_EXIT(
        {
            ResourceTypeRegistry registry;
            registerStandardResourceTypes(registry);
            LoadedImage loaded;
            load(loaded, file, registry);
        },
        testing::ExitedWithCode(3), literal(GetParam().message));
}

INSTANTIATE_TEST_SUITE_P(Files, ResourceImageDeathTest, testing::ValuesIn(kBadFiles),
                         [](const testing::TestParamInfo<BadFile>& info) {
                             // googletest uses the label in the test's name, so labels must be
                             // unique and made of letters, digits or underscores.
                             return std::string(info.param.label);
                         });

} // namespace
