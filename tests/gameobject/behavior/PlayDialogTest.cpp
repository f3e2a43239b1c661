// The dialogue behaviour through the fixed step: a line from a loaded 'wave' resource plays on the
// loopback device while a character's jaw bone follows the line's lip data, and the behaviour's
// end gives the jaw back and lets the voice go.
#include "gameobject/behavior/PlayDialog.h"

#include "audio/SoundVoices.h"
#include "body/BodyInstance.h"
#include "body/CharacterKind.h"
#include "body/Critter.h"
#include "core/Matrix.h"
#include "core/ResourceManager.h"
#include "gameobject/GameObject.h"
#include "gameobject/ObjectMessage.h"
#include "gameobject/behavior/BehaviorCommand.h"
#include "gameobject/behavior/BehaviorFactory.h"
#include "platform/os/LowArena.h"
#include "scene/nodes/SoundFxNodes.h"
#include "script/LuaRef.h"
#include "script/ScriptState.h"
#include "tests/audio/AudioTestSupport.h"
#include "tests/support/ResourceFiles.h"
#include "tests/support/Scripts.h"
#include "tests/support/TempDir.h"
#include "tools/resbuild/BodyWriter.h"

#include <lua.hpp>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

namespace {

constexpr f32 kFrame = 1.0f / kTicksPerSecond;
constexpr f32 kDegrees = 3.14159265f / 180.0f;
const Vec3 kJawAt = {0.0f, 0.1f, -0.1f};

// Resource bytes in low memory, as the loader keeps them.
struct LowBody {
    explicit LowBody(const resbuild::ResourceData& data) : block(os::lowAlloc(data.size() + 32, 32))
    {
        std::memcpy(block, data.bytes().data(), data.size());
    }
    ~LowBody() { os::lowFree(block); }
    const BodyResource* body() const { return static_cast<const BodyResource*>(block); }
    void* block;
};

resbuild::BodyBoneDesc bone(const char* name, int parent, const Vec3& at,
                            std::array<f32, 4> rotation = {0, 0, 0, 1})
{
    resbuild::BodyBoneDesc written;
    written.name = name;
    written.parent = parent;
    written.position = {at.x, at.y, at.z};
    written.rotation = rotation;
    return written;
}

// A head with a jaw; the jaw's rest rotation and name as the test asks.
resbuild::BodyDescription headBody(const char* jawName = "head_jaw",
                                   std::array<f32, 4> jawRotation = {0, 0, 0, 1})
{
    resbuild::BodyDescription body;
    body.bones = {bone("head", -1, {0, 0, 1.6f}), bone(jawName, 0, kJawAt, jawRotation)};
    return body;
}

// A speaking character: a game object whose critter carries the body.
class Speaker final : public GameObject {
public:
    explicit Speaker(const resbuild::BodyDescription* description, const char* speciesName = "villager",
                     f32 muteFactor = 1.0f)
    {
        clock.secondsPerTick = kFrame;
        clock.tickRate = f32(kTicksPerSecond);
        std::strncpy(species.name, speciesName, sizeof species.name - 1);
        species.lipsyncMuteFactor = muteFactor;
        if (!description)
            return;
        block = std::make_unique<LowBody>(resbuild::writeBody(*description));
        AnimatedThingInit init;
        init.species = &species;
        init.scheduler = &clock;
        critter = std::make_unique<Critter>(init);
        critter->create(0, block->body(), -1, nullptr);
        critter->primaryInstance()->resetToBind();
    }
    ~Speaker() override { destroyAllStacks(); } // the behaviours go before the body they hold

    const char* getTypeName() const override { return "Speaker"; }
    ZUvoCritter* getCritter() const override { return critter.get(); }
    BonePose& jaw(const char* name = "head_jaw") { return *critter->primaryInstance()->findBone(name); }

