/*
 * Checks the loader that fills arrays of structs from the attributes and text of an XML file. A
 * test describes the elements it wants as a list of entries closed by kEnd, each naming a field
 * table, a destination, a stride and a maximum count. The fixture writes the XML into a temporary
 * folder and loads it. The loader leaves the number of records in each entry, the values in the
 * destination and any failure in the reader's error text. Later tests cover callbacks that steer
 * the destination, malformed input, and the size limit for plain files and pipes.
 */
#include "core/XmlTableReader.h"

#include "core/Hash.h"
#include "core/Log.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

namespace {

// One field for each conversion the tables use. The integer widths differ and the fields sit side
// by side, so a store of the wrong width would show in a neighbour.
struct Record {
    s8 small;
    s16 medium;
    s32 large;
    f32 ratio;
    char label[8];
    u32 nameCrc;
    char text[16];
};

// With this flag the second column of a field row is an offset into the record; without it, the
// column is an address.
constexpr u32 kRelative = kXmlRelative;

// The size column matters for strings and includes the terminator. The kXmlTextField row takes the
// text between the tags instead of an attribute. A null name ends the table.
const XmlFieldDesc kRecordFields[] = {
    {"small", offsetof(Record, small), kXmlInt8 | kRelative, 0, nullptr},
    {"medium", offsetof(Record, medium), kXmlInt16 | kRelative, 0, nullptr},
    {"large", offsetof(Record, large), kXmlInt32 | kRelative, 0, nullptr},
    {"ratio", offsetof(Record, ratio), kXmlFloat | kRelative, 0, nullptr},
    {"label", offsetof(Record, label), kXmlString | kRelative, sizeof(Record::label), nullptr},
    {"name", offsetof(Record, nameCrc), kXmlNameCrc | kRelative, 0, nullptr},
    {kXmlTextField, offsetof(Record, text), kXmlString | kRelative, sizeof(Record::text), nullptr},
    {nullptr, 0, 0, 0, nullptr},
};

// The stride is the size of a Record, so other field tables passed here must still describe
// offsets within a Record. Callback and count start empty.
XmlElementDesc elementFor(const char* name, Record* records, u32 maxCount,
                          const XmlFieldDesc* fields = kRecordFields)
{
    return {name, fields, records, sizeof(Record), maxCount, nullptr, 0};
}

constexpr XmlElementDesc kEnd = {nullptr, nullptr, nullptr, 0, 0, nullptr, 0};

class XmlTableReaderTest : public testing::Test {
protected:
    // Writes the text as table.xml and loads it by its bare name, so the temporary folder must be
    // where the loader looks.
    bool read(const std::string& xml, XmlElementDesc* elements, void* user = nullptr)
    {
        writeWholeFile(folder.file("table.xml"), xml);
        return loadXmlAttributeTable(reader, "table.xml", elements, user);
    }

