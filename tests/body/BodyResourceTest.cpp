/*
 * Checks that bodies and clips written by the resource builder pass their checks and read back
 * through the accessors, and that damaged ones are refused for the right reason. Each refusal test
 * writes a sound resource into a Block, confirms that the check returns null, edits the bytes in
 * place with a function from a table, and runs the check again. A check reports a single reason,
 * so a table entry damages one thing and leaves the rest sound. The ragdoll cases run the same way
 * on a body that carries a packfile, and one test follows a refusal through the loading of a whole
 * resource file.
 */
#include "body/BodyResource.h"
#include "core/Matrix.h"
#include "core/ResourceFile.h"
#include "render/SurfaceShader.h"
#include "tests/body/BodyFixtures.h"
#include "tests/body/RagdollFixtures.h"
#include "tests/support/ResourceFiles.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

using namespace bodytest;

namespace {

// Gives a writable part inside the block, so a change through it is what the next check sees.
// Neither index is tested, so both must exist: the four-bone body has two models, the first with
// two parts.
BodyMeshPart& partOf(BodyResource& body, int model, int part)
{
    return body.model(model)->parts.get()[part];
}

TEST(BodyResource, WrittenBodyReadsBack)
{
    resbuild::BodyDescription description = fourBoneBody();
    // A quaternion takes half the angle, so sin(0.5) and cos(0.5) make a turn of 1 radian about z.
    description.bones[1].rotation = {0.0f, 0.0f, std::sin(0.5f), std::cos(0.5f)};
    description.bones[1].scale = {2.0f, 1.0f, 1.0f};
    description.bones[1].radius = 0.2f;
    Block block(resbuild::writeBody(description));
    // An assertion, not an expectation: the accessors below follow offsets stored in the block,
    // which should not be followed once the check has refused them.
    ASSERT_EQ(checkBodyResource(block.data(), block.size), nullptr);
    const BodyResource& body = block.body();
    ASSERT_EQ(body.boneCount, 4);
    EXPECT_STREQ(body.boneName(2), "arm");
    EXPECT_EQ(body.bone(0).parent, -1);
    EXPECT_EQ(body.bone(2).parent, 1);
    EXPECT_EQ(body.bone(3).parent, 0);
    EXPECT_FLOAT_EQ(body.bone(1).bind[POSE_SCALE], 2.0f);
    EXPECT_FLOAT_EQ(body.bone(1).bind[POSE_RADIUS], 0.2f);
    EXPECT_FLOAT_EQ(body.bone(0).bind[POSE_TRANSLATION + 2], 1.0f);
    // The inverse bind of the arm undoes the chain: the arm's bind position maps to the origin.
    // Arm at (0.2, 0, 0.2) in a spine turned by 1 radian about z and stretched along its x.
    const Matrix44& inverse = body.bone(2).inverseBind;
    const f32 c = std::cos(1.0f), s = std::sin(1.0f);
    // The spine's scale applies to the arm's offset before its rotation does, so x becomes 0.2 * 2
    // = 0.4 while z stays 0.2.
    const f32 local[3] = {0.2f * 2.0f, 0.0f, 0.2f};
    // Turned by 1 radian, the offset gives about (0.216, 0.337), and the height is 1.3 + 0.2 =
    // 1.5.
    const f32 world[3] = {local[0] * c - local[1] * s, local[0] * s + local[1] * c, 1.3f + local[2]};
    for (int col = 0; col < 3; ++col) {
        // Points are row vectors here: the sum starts with the translation in row 3 and adds each
        // coordinate times its row. Using columns instead would test the transpose.
        f32 v = inverse.m[3][col];
        for (int r = 0; r < 3; ++r)
            v += world[r] * inverse.m[r][col];
        EXPECT_NEAR(v, 0.0f, 1e-5f) << col;
    }
    ASSERT_EQ(body.markerCount, 2);
    EXPECT_STREQ(body.markerName(1), "m_hand");
    EXPECT_FLOAT_EQ(body.marker(1).defaults[POSE_TRANSLATION + 2], 1.5f);
    ASSERT_NE(body.rootMotion(), nullptr);
    EXPECT_STREQ(body.rootMotion()->name.get(), "m_anchor");
    ASSERT_EQ(body.valueCount, 2);
    EXPECT_EQ(body.value(1).defaultValue, 0.5f);
    ASSERT_EQ(body.linkCount, 2);
    EXPECT_EQ(body.link(0).other, 1);
    // This body has no ragdoll, and a reference to nothing reads as null. The ragdoll tests
    // further down therefore build a different body.
    EXPECT_EQ(body.ragdollPackfile.get(), nullptr);
    ASSERT_EQ(body.modelCount, 2);
    const BodyModel& fine = *body.model(0);
    EXPECT_EQ(fine.vertexFormat, 1u);
    ASSERT_EQ(fine.partCount, 2);
    const BodyMeshPart& part = fine.parts.get()[0];
    // Vertices name bones by their position in the part's palette, and the palette maps that
    // position to a bone of the body: here position 1 is bone 1.
    EXPECT_EQ(part.paletteSize, 2);
    EXPECT_EQ(part.paletteBones()[1], 1);
    EXPECT_EQ(part.vertexCount, 3);
    EXPECT_EQ(part.indexCount, 3);
    ASSERT_NE(part.material.get(), nullptr);
    EXPECT_FLOAT_EQ(part.material.get()->colour[0], 1.0f);
    EXPECT_EQ(fine.parts.get()[1].material.get(), nullptr);
    // The skinned vertex: position at 0, palette positions at 56.
    EXPECT_EQ(part.vertices.get()[56 + 60 * 2], 1);
}

TEST(BodyResource, NameLookupsFindTheFirstExactMatch)
{
    Block block(resbuild::writeBody(fourBoneBody()));
    const BodyResource& body = block.body();
    EXPECT_EQ(body.findBoneIndex("tail"), 3);
    EXPECT_EQ(body.findBoneIndex("tail"), 3); // the cached index
    EXPECT_EQ(body.findBoneIndex("hips"), 0);
    // The comparison is case-sensitive, and a name without a match gives -1.
    EXPECT_EQ(body.findBoneIndex("Hips"), -1);
    EXPECT_EQ(body.findMarkerIndex("m_hand"), 1);
    EXPECT_EQ(body.findMarkerIndex("m_head"), -1);
    // A cache from a larger body is not used on a smaller one.
    resbuild::BodyDescription small;
    small.bones = {bone("root", -1, 0, 0, 0)};
    Block other(resbuild::writeBody(small));
    // The index 3 remembered from the other block lies past this body's only bone, so it has to be
    // held against the bone count before the name there is read.
    EXPECT_EQ(other.body().findBoneIndex("tail"), -1);
    EXPECT_EQ(other.body().findBoneIndex("root"), 0);
}

// One way to spoil a sound body. The function gets the body to edit and the block for its start
// and size, which offsets to the edges are worked out from. The reason is compared whole for plain
// bodies, but only as a prefix for ragdolls.
struct BodyDamage {
    const char* what;
    std::function<void(BodyResource&, const Block&)> damage;
    const char* reason;
};

// Points a self-relative field at a byte offset from the start of the block.
template <typename T> void pointAt(RelPtr<T>& field, const Block& block, s64 offset)
{
    // The stored offset counts from the field's own address, so the field's position is subtracted
    // from the target: a field at byte 40 aimed at byte 100 stores 60. Targets below 0 or past the
    // end are accepted, as many cases need to point outside.
    field.offset =
        s32(offset - (reinterpret_cast<const u8*>(&field) - reinterpret_cast<const u8*>(block.data())));
}

class BodyCheckTest : public testing::TestWithParam<BodyDamage> {};

TEST_P(BodyCheckTest, RefusesDamagedBodies)
{
    Block block(resbuild::writeBody(fourBoneBody()));
    // Without this first check a refusal could come from the fixture itself rather than from the
    // damage.
    ASSERT_EQ(checkBodyResource(block.data(), block.size), nullptr);
    GetParam().damage(block.body(), block);
    const char* reason = checkBodyResource(block.data(), block.size);
    ASSERT_NE(reason, nullptr) << GetParam().what;
    EXPECT_STREQ(reason, GetParam().reason);
}

// The accessors return const references, which is why many cases cast before writing. Some values
// sit right at a limit: a palette of 16 is the first above 15, and bone 4 the first that a
// four-bone body lacks. Others show which test answers first: 4000 bones are refused because they
// do not fit in the block, while 100000 markers already exceed what references can reach. An
// offset of 1 marks a reference to nothing, which is not allowed for a name.
const BodyDamage kBodyDamages[] = {
    {"negative bone count", [](BodyResource& b, const Block&) { b.boneCount = -1; },
     "the body has a negative count"},
    {"negative value count", [](BodyResource& b, const Block&) { b.valueCount = -2; },
     "the body has a negative count"},
    {"bones past the end", [](BodyResource& b, const Block&) { b.boneCount = 4000; },
     "the bones lie outside the body"},
    {"bones before the start", [](BodyResource& b, const Block& k) { pointAt(b.bones, k, -160); },
     "the bones lie outside the body"},
    {"bone name past the end",
     [](BodyResource& b, const Block& k) { pointAt(const_cast<BoneDef&>(b.bone(1)).name, k, k.size); },
     "a bone's name lies outside the body or is not terminated"},
    {"bone name not terminated",
     [](BodyResource& b, const Block& k) {
         auto* bytes = reinterpret_cast<u8*>(const_cast<void*>(k.data()));
         // The name begins inside the block, on its last byte, but that byte is no longer zero, so
         // a search for the terminator has to stop at the block's end and report failure.
         bytes[k.size - 1] = 'x';
         pointAt(const_cast<BoneDef&>(b.bone(1)).name, k, k.size - 1);
     },
     "a bone's name lies outside the body or is not terminated"},
    {"bone name of none",
     [](BodyResource& b, const Block&) { const_cast<BoneDef&>(b.bone(2)).name.offset = 1; },
     "a bone's name lies outside the body or is not terminated"},
    {"marker name of none",
     [](BodyResource& b, const Block&) { const_cast<MarkerDef&>(b.marker(1)).name.offset = 1; },
     "a marker's name lies outside the body or is not terminated"},
    {"parent after child", [](BodyResource& b, const Block&) { const_cast<BoneDef&>(b.bone(1)).parent = 2; },
     "a bone's parent does not come before it"},
    {"bone its own parent", [](BodyResource& b, const Block&) { const_cast<BoneDef&>(b.bone(1)).parent = 1; },
     "a bone's parent does not come before it"},
    {"parent below -1", [](BodyResource& b, const Block&) { const_cast<BoneDef&>(b.bone(0)).parent = -2; },
     "a bone's parent does not come before it"},
    {"markers past the end", [](BodyResource& b, const Block&) { b.markerCount = 100000; },
     "the body has more bones or markers than references reach"},
    {"marker name outside",
     [](BodyResource& b, const Block& k) { pointAt(const_cast<MarkerDef&>(b.marker(0)).name, k, -4); },
     "a marker's name lies outside the body or is not terminated"},
    {"root motion outside",
     [](BodyResource& b, const Block& k) { pointAt(b.rootMotionMarker, k, k.size - 8); },
     "the root-motion marker lies outside the body"},
    {"link to nowhere", [](BodyResource& b, const Block&) { const_cast<LinkDef&>(b.link(1)).other = 2; },
     "a link names a link that does not exist"},
    {"values past the end", [](BodyResource& b, const Block& k) { b.valueCount = s32(k.size); },
     "the values lie outside the body"},
    {"model table outside", [](BodyResource& b, const Block& k) { pointAt(b.models, k, k.size - 4); },
     "the model table lies outside the body"},
    {"model outside",
     [](BodyResource& b, const Block& k) {
         // Changes the second entry of the model table, so the check has to go through the entries
         // one by one and not stop at the table's own range.
         pointAt(const_cast<RelPtr<BodyModel>&>(b.models.get()[1]), k, k.size + 64);
     },
     "a model lies outside the body"},
    {"unknown vertex format", [](BodyResource& b, const Block&) { b.model(1)->vertexFormat = 6; },
     "a model's vertex format is unknown"},
    {"negative part count", [](BodyResource& b, const Block&) { b.model(0)->partCount = -1; },
     "a model has a negative part count"},
    {"parts past the end", [](BodyResource& b, const Block&) { b.model(0)->partCount = 1000; },
     "a model's parts lie outside the body"},
    {"palette of 16", [](BodyResource& b, const Block&) { partOf(b, 0, 0).paletteSize = 16; },
     "a part's palette holds more than 15 bones"},
    {"negative palette", [](BodyResource& b, const Block&) { partOf(b, 0, 0).paletteSize = -1; },
     "a part's palette holds more than 15 bones"},
    {"palette bone past the count",
     [](BodyResource& b, const Block&) { const_cast<s32*>(partOf(b, 0, 0).paletteBones())[1] = 4; },
     "a part's palette names a bone that does not exist"},
    {"palette outside",
     [](BodyResource& b, const Block& k) { pointAt(partOf(b, 0, 1).palette, k, k.size - 4); },
     "a part's palette lies outside the body"},
    {"negative vertex count", [](BodyResource& b, const Block&) { partOf(b, 1, 0).vertexCount = -3; },
     "a part has a negative vertex or index count"},
    {"vertices past the end",
     [](BodyResource& b, const Block& k) { partOf(b, 1, 0).vertexCount = s32(k.size); },
     "a part's vertices lie outside the body"},
    {"index past the vertices", [](BodyResource& b, const Block&) { partOf(b, 0, 1).vertexCount = 2; },
     "a part's index is not below its vertex count"},
    {"indices without data", [](BodyResource& b, const Block&) { partOf(b, 0, 0).indices.offset = 1; },
     "a part's indices lie outside the body"},
    {"shader outside",
     [](BodyResource& b, const Block& k) { pointAt(partOf(b, 0, 0).material, k, k.size - 40); },
     "a part's surface shader lies outside the body"},
    {"shader layers outside",
     [](BodyResource& b, const Block&) { partOf(b, 0, 0).material.get()->layerCount = 50; },
     "a part's surface shader layers or textures lie outside the body"},
};

INSTANTIATE_TEST_SUITE_P(BodyResource, BodyCheckTest, testing::ValuesIn(kBodyDamages));

// The ragdoll's packfile record, reached through the header.
PhysicsPackfileResource& ragdollRecord(BodyResource& body)
{
    // The const is cast away so that cases can edit the record in place. It may be called only on
    // a body with a ragdoll, since the field reads as null otherwise and is dereferenced here.
    return *const_cast<PhysicsPackfileResource*>(
        static_cast<const PhysicsPackfileResource*>(body.ragdollPackfile.get()));
}

// The first two cases spoil the reference to the record, and a record two bytes off its alignment
// gets the same reason as one outside the body. The others keep the record and spoil what it
// describes. A size equal to the whole block cannot fit, because the packfile starts part of the
// way in.
const BodyDamage kRagdollDamages[] = {
    {"record past the end",
     [](BodyResource& b, const Block& k) { pointAt(b.ragdollPackfile, k, k.size - 4); },
     "the ragdoll record lies outside the body"},
    {"record off its word", [](BodyResource& b, const Block&) { b.ragdollPackfile.offset += 2; },
     "the ragdoll record lies outside the body"},
    {"packfile longer than the body", [](BodyResource& b, const Block& k) { ragdollRecord(b).size = k.size; },
     "the ragdoll packfile: the packfile lies outside the resource"},
    {"packfile before its record", [](BodyResource& b, const Block&) { ragdollRecord(b).offset = -64; },
     "the ragdoll packfile: the packfile lies outside the resource"},
    {"packfile without its magic",
     [](BodyResource& b, const Block&) {
         PhysicsPackfileResource& record = ragdollRecord(b);
         // The record's offset counts from the offset field itself, so this lands on the
         // packfile's first byte. Flipping all its bits guarantees a different value, whatever the
         // byte was.
         reinterpret_cast<u8*>(&record.offset)[record.offset] ^= 0xFF;
     },
     "the ragdoll packfile: bad packfile"},
};

class RagdollCheckTest : public testing::TestWithParam<BodyDamage> {};

TEST_P(RagdollCheckTest, RefusesARagdollPackfileThatIsNotWhollyInsideOrDoesNotLoad)
{
    Block block(resbuild::writeBody(ragdolltest::chain({"hips", "spine"})));
    // The damage functions dereference the record, so a fixture without one has to stop the test
    // here.
    ASSERT_FALSE(block.body().ragdollPackfile.isNone());
    ASSERT_EQ(checkBodyResource(block.data(), block.size), nullptr);
    GetParam().damage(block.body(), block);
    const char* reason = checkBodyResource(block.data(), block.size);
    ASSERT_NE(reason, nullptr) << GetParam().what;
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // text begins with the expected reason. The packfile's own message may go on after it.
    EXPECT_EQ(std::string(reason).rfind(GetParam().reason, 0), 0u) << reason;
}

INSTANTIATE_TEST_SUITE_P(BodyResource, RagdollCheckTest, testing::ValuesIn(kRagdollDamages));

TEST(BodyResource, ShortOrEmptyBodies)
{
    Block block(resbuild::writeBody(fourBoneBody()));
    // The counts and references are in the header, so the size has to be tested before any of them
    // is read. Four bytes short is enough to be refused.
    EXPECT_STREQ(checkBodyResource(block.data(), sizeof(BodyResource) - 4),
                 "the body is shorter than its header");
    // A body of nothing but a header is sound: no bones, markers, values, links or models.
    Block empty(resbuild::writeBody({}));
    EXPECT_EQ(checkBodyResource(empty.data(), empty.size), nullptr);
}

TEST(BodyResourceDeathTest, DamagedBodyIsRefusedAsItsFileLoads)
{
    TempDir dir;
    resbuild::ResourceData body = resbuild::writeBody(fourBoneBody());
    Block block(body);
    // The block is used only to find where bone 1's parent lies. The edit is then made at the same
    // byte offset in the unwritten resource, which goes into the file.
    const u32 parentField = u32(reinterpret_cast<const u8*>(&block.body().bone(1).parent) -
                                reinterpret_cast<const u8*>(block.data()));
    // Setting the low three bits turns a parent of 0 into 7, which does not come before bone 1.
    // Or-ing keeps the other bits of the word as they were.
    body.setU32(parentField, body.u32At(parentField) | 0x7);
    resbuild::ResourceFileWriter writer;
    writer.add("characters/broken/body", makeResourceTag("body"), body);
    writeResourceFile("bodies.res", writer);
    // EXPECT_EXIT runs the load in a process of its own, so the exit with code 3 does not end the
    // test run. The message on standard error has to carry the file's name, the resource's type
    // and the check's reason.
    EXPECT_EXIT(loadResourceFile("bodies.res", 0, true, nullptr), testing::ExitedWithCode(3),
                "load of \"bodies.res\" failed: body: a bone's parent does not come before it");
}

// ---- Clips.

resbuild::AnimationDescription threeTrackClip()
{
    // The source of both the read-back test and the damage cases, which depend on its shape: bone
    // track 0 has four animated components and two keys, and bone track 1 has one constant and two
    // animated components with a single key. A change here can make a damage case harmless or
    // alter the reason it gets.
    resbuild::AnimationDescription clip;
    clip.length = 2.0f;
    resbuild::AnimTrackDesc rotation;
    rotation.target = "spine";
    rotation.firstComponent = 0;
    rotation.times = {60, 120};
    rotation.keys = {{0, 0, 0, 1}, {0, 0, 0.6f, 0.8f}};
    resbuild::AnimTrackDesc move;
    move.target = "hips";
    move.firstComponent = 8;
    move.wide = true;
    // Constants come before the animated components, so from component 8 on the track gives x =
    // 0.5, then y = 1 and z = -1 from its key.
    move.constants = {0.5f};
    move.times = {30};
    move.keys = {{1.0f, -1.0f}};
    clip.boneTracks = {rotation, move};
    clip.markerTracks = {rawTrack("m_anchor", 8, {60}, {0, 0, 0, 1024})};
    clip.values = {{1, {{0.0f, 0.0f, 0.0f, 0.0f}, {2.0f, 4.0f, 0.0f, 0.0f}}, 0, 0}};
    return clip;
}

TEST(Animation, WrittenClipReadsBack)
{
    Block block(resbuild::writeAnimation(threeTrackClip()));
    ASSERT_EQ(checkAnimation(block.data(), block.size), nullptr);
    const Animation& clip = block.clip();
    EXPECT_EQ(clip.length, 2.0f);
    ASSERT_EQ(clip.boneTrackCount, 2);
    const AnimTrack& rotation = *clip.boneTrack(0);
    EXPECT_STREQ(rotation.name.get(), "spine");
    EXPECT_EQ(rotation.outputCount(), 4);
    f32 out[4];
    // The cache is carried from one call to the next and even to another track, so sample() has to
    // treat it as a hint. The time going back from 120 to 30 shows that a remembered position past
    // the wanted key is given up.
    u16 cache = 0;
    rotation.sample(120.0f, kPoseComponentSteps[0], cache, out);
    EXPECT_NEAR(out[2], 0.6f, 1.0f / 32000.0f);
    EXPECT_NEAR(out[3], 0.8f, 1.0f / 32000.0f);
    rotation.sample(30.0f, kPoseComponentSteps[0], cache, out); // the first segment holds the first key
    EXPECT_NEAR(out[3], 1.0f, 1.0f / 32000.0f);
    const AnimTrack& move = *clip.boneTrack(1);
    EXPECT_TRUE(move.wide());
    EXPECT_EQ(move.firstComponent(), 8);
    // The steps are chosen by the track's first component, 8 here and 0 for the rotation. This
    // track is wide, so its values are compared as plain floats and not within a quantisation step
    // of 1/32000.
    move.sample(30.0f, kPoseComponentSteps[8], cache, out);
    EXPECT_FLOAT_EQ(out[0], 0.5f);
    EXPECT_FLOAT_EQ(out[1], 1.0f);
    EXPECT_FLOAT_EQ(out[2], -1.0f);
    ASSERT_EQ(clip.markerTrackCount, 1);
    EXPECT_STREQ(clip.markerTrack(0)->name.get(), "m_anchor");
    ASSERT_EQ(clip.valueTrackCount, 1);
    const AnimCurve& curve = *clip.valueTrack(0);
    EXPECT_EQ(curve.channel, 1);
    int cursor = -1;
    // The time of 1 lies halfway between the keys (0, 0) and (2, 4), so the curve gives 2.
    EXPECT_NEAR(curve.evaluate(1.0f, cursor), 2.0f, 1e-4f);
    ASSERT_NE(clip.mask(), nullptr);
    // The mask tells which values the clip drives. Its only curve drives value 1, so entry 0 stays
    // clear and entry 1 is set.
    EXPECT_EQ(clip.mask()[0], 0);
    EXPECT_NE(clip.mask()[1], 0);
}

struct ClipDamage {
    const char* what;
    std::function<void(Animation&, const Block&)> damage;
    const char* reason;
};

// Gives a writable track inside the block. The table entry must not be a reference to nothing,
// since boneTrack() returns null for those and the result is dereferenced.
AnimTrack& boneTrackOf(Animation& clip, int i)
{
    return const_cast<AnimTrack&>(*clip.boneTrack(i));
}

u16 flagsWith(u16 flags, u16 mask, int shift, int value)
{
    // Clears the field before writing it, since or-ing alone would mix the old and new values.
    // With mask 15, shift 8 and value 10, flags of 0x0835 become 0x0A35. The value is not masked,
    // so it must fit the field or it spills into the bits above.
    return u16((flags & ~(mask << shift)) | (value << shift));
}

class ClipCheckTest : public testing::TestWithParam<ClipDamage> {};

TEST_P(ClipCheckTest, RefusesDamagedClips)
{
    Block block(resbuild::writeAnimation(threeTrackClip()));
    ASSERT_EQ(checkAnimation(block.data(), block.size), nullptr);
    GetParam().damage(block.clip(), block);
    const char* reason = checkAnimation(block.data(), block.size);
    ASSERT_NE(reason, nullptr) << GetParam().what;
    EXPECT_STREQ(reason, GetParam().reason);
}

// Damage to the clip of threeTrackClip, in its counts, tables, tracks, value curve, mask and
// length. A count made too large is caught through its table's range, and this also holds for link
// tracks, which the clip does not have. Length has to be finite and not negative, so NaN and -1
// share a reason.
const ClipDamage kClipDamages[] = {
    {"negative bone tracks", [](Animation& c, const Block&) { c.boneTrackCount = -1; },
     "a clip has a negative track count"},
    {"marker table past the end", [](Animation& c, const Block& k) { c.markerTrackCount = s32(k.size); },
     "a track table lies outside the clip"},
    {"track outside",
     [](Animation& c, const Block& k) {
         // The entry points four bytes before the end: the track begins inside the clip but has no
         // room for its header.
         pointAt(const_cast<RelPtr<const AnimTrack>&>(c.boneTracks.get()[0]), k, k.size - 4);
     },
     "a track lies outside the clip"},
    {"track name outside", [](Animation& c, const Block& k) { pointAt(boneTrackOf(c, 0).name, k, k.size); },
     "a track's name lies outside the clip or is not terminated"},
    {"track name of none", [](Animation& c, const Block&) { boneTrackOf(c, 1).name.offset = 1; },
     "a track's name lies outside the clip or is not terminated"},
    {"five components",
     [](Animation& c, const Block&) {
         AnimTrack& t = boneTrackOf(c, 0);
         // The rotation already animates four components, so one constant more makes five.
         t.flags = flagsWith(t.flags, 7, kTrackConstantCountShift, 1);
     },
     "a track covers more than four components or runs past component 12"},
    {"past component 12",
     [](Animation& c, const Block&) {
         AnimTrack& t = boneTrackOf(c, 1);
         // The track covers three components, so starting at 10 it would end at 10 + 3 = 13, past
         // the limit of 12.
         t.flags = flagsWith(t.flags, 15, kTrackFirstComponentShift, 10);
     },
     "a track covers more than four components or runs past component 12"},
    {"empty track at component 12",
     [](Animation& c, const Block&) {
         AnimTrack& t = boneTrackOf(c, 1);
         // Replaces all the flags, leaving a track without constants or animated components. Its
         // end, 12 + 0, is not past 12, so the refusal shows that the first component is tested by
         // itself as well.
         t.flags = u16(12 << kTrackFirstComponentShift);
         t.keyCount = 0;
     },
     "a track covers more than four components or runs past component 12"},
    {"mask without its components",
     [](Animation& c, const Block&) {
         AnimTrack& t = boneTrackOf(c, 1);
         // The mask is left with one bit while the track still animates two components.
         t.flags = u16((t.flags & ~kTrackAnimatedMask) | 0x1);
     },
     "a track's animated mask does not match its animated components"},
    {"mask past the outputs",
     [](Animation& c, const Block&) {
         AnimTrack& t = boneTrackOf(c, 1);
         // Bit 3 stands for a fourth output, and this track has three.
         t.flags = u16(t.flags | 0x8);
     },
     "a track's animated mask does not match its animated components"},
    {"keys past the end", [](Animation& c, const Block&) { boneTrackOf(c, 1).keyCount = 5000; },
     "a track's keys lie outside the clip"},
    {"key times not rising",
     [](Animation& c, const Block&) {
         AnimTrack& t = boneTrackOf(c, 0);
         // The key times follow the track's header directly. The second becomes 60, equal to the
         // first, which shows that times must rise strictly and that a repeat is refused.
         reinterpret_cast<u16*>(&t + 1)[1] = 60;
     },
     "a track's key times do not rise"},
    {"value curve outside",
     [](Animation& c, const Block& k) {
         pointAt(const_cast<RelPtr<const AnimCurve>&>(c.valueTracks.get()[0]), k, k.size - 8);
     },
     "a value curve lies outside the clip"},
    {"mask missing", [](Animation& c, const Block&) { c.valueMask.offset = 1; },
     "the value mask does not reach the highest value a curve drives"},
    {"mask short of the target",
     [](Animation& c, const Block&) { const_cast<AnimCurve*>(c.valueTrack(0))->channel = 200; },
     "the value mask does not reach the highest value a curve drives"},
    {"length not a number", [](Animation& c, const Block&) { c.length = NAN; },
     "the clip's length is not a finite number of seconds"},
    {"negative length", [](Animation& c, const Block&) { c.length = -1.0f; },
     "the clip's length is not a finite number of seconds"},
    {"link table outside", [](Animation& c, const Block&) { c.linkTrackCount = 3; },
     "a track table lies outside the clip"},
};

INSTANTIATE_TEST_SUITE_P(Animation, ClipCheckTest, testing::ValuesIn(kClipDamages));

TEST(Animation, TableEntriesOfNoneAreSkipped)
{
    Block block(resbuild::writeAnimation(threeTrackClip()));
    Animation& clip = block.clip();
    // A table entry of nothing is sound, unlike a name of nothing. Code that goes through the
    // tracks must therefore expect null from boneTrack() at an index below the count.
    const_cast<RelPtr<const AnimTrack>&>(clip.boneTracks.get()[0]).offset = 1;
    EXPECT_EQ(checkAnimation(block.data(), block.size), nullptr);
    EXPECT_EQ(clip.boneTrack(0), nullptr);
}

} // namespace