    Scheduler clock;
    ZUvoSpecies species;
    std::unique_ptr<LowBody> block;
    std::unique_ptr<Critter> critter;
};

// Lip data at one loudness for the given seconds, sampled every 0.05 s, peak 200.
resbuild::LipData steadyLips(f32 seconds, u8 loudness)
{
    resbuild::LipData lip;
    lip.duration = seconds;
    lip.period = 0.05f;
    lip.peak = 200;
    lip.samples.assign(size_t(std::lround(seconds / lip.period)), loudness);
    return lip;
}

// The rotation about the axis by the angle, at the jaw's place.
Matrix44 jawTurned(const Vec3& axis, f32 degrees)
{
    Matrix44 expected;
    mat44FromAxisAngle(expected, axis, degrees * kDegrees);
    expected.setRow(3, kJawAt);
    return expected;
}

Matrix44 jawAtRest()
{
    Matrix44 rest;
    mat44FromTranslation(rest, kJawAt);
    return rest;
}

class PlayDialogTest : public LoopbackAudioTest {
protected:
    // The lines' resource file is written in a folder of the test's own: ctest runs these tests
    // side by side.
    TempDir folder;

    void SetUp() override
    {
        LoopbackAudioTest::SetUp();
        prepareBehaviorPools();
        createScriptState();
        // A 1.5 s line whose lips open fully for its first half second, and a line without lips.
        resbuild::ResourceFileWriter writer;
        const resbuild::PcmSamples line = resbuild::sineTone(1.5f, 440.0f, 0.5f, 22050);
        const resbuild::LipData lips = steadyLips(0.5f, 200);
        writer.add("loc/eng/sounds/hello", kSoundDefinitionTag,
                   resbuild::writeSoundDefinition(line, 0, &lips));
        writer.add("loc/eng/sounds/mute", kSoundDefinitionTag, resbuild::writeSoundDefinition(line));
        writeResourceFile("lines.res", writer);
        groups.push_back(createResourceGroup(4 << 20, 16));
        groups.back()->load("lines.res", false, true);
    }
    void TearDown() override
    {
        destroyBehaviorInstances();
        slowMotionSoundFlag = 0;
        closeScriptState();
        LoopbackAudioTest::TearDown();
    }

    // One frame: the sound tick, then the object's behaviours.
    void frames(GameObject& speaker, int count)
    {
        for (int i = 0; i < count; ++i) {
            tick();
            speaker.updateFrame(kFrame);
        }
    }