    TempDir folder;
    XmlTableReader reader;
    // Zeroed for each test, so a record the loader must not touch can be checked against 0 and "".
    Record records[4] = {};
};

TEST_F(XmlTableReaderTest, ConvertsEachCodeIntoItsField)
{
    XmlElementDesc elements[] = {elementFor("Item", records, 4), kEnd};
    ASSERT_TRUE(
        read("<Root>\n"
             "  <Item small=\"-5\" medium=\" 300x\" large=\"70000\" ratio=\"2.5\" label=\"abcdefghij\""
             " name=\"FireBall\">hello</Item>\n"
             "  <Item large=\"nope\" unknown=\"1\"/>\n"
             "</Root>",
             elements))
        << reader.errorText();
    EXPECT_EQ(elements[0].count, 2u);
    EXPECT_EQ(records[0].small, -5);
    EXPECT_EQ(records[0].medium, 300); // leading blanks taken, stops at the first non-digit
    EXPECT_EQ(records[0].large, 70000);
    EXPECT_FLOAT_EQ(records[0].ratio, 2.5f);
    EXPECT_STREQ(records[0].label, "abcdefg"); // cut to the destination, terminated
    // The name is stored as a checksum that ignores case, so "FireBall" and "fireball" give the
    // same number.
    EXPECT_EQ(records[0].nameCrc, crc32NameNoCase(0, "fireball"));
    EXPECT_STREQ(records[0].text, "hello");
    // The second element also has an attribute no row names; it is skipped and does not fail the
    // load.
    EXPECT_EQ(records[1].large, 0); // no digits
    EXPECT_STREQ(records[1].text, "");
    EXPECT_STREQ(reader.errorText(), "");
}

TEST_F(XmlTableReaderTest, SurplusElementsAreDroppedWithTheirText)
{
    XmlElementDesc elements[] = {elementFor("Item", records, 2), kEnd};
    ASSERT_TRUE(read("<R><Item large=\"1\">one</Item><Item large=\"2\">two</Item>"
                     "<Item large=\"3\">three</Item></R>",
                     elements));
    // The count stops at the maximum, so it is safe as a loop bound over the records.
    EXPECT_EQ(elements[0].count, 2u);
    EXPECT_EQ(records[1].large, 2);
    // The text of the dropped third element must not land in the last record that was kept.
    EXPECT_STREQ(records[1].text, "two");
    EXPECT_EQ(records[2].large, 0);
    EXPECT_STREQ(records[2].text, "");
}

TEST_F(XmlTableReaderTest, EnumNamesWinOverTheConversion)
{
    // Names are tried first, and the number of a match is stored in the field's own type: "left"
    // becomes 1.0 in a float field.
    const XmlEnumValue sides[] = {{"left", 1}, {"right", 2}, {nullptr, 0}};
    const XmlFieldDesc fields[] = {
        {"side", offsetof(Record, large), kXmlInt32 | kRelative, 0, sides},
        {"weight", offsetof(Record, ratio), kXmlFloat | kRelative, 0, sides},
        {"tag", offsetof(Record, label), kXmlString | kRelative, sizeof(Record::label), sides},
        {nullptr, 0, 0, 0, nullptr},
    };
    XmlElementDesc elements[] = {elementFor("E", records, 4, fields), kEnd};
    ASSERT_TRUE(
        read("<R><E side=\"right\" weight=\"left\" tag=\"right\"/><E side=\"7\"/><E side=\"Right\"/></R>",
             elements));
    EXPECT_EQ(records[0].large, 2);
    EXPECT_FLOAT_EQ(records[0].ratio, 1.0f);
    EXPECT_STREQ(records[0].label, ""); // a matched name stores nothing into a string field
    // "7" matches no name, so the plain number conversion takes over.
    EXPECT_EQ(records[1].large, 7);
    EXPECT_EQ(records[2].large, 0); // names compare case-sensitively
}

TEST_F(XmlTableReaderTest, OnlyTheLastPieceOfTextCounts)
{
    XmlElementDesc elements[] = {elementFor("Item", records, 4), kEnd};
    ASSERT_TRUE(read("<R><Item>a&amp;b</Item><Item></Item><Item>c</Item></R>", elements));
    // The entity splits the text into pieces, and each piece overwrites the one before it.
    EXPECT_STREQ(records[0].text, "b");
    EXPECT_STREQ(records[1].text, ""); // not the text of the element before it
    EXPECT_STREQ(records[2].text, "c");
}

TEST_F(XmlTableReaderTest, EntriesSharingANameAllReceiveEveryRecord)
{
    Record others[4] = {};
    XmlElementDesc elements[] = {elementFor("Item", records, 4), elementFor("Item", others, 4), kEnd};
    ASSERT_TRUE(read("<R><Item large=\"5\"/><Item large=\"6\"/></R>", elements));
    // Each entry keeps its own count and destination, so one element can feed several arrays.
    EXPECT_EQ(elements[0].count, 2u);
    EXPECT_EQ(elements[1].count, 2u);
    EXPECT_EQ(records[1].large, 6);
    EXPECT_EQ(others[1].large, 6);
}

TEST_F(XmlTableReaderTest, AbsoluteFieldsFillGlobalsStrideApart)
{
    s32 values[3] = {};
    // With no relative flag the row holds the address for the first record, and each further
    // record lies one stride on: the third value goes 2 * sizeof(s32) bytes past the first.
    const XmlFieldDesc fields[] = {
        {"v", reinterpret_cast<std::uintptr_t>(&values[0]), kXmlInt32, 0, nullptr},
        {nullptr, 0, 0, 0, nullptr},
    };
    XmlElementDesc elements[] = {{"V", fields, nullptr, sizeof(s32), 3, nullptr, 0}, kEnd};
    ASSERT_TRUE(read("<R><V v=\"10\"/><V v=\"20\"/><V v=\"30\"/></R>", elements));
    EXPECT_EQ(values[0], 10);
    EXPECT_EQ(values[2], 30);
}

// Passed to the loader as the user pointer. It records the order of the callbacks and holds what
// they answer.
struct CallbackLog {
    std::string calls;
    // Null leaves the destination as the loader chose it.
    Record* redirect = nullptr;
    const XmlFieldDesc* replacement = nullptr;
};

void logCallback(int phase, void* user, void** base, const XmlFieldDesc** fields)
{
    auto& log = *static_cast<CallbackLog*>(user);
    // At the end of an element there is nothing left to steer, so both pointers must be null. The
    // log would spell out a violation.
    if (phase == kXmlElementEnd) {
        log.calls += (base || fields) ? "end(pointers) " : "end ";
        return;
    }
    // The table pointer comes in null even when the entry already has a table; the callback only
    // writes through it.
    log.calls += *fields ? "start(table) " : "start ";
    if (log.redirect)
        *base = log.redirect;
    *fields = log.replacement;
}

TEST_F(XmlTableReaderTest, CallbacksMayMoveARecordAndReplaceTheFields)
{
    const XmlFieldDesc onlyLarge[] = {
        {"large", offsetof(Record, large), kXmlInt32 | kRelative, 0, nullptr},
        {kXmlTextField, offsetof(Record, text), kXmlString | kRelative, sizeof(Record::text), nullptr},
        {nullptr, 0, 0, 0, nullptr},
    };
    Record elsewhere[2] = {};
    CallbackLog log{"", elsewhere, onlyLarge};
    XmlElementDesc elements[] = {elementFor("Item", records, 2), kEnd};
    elements[0].callback = logCallback;
    ASSERT_TRUE(read("<R><Item large=\"1\" small=\"4\">first</Item><Item large=\"2\">second</Item></R>",
                     elements, &log));
    EXPECT_EQ(log.calls, "start end start end ");
    // The table a callback answers is stored in the entry and outlives the load, so an entry used
    // again starts with it.
    EXPECT_EQ(elements[0].fields, onlyLarge);
    EXPECT_EQ(elsewhere[0].large, 1);
    EXPECT_EQ(elsewhere[0].small, 0); // the replaced table has no "small"
    // The callback gives the same array start both times and the record's index is applied after
    // it, so the second element lands in the second record.
    EXPECT_EQ(elsewhere[1].large, 2);
    // The text follows the record its start tag filled.
    EXPECT_STREQ(elsewhere[0].text, "first");
    EXPECT_STREQ(elsewhere[1].text, "second");
    EXPECT_STREQ(records[0].text, "");
}

TEST_F(XmlTableReaderTest, EndCallbacksRunForEveryEndTagOfTheName)
{
    CallbackLog log;
    XmlElementDesc elements[] = {elementFor("Item", records, 1), kEnd};
    elements[0].callback = logCallback;
    ASSERT_TRUE(read("<R><Item/><Item/></R>", elements, &log));
    // A callback that sets something up at the start and releases it at the end must cope with an
    // end that had no start.
    EXPECT_EQ(log.calls, "start end end "); // the second element is refused but still ends
}

TEST_F(XmlTableReaderTest, ReadsAcrossChunkBoundaries)
{
    Record many[200] = {};
    XmlElementDesc elements[] = {elementFor("Item", many, 200), kEnd};
    std::string xml = "<R>";
    for (int i = 0; i < 200; ++i)
        xml += "<Item large=\"" + std::to_string(i * 7) + "\">t" + std::to_string(i) + "</Item>\n";
    xml += "</R>";
    // Keeps the test to its purpose: a short text could arrive in one piece and cross no boundary.
    ASSERT_GT(xml.size(), 3000u);
    ASSERT_TRUE(read(xml, elements));
    EXPECT_EQ(elements[0].count, 200u);
    // Each record has its own number, so a lost or doubled element would shift this one away from
    // 1393.
    EXPECT_EQ(many[199].large, 199 * 7);
    EXPECT_STREQ(many[150].text, "t150");
}

TEST_F(XmlTableReaderTest, MalformedFilesChangeNothingAndAnswerFalse)
{
    XmlElementDesc elements[] = {elementFor("Item", records, 4), kEnd};
    // A stale count, to show that a failed load still resets it.
    elements[0].count = 9;
    EXPECT_FALSE(read("<R>\n<Item large=\"1\">ok</Item>\n<Item large=\"2\"></Wrong>\n</R>", elements));
    // The first element is well formed, yet it is not stored either: an error anywhere in the file
    // keeps all of it out of the records.
    EXPECT_EQ(elements[0].count, 0u);
    EXPECT_EQ(records[0].large, 0);
    EXPECT_STREQ(records[0].text, "");
    // The error names the file and the line of the wrong end tag, which is the third.
    EXPECT_NE(std::strstr(reader.errorText(), "table.xml:3"), nullptr) << reader.errorText();

    // Here every tag so far is fine, but the root is never closed.
    EXPECT_FALSE(read("<R><Item large=\"1\"/>", elements)); // cut short
    EXPECT_EQ(records[0].large, 0);
}

TEST_F(XmlTableReaderTest, MissingFileOrTableAnswersFalse)
{
    XmlElementDesc elements[] = {elementFor("Item", records, 4), kEnd};
    EXPECT_FALSE(loadXmlAttributeTable(reader, "absent.xml", elements, nullptr));
    EXPECT_NE(std::strstr(reader.errorText(), "absent.xml"), nullptr);
    // The file exists this time; the missing element list alone makes the load fail.
    EXPECT_FALSE(read("<R/>", nullptr));
}

// The log hook gets no user pointer, so the text has to be gathered in a global.
std::string g_logged;

void keepLog(const char* text)
{
    g_logged += text;
}

// An element whose label attribute pads the file out to exactly `size` bytes.
std::string fileOfSize(std::size_t size)
{
    // Head and tail take 16 characters each, so a size of 100 leaves 68 for the label. The size
    // must be at least 32, or the unsigned subtraction would wrap.
    const std::string head = "<R><Item label=\"", tail = "\">end</Item></R>";
    return head + std::string(size - head.size() - tail.size(), 'x') + tail;
}

// A token as long as the whole file is still one buffer per pass: handed over in small pieces, the
// parser would scan it again at each piece, and the read would take minutes.
TEST_F(XmlTableReaderTest, ALongTokenIsParsedInOneBufferPerPass)
{
    XmlElementDesc elements[] = {elementFor("Item", records, 4), kEnd};
    std::string xml = "<R><Item label=\"" + std::string(600000, 'a') + "\">";
    xml += std::string(400000, 'b') + "</Item></R>";
    ASSERT_TRUE(read(xml, elements)) << reader.errorText();
    // Two passes over the file, one call for each, however long the tokens are.
    EXPECT_EQ(reader.parseCalls, 2u);
    EXPECT_STREQ(records[0].label, "aaaaaaa");
    EXPECT_STREQ(records[0].text, "bbbbbbbbbbbbbbb");
}

TEST_F(XmlTableReaderTest, AFileLargerThanTheLimitIsRefusedByName)
{
    struct SizeCase {
        std::size_t size;
        bool read;
    };
    // The limit itself is still accepted; one byte more is refused.
    const SizeCase cases[] = {
        {XmlTableReader::kMaxFileSize, true},
        {XmlTableReader::kMaxFileSize + 1, false},
        {5 * XmlTableReader::kMaxFileSize, false},
    };
    setLogHook(keepLog);
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(c.size);
        g_logged.clear();
        // The records and the log outlive a case, so both are cleared, or the text of an accepted
        // file would look like a result of the next one.
        records[0] = {};
        XmlElementDesc elements[] = {elementFor("Item", records, 4), kEnd};
        EXPECT_EQ(read(fileOfSize(c.size), elements), c.read) << reader.errorText();
        EXPECT_EQ(elements[0].count, c.read ? 1u : 0u);
        EXPECT_STREQ(records[0].text, c.read ? "end" : "");
        if (c.read)
            continue;
        // The same reader has parsed the first case, so 0 also shows that the number belongs to
        // the latest load.
        EXPECT_EQ(reader.parseCalls, 0u) << "refused before parsing";
        EXPECT_NE(std::strstr(reader.errorText(), "table.xml: larger than"), nullptr) << reader.errorText();
        EXPECT_NE(g_logged.find("XML file refused: table.xml: larger than"), std::string::npos) << g_logged;
    }
    // The checks in the loop are EXPECTs, which do not leave the test, so the hook is taken out
    // even after a failure.
    setLogHook(nullptr);
}

