// The navigation block of a level record: where the record puts it, and the 'levl' load check that
// refuses a record whose block the mesh would not build, naming the file.
#include "ai/navigation/LevelNavMesh.h"

#include "ai/navigation/NavMesh.h"
#include "core/ResourceFile.h"
#include "scene/draw/LevelRecord.h"
#include "tests/ai/NavMeshFixture.h"
#include "tests/support/CaseNames.h"
#include "tests/support/ResourceFiles.h"
#include "tests/support/TempDir.h"
#include "tools/resbuild/LevelWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

// A level record of one cell whose navigation block is a strip of two squares (six vertices, four
// faces), held in words so that it is aligned as a loaded record is.
class LevelWithBlock {
public:
    // The default block suits the accessors below: face() counts on six vertices and so does not
    // fit a strip of another length. Indices run 0 to 3 for faces and 0 to 5 for vertices.
    explicit LevelWithBlock(std::vector<u8> block = navtest::stripBlock(2))
    {
        resbuild::LevelDescription level;
        level.cells.emplace_back();
        level.navMeshBlock = std::move(block);
        const std::vector<u8> bytes = resbuild::writeLevel(level).bytes();
        size = u32(bytes.size());
        // Rounds up to whole words, so 101 bytes would take 26 words. size keeps the exact byte
        // count, because the checks measure the block up to the record's true end and not up to
        // the padding.
        words.resize((bytes.size() + 3) / 4);
        std::memcpy(words.data(), bytes.data(), bytes.size());
    }
    u8* bytes() { return reinterpret_cast<u8*>(words.data()); }
    LevelRecord& record() { return *reinterpret_cast<LevelRecord*>(words.data()); }
    // The offset counts from the navMesh field itself, not from the start of the record, so the
    // field's own position is added first. The address is worked out anew on each call and follows
    // a changed offset.
    u8* block() { return bytes() + offsetof(LevelRecord, navMesh) + record().navMesh.offset; }
    u8* face(int i) { return block() + navtest::faceStart(6) + NavMesh::kFaceBytes * i; }
    u8* vertex(int i) { return block() + navtest::kVertexStart + NavMesh::kVertexBytes * i; }
    // The put functions copy bytes instead of storing through a cast pointer, so the target needs
    // no particular alignment or type. They do no range check: the caller has to stay inside the
    // record.
    void put32(u8* at, u32 value) { std::memcpy(at, &value, 4); }
    void put16(u8* at, u16 value) { std::memcpy(at, &value, 2); }
    void putF32(u8* at, f32 value) { std::memcpy(at, &value, 4); }
    // A file of the record as "levels/yard", in the current folder.
    void writeFile(const char* name)
    {
        resbuild::ResourceData record;
        // Appends size bytes, not the padded words, so the loaded record ends exactly where the
        // block does.
        record.append(bytes(), size);
        resbuild::ResourceFileWriter writer;
        writer.add("levels/yard", makeResourceTag("levl"), record);
        writeResourceFile(name, writer);
    }

    std::vector<u32> words;
    u32 size = 0;
};

// The record stores only where the block starts. Its length is whatever remains, which is why the
// found size is checked against the end of the record.
TEST(LevelNavMesh, TheBlockRunsFromItsOffsetToTheRecordsEnd)
{
    LevelWithBlock level;
    const u8* block = nullptr;
    std::size_t size = 0;
    ASSERT_TRUE(findLevelNavMeshBlock(level.bytes(), level.size, block, size));
    EXPECT_EQ(block, level.block());
    EXPECT_EQ(block + size, level.bytes() + level.size);
    EXPECT_EQ((block - level.bytes()) % 4, 0) << "word-aligned after the record's other data";
    EXPECT_EQ(checkLevelNavMesh(level.bytes(), level.size), nullptr);

    NavMesh mesh;
    ASSERT_TRUE(mesh.build(block, size));
    EXPECT_EQ(mesh.triangleCount(), 4u);
}

TEST(LevelNavMesh, ARecordNamingNoBlockHasNoneAndPasses)
{
    // Offsets 0 and 1 both mean that the level has no navigation block. The search answers false,
    // and the check returns null, its answer for a record that passes.
    for (const s32 none : {0, 1}) {
        LevelWithBlock level;
        level.record().navMesh.offset = none;
        const u8* block = nullptr;
        std::size_t size = 0;
        EXPECT_FALSE(findLevelNavMeshBlock(level.bytes(), level.size, block, size)) << none;
        EXPECT_EQ(checkLevelNavMesh(level.bytes(), level.size), nullptr) << none;
    }
    const u8* block = nullptr;
    std::size_t size = 0;
    const u32 shortRecord[1] = {0};
    EXPECT_FALSE(findLevelNavMeshBlock(shortRecord, 4, block, size)) << "too short for the field";
    EXPECT_EQ(checkLevelNavMesh(shortRecord, 4), nullptr) << "left to the level record's own check";
}