    static WeakObjectRef<BehaviorBase> say(GameObject& speaker, const char* sound, bool jaw = true,
                                           const char* jawBone = nullptr, const LuaRef& function = LuaRef())
    {
        BehaviorCommand command(PlayDialog::kBehaviorId, nullptr, 1);
        if (sound)
            command.addString(sound);
        command.addFunction(function);
        command.addBool(jaw);
        if (jawBone)
            command.addString(jawBone);
        return speaker.startBehavior(command);
    }
};

// Message 18 starts the line with the jaw on; at the loudest sample the jaw value settles on 1 and
// the jaw has turned 40 degrees about its rest matrix's x row, kept at its place.
TEST_F(PlayDialogTest, TheJawOpensFortyDegreesAtThePeak)
{
    const resbuild::BodyDescription body = headBody();
    Speaker speaker(&body);
    PlayDialogMessage message;
    std::strcpy(message.soundRes, "loc/eng/sounds/hello");
    speaker.handleMessage(message);
    ASSERT_TRUE(speaker.contains(PlayDialog::kBehaviorId));
    frames(speaker, 20);
    EXPECT_TRUE(speaker.jaw().flags & BONE_LOCAL_EXTERNAL) << "the animation leaves the jaw alone";
    EXPECT_TRUE(mat44NearlyEqual(speaker.jaw().local, jawTurned({1, 0, 0}, -40.0f), 1e-5f));
    EXPECT_GT(ticks(5).total(), 0.05) << "the line is heard";
}

// The jaw's axis is the first rest row led by its x component, the species can turn it round, and
// the lip loudness is scaled by the species' mute factor.
TEST_F(PlayDialogTest, TheJawTurnsAboutTheAxisItsRigAndSpeciesGive)
{
    const f32 h = std::sqrt(0.5f);
    struct Case {
        const char* name;
        const char* species;
        f32 muteFactor;
        std::array<f32, 4> jawRotation; // at rest
        const char* jawBone;            // asked for; null: none
        Vec3 axis;
        f32 degrees;
    } cases[] = {
        {"half muted", "villager", 0.5f, {0, 0, 0, 1}, nullptr, {1, 0, 0}, -20.0f},
        {"reversed", "bakle", 1.0f, {0, 0, 0, 1}, nullptr, {1, 0, 0}, 40.0f},
        {"forced to z", "vesk_1", 1.0f, {0, 0, 0, 1}, nullptr, {0, 0, 1}, 40.0f},
        // A quarter turn about z at rest: row 0 is (0, 1, 0), row 1 (-1, 0, 0) leads with x.
        {"row 1", "villager", 1.0f, {0, 0, h, h}, nullptr, {-1, 0, 0}, -40.0f},
        {"an unknown bone falls back", "villager", 1.0f, {0, 0, 0, 1}, "chin", {1, 0, 0}, -40.0f},
    };
    for (const Case& c : cases) {
        const resbuild::BodyDescription body = headBody("head_jaw", c.jawRotation);
        Speaker speaker(&body, c.species, c.muteFactor);
        ASSERT_NE(say(speaker, "loc/eng/sounds/hello", true, c.jawBone).target(), nullptr) << c.name;
        frames(speaker, 20);
        EXPECT_TRUE(mat44NearlyEqual(speaker.jaw().local, jawTurned(c.axis, c.degrees), 1e-5f)) << c.name;
    }
    const resbuild::BodyDescription named = headBody("chin");
    Speaker speaker(&named);
    say(speaker, "loc/eng/sounds/hello", true, "chin");
    frames(speaker, 20);
    EXPECT_TRUE(mat44NearlyEqual(speaker.jaw("chin").local, jawTurned({1, 0, 0}, -40.0f), 1e-5f))
        << "a named bone";
}

// The lips end after half a second, the line a second later: the jaw holds its last pose while
// the line goes on, and once the voice stops the behaviour ends, the jaw back at rest and no
// longer driven, and the voice returned.
TEST_F(PlayDialogTest, TheJawHoldsWhenTheLipsEndEarlyAndIsResetAtTheEnd)
{
    const resbuild::BodyDescription body = headBody();
    Speaker speaker(&body);
    WeakObjectRef<BehaviorBase> line = say(speaker, "loc/eng/sounds/hello");
    frames(speaker, 40);
    const Matrix44 held = speaker.jaw().local;
    EXPECT_TRUE(mat44NearlyEqual(held, jawTurned({1, 0, 0}, -40.0f), 1e-5f));
    frames(speaker, 30);
    EXPECT_NE(line.target(), nullptr) << "the line still plays";
    EXPECT_TRUE(mat44Equal(speaker.jaw().local, held));

    const int ran = tickUntil(
        [&] {
            speaker.updateFrame(kFrame);
            return line.target() == nullptr;
        },
        120);
    EXPECT_LT(ran, 120);
    EXPECT_FALSE(speaker.jaw().flags & BONE_LOCAL_EXTERNAL);
    EXPECT_TRUE(mat44NearlyEqual(speaker.jaw().local, jawAtRest(), 1e-6f));
    tick();
    EXPECT_EQ(SoundVoices::activeCount(), 0);
}

// Ended early, the behaviour stops its voice at once and resets the jaw it turned.
TEST_F(PlayDialogTest, EndingTheBehaviourStopsTheLineAndResetsTheJaw)
{
    const resbuild::BodyDescription body = headBody();
    Speaker speaker(&body);
    auto* line = static_cast<PlayDialog*>(say(speaker, "loc/eng/sounds/hello").target());
    ASSERT_NE(line, nullptr);
    frames(speaker, 10);
    SoundVoice* voice = SoundVoices::fromHandle(line->voice);
    ASSERT_NE(voice, nullptr);
    speaker.destroyAllStacks();
    EXPECT_FALSE(voice->isPlaying());
    EXPECT_TRUE(mat44NearlyEqual(speaker.jaw().local, jawAtRest(), 1e-6f));
    EXPECT_FALSE(speaker.jaw().flags & BONE_LOCAL_EXTERNAL);
    frames(speaker, 2);
    EXPECT_EQ(SoundVoices::activeCount(), 0);
}

// A character that goes while its line plays takes its jaw with it: the line goes on, and neither
// its updates nor its end reach the freed bones.
TEST_F(PlayDialogTest, ACharacterGoneMidLineIsNotTouched)
{
    const resbuild::BodyDescription body = headBody();
    Speaker speaker(&body);
    WeakObjectRef<BehaviorBase> line = say(speaker, "loc/eng/sounds/hello");
    frames(speaker, 5);
    speaker.critter.reset();
    frames(speaker, 5);
    EXPECT_NE(line.target(), nullptr);
    speaker.destroyAllStacks();
    frames(speaker, 2);
    EXPECT_EQ(SoundVoices::activeCount(), 0);
}

// What plays without the jaw moving, and what ends at once.
TEST_F(PlayDialogTest, LinesThatCannotMoveAJawOrCannotPlay)
{
    const resbuild::BodyDescription body = headBody();
    const resbuild::BodyDescription jawless = headBody("nose");
    struct Case {
        const char* name;
        const resbuild::BodyDescription* body;
        const char* sound;
        bool jaw;
        bool plays;
    } cases[] = {
        {"jaw off", &body, "loc/eng/sounds/hello", false, true},
        {"no lip data", &body, "loc/eng/sounds/mute", true, true},
        {"no jaw bone", &jawless, "loc/eng/sounds/hello", true, true},
        {"no character", nullptr, "loc/eng/sounds/hello", true, false},
        {"unknown sound", &body, "loc/eng/sounds/nobody", true, false},
        {"no sound name", &body, nullptr, true, false},
    };
    for (const Case& c : cases) {
        Speaker speaker(c.body);
        WeakObjectRef<BehaviorBase> line = say(speaker, c.sound, c.jaw);
        frames(speaker, 20);
        EXPECT_EQ(line.target() != nullptr, c.plays) << c.name;
        const bool hasJaw = c.body && c.body != &jawless;
        if (hasJaw) {
            EXPECT_TRUE(mat44NearlyEqual(speaker.jaw().local, jawAtRest(), 1e-6f)) << c.name;
        }
        speaker.destroyAllStacks();
        if (hasJaw) {
            EXPECT_FALSE(speaker.jaw().flags & BONE_LOCAL_EXTERNAL) << c.name;
        }
        frames(speaker, 2);
        EXPECT_EQ(SoundVoices::activeCount(), 0) << c.name << ": the voice went back";
    }
}

// The script function hears the line's name once, found or not; in slow motion the line is
// pitched down.
TEST_F(PlayDialogTest, TheScriptFunctionHearsTheNameAndSlowMotionPitchesDown)
{
    ASSERT_EQ(runScript(g_luaState, "heard = ''\nfunction onLine(name) heard = heard .. name .. ';' end\n"),
              "");
    lua_getfield(g_luaState, LUA_GLOBALSINDEX, "onLine");
    const LuaRef function = LuaRef::fromTop(g_luaState);
    Speaker speaker(nullptr);
    say(speaker, "loc/eng/sounds/nobody", false, nullptr, function);
    slowMotionSoundFlag = 1;
    slowMotionPitch = 0.5f;
    auto* line =
        static_cast<PlayDialog*>(say(speaker, "loc/eng/sounds/hello", false, nullptr, function).target());
    EXPECT_EQ(scriptGlobal(g_luaState, "heard"), "loc/eng/sounds/nobody;loc/eng/sounds/hello;");
    ASSERT_NE(line, nullptr);
    EXPECT_FLOAT_EQ(SoundVoices::fromHandle(line->voice)->pitch, -0.175f);
    slowMotionPitch = 1.0f;
}

// The jaw's own motion: half way to the target each step, snapping within 0.001, never past the
// lip data.
TEST(JawMotion, ApproachesTheLoudnessByHalvesAndStopsWithTheLips)
{
    resbuild::LipData lips = steadyLips(0.5f, 100);
    const resbuild::ResourceData data = resbuild::writeSoundDefinition(resbuild::PcmSamples{}, 0, &lips);
    std::vector<u32> words((data.size() + 3) / 4);
    std::memcpy(words.data(), data.bytes().data(), data.size());
    const SoundDefinition& line = *soundDefinition(words.data());
    JawMotion jaw;
    ASSERT_TRUE(jaw.advance(line, 0.1f, 1.0f));
    EXPECT_FLOAT_EQ(jaw.value, 0.25f);
    ASSERT_TRUE(jaw.advance(line, 0.1f, 1.0f));
    EXPECT_FLOAT_EQ(jaw.value, 0.375f);
    for (int i = 0; i < 2; ++i)
        jaw.advance(line, 0.01f, 1.0f);
    jaw.value = 0.4995f;
    ASSERT_TRUE(jaw.advance(line, 0.01f, 1.0f));
    EXPECT_EQ(jaw.value, 0.5f) << "snapped";
    EXPECT_FALSE(jaw.advance(line, 0.3f, 1.0f)) << "past the lips";
    EXPECT_EQ(jaw.value, 0.5f);
}

} // namespace