// A pipe tells no length: the reader grows its room as the bytes come, up to the same limit.
TEST_F(XmlTableReaderTest, AStreamOfUnknownLengthIsReadWholeUpToTheLimit)
{
    struct PipeCase {
        std::size_t size;
        bool read;
    };
    const PipeCase cases[] = {
        {100000, true}, // several times the first room
        {XmlTableReader::kMaxFileSize, true},
        {XmlTableReader::kMaxFileSize + 1, false}, // read to its end all the same: the writer finishes
    };
    for (const PipeCase& c : cases) {
        SCOPED_TRACE(c.size);
        const std::string path = folder.file("pipe.xml");
        ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
        // Opening a pipe for writing blocks until a reader opens it, so the writer needs a thread
        // of its own. It uses the path by reference, which holds because it is joined before the
        // path goes away.
        std::thread writer([&path, size = c.size] {
            if (std::FILE* pipe = std::fopen(path.c_str(), "wb")) {
                const std::string xml = fileOfSize(size);
                std::fwrite(xml.data(), 1, xml.size(), pipe);
                std::fclose(pipe);
            }
        });
        records[0] = {};
        XmlElementDesc elements[] = {elementFor("Item", records, 4), kEnd};
        EXPECT_EQ(loadXmlAttributeTable(reader, "pipe.xml", elements, nullptr), c.read) << reader.errorText();
        // Returns only when the writer has handed over its bytes, so a loader that left the pipe
        // unopened would hang the test here.
        writer.join();
        // The next mkfifo would fail if the name were still there.
        std::remove(path.c_str());
        EXPECT_STREQ(records[0].label, c.read ? "xxxxxxx" : "");
        EXPECT_STREQ(records[0].text, c.read ? "end" : "");
        EXPECT_EQ(std::strstr(reader.errorText(), "pipe.xml: larger than") != nullptr, !c.read)
            << reader.errorText();
    }
}

} // namespace