// One way of spoiling a good block. The reason is matched as a part of the returned text, so the
// check may put more words around it.
struct BrokenBlock {
    const char* name;
    std::function<void(LevelWithBlock&)> damage;
    const char* reason;
};

// At namespace scope, so the lambdas in the table can read it without a capture.
const f32 kInfinity = std::numeric_limits<f32>::infinity();

// Several rows sit just past a limit: corner index 6 with six vertices, neighbour 4 with four
// faces, count 5 with four stored. The count 32768 would also overrun the block, so its row holds
// the count limit to being tested before the array's extent. In a face, three 16-bit corners come
// first and the three neighbours start at byte 6, so "+ 6 + 2" is the second neighbour.
const BrokenBlock kBrokenBlocks[] = {
    {"block past the record", [](LevelWithBlock& l) { l.record().navMesh.offset = s32(l.size); },
     "the block lies outside the level record"},
    {"block before the record", [](LevelWithBlock& l) { l.record().navMesh.offset = -8; },
     "the block lies outside the level record"},
    {"vertices past the record", [](LevelWithBlock& l) { l.put32(l.block() + 4, 0x10000); },
     "vertex array starts past the block's end"},
    {"faces past the record", [](LevelWithBlock& l) { l.put32(l.block() + 12, 0x10000); },
     "face array runs past the block's end"},
    {"face count past the record", [](LevelWithBlock& l) { l.put32(l.block() + 8, 5); },
     "face array runs past the block's end"},
    {"over 32767 faces", [](LevelWithBlock& l) { l.put32(l.block() + 8, 32768); }, "more than 32767 faces"},
    {"vertex index past the vertices", [](LevelWithBlock& l) { l.put16(l.face(3) + 4, 6); },
     "face 3: corner vertex index past the vertex array"},
    {"coordinate not a number", [](LevelWithBlock& l) { l.putF32(l.vertex(2) + 8, std::nanf("")); },
     "face 0: corner coordinate not finite"},
    {"coordinate infinite", [](LevelWithBlock& l) { l.putF32(l.vertex(5), -kInfinity); },
     "face 3: corner coordinate not finite"},
    {"neighbour past the faces", [](LevelWithBlock& l) { l.put16(l.face(1) + 6 + 2, 4); },
     "face 1: neighbour index past the face count"},
    {"neighbour not naming it back", [](LevelWithBlock& l) { l.put16(l.face(0) + 6 + 2, 2); },
     "face 0: neighbour does not name it back across an edge of the same corners"},
    {"face its own neighbour", [](LevelWithBlock& l) { l.put16(l.face(0) + 6, 0); },
     "face 0: face is its own neighbour"},
};

class LevelNavMeshCheck : public testing::TestWithParam<BrokenBlock> {};

TEST_P(LevelNavMeshCheck, RefusesTheRecordWithTheReason)
{
    LevelWithBlock level;
    // The untouched record has to pass first; otherwise the reason found below might not come from
    // the damage.
    ASSERT_EQ(checkLevelNavMesh(level.bytes(), level.size), nullptr);
    GetParam().damage(level);
    const char* reason = checkLevelNavMesh(level.bytes(), level.size);
    ASSERT_NE(reason, nullptr);
    EXPECT_NE(std::string(reason).find(GetParam().reason), std::string::npos) << reason;
}

INSTANTIATE_TEST_SUITE_P(Blocks, LevelNavMeshCheck, testing::ValuesIn(kBrokenBlocks),
                         caseNameOf<BrokenBlock>);

// The failed load ends the process with code 3, so EXPECT_EXIT runs it in a child process and
// matches the text against what the child wrote to standard error.
TEST(LevelNavMeshDeathTest, ABadBlockEndsTheLoadNamingTheFile)
{
    TempDir folder;
    installLevelNavMeshCheck();
    installLevelNavMeshCheck(); // a second call adds no second hook
    LevelWithBlock level;
    // Neighbour 2 is a valid face index, so it gets past the range test and fails only because
    // face 2 does not name face 0 back.
    level.put16(level.face(0) + 6 + 2, 2);
    level.writeFile("bad.res");
    EXPECT_EXIT(loadResourceFile("bad.res", 0, true, nullptr), testing::ExitedWithCode(3),
                "load of \"bad.res\" failed: navigation mesh: face 0: neighbour does not name it back");
}

TEST(LevelNavMesh, AGoodBlockPassesTheLoad)
{
    TempDir folder;
    // Installed here as well, so the test does not depend on another one having run before it in
    // the same process.
    installLevelNavMeshCheck();
    LevelWithBlock level;
    level.writeFile("good.res");
    ResourceFile* file = loadResourceFile("good.res", 0, true, nullptr);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->state(), RESOURCE_FILE_LOADED);
    file->release();
}

} // namespace
