#include "physics/PhysicsContactListener.h"
#include "physics/PhysicsWorld.h"
#include "tests/physics/PhysicsTestSupport.h"
#include "tests/physics/ScriptTables.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <utility>

namespace {

struct FakeVoice : ContactSoundVoice {
    bool isPlaying() const override { return playing; }
    bool isPositional() const override { return true; }
    void setPosition(const Vec3& p) override { position = p; }
    void setStartDelay(f32 seconds) override { delay = seconds; }
    void returnToPoolWhenDone() override { pooled = true; }
    void setVolume(f32 decibels) override { volume = decibels; }
    void setPitch(f32 octaves) override { pitch = octaves; }
    void setMinDistance(f32 metres) override { nearDistance = metres; }
    void setMaxDistance(f32 metres) override { farDistance = metres; }
    void stopAndRelease() override
    {
        // The object stays alive in FakeVoices after its release, so a test can still read stopped
        // and the last volume.
        playing = false;
        stopped = true;
    }

    std::string sound;
    u32 flags = 0;
    Vec3 position = {0, 0, 0};
    // The odd starting values differ from what the tests expect, so a setter that was not called
    // shows up as a failed check.
    f32 delay = -1, volume = 99, pitch = 99, nearDistance = 0, farDistance = 0;
    bool pooled = false, playing = true, stopped = false;
};

// The listener's voices pointer is static, so one of these at a time: a second would replace the
// first and clear the pointer when it goes.
struct FakeVoices : ContactSoundVoices {
    FakeVoices() { PhysicsContactListener::setVoices(this); }
    ~FakeVoices() override { PhysicsContactListener::setVoices(nullptr); }
    const void* findSound(const char* name) override
    {
        auto it = sounds.find(name);
        // The handle is the address of the name inside the set. Set nodes do not move, so it stays
        // valid, and make() casts it back to a string.
        return it == sounds.end() ? nullptr : &*it;
    }
    ContactSoundVoice* start(const void* sound, u32 flags) override { return make(sound, flags); }
    ContactSoundVoice* startAt(u32 flags, const void* sound, const Vec3& at, f32) override
    {
        FakeVoice* voice = make(sound, flags);
        voice->position = at;
        return voice;
    }
    FakeVoice* make(const void* sound, u32 flags)
    {
        voices.push_back(std::make_unique<FakeVoice>());
        // The cast is valid for handles from findSound() alone, since those point at a
        // std::string.
        voices.back()->sound = *static_cast<const std::string*>(sound);
        voices.back()->flags = flags;
        return voices.back().get();
    }
    FakeVoice* last() const { return voices.empty() ? nullptr : voices.back().get(); }

    std::set<std::string> sounds = {"clang", "a", "b", "scrape", "rumble", "thud", "hum"};
    // Held by pointer so that voices already handed out keep their address when the vector grows.
    // Stopped voices stay in, so the size counts the starts so far.
    std::vector<std::unique_ptr<FakeVoice>> voices;
};

// The first index is the moving body's material and the second its partner's. Row 0 serves bodies
// without a material, and a soundHit may be one name or a list of names.
const char* const kMaterialSounds = R"(materialSounds = {
    [1] = { [2] = { soundHit = "clang", velocityMin = 0, velocityMax = 10, pitchMin = 0, pitchMax = 12,
                    volumeMin = 0, volumeMax = 10, massMin = 0, massMax = 100, minDistance = 2, maxDistance = 30,
                    soundDrag = "scrape", soundRoll = "rumble" },
            [4] = { soundHit = { "a", "b" } } },
    [0] = { [3] = { soundHit = "thud" }, [0] = { soundDrag = "hum" } },
})";

// The caller owns the reference it gets and must remove it. The local reference to the shape is
// given up once the body has been made from it.
phys::RigidBody* makeBody(phys::MotionType motion, f32 mass = 50)
{
    phys::RigidBodyInfo info;
    info.shape = phys::Shape::createBox({0.5f, 0.5f, 0.5f});
    info.motionType = motion;
    info.mass = mass;
    phys::RigidBody* body = phys::RigidBody::create(info);
    info.shape->removeReference();
    return body;
}

struct Bodies {
    Bodies(u64 movingMaterial, u64 partnerMaterial, phys::MotionType partnerMotion = phys::MOTION_DYNAMIC)
        : moving(makeBody(phys::MOTION_DYNAMIC)), partner(makeBody(partnerMotion))
    {
        // Of two dynamic bodies the listener takes the one made first: that one moves.
        if (partnerMotion == phys::MOTION_DYNAMIC && partner->serial() < moving->serial())
            std::swap(moving, partner);
        // Material 0 adds no property at all, so it stands for a body without a material rather
        // than for one whose property holds 0.
        if (movingMaterial)
            moving->addProperty(PROPERTY_SOUND_MATERIAL, movingMaterial);
        if (partnerMaterial)
            partner->addProperty(PROPERTY_SOUND_MATERIAL, partnerMaterial);
    }
    ~Bodies()
    {
        // The listener's states are keyed by body pointers, so they are emptied before the bodies
        // lose their references. The listener member itself is destroyed only after this
        // destructor's body has run.
        listener.clear();
        moving->removeReference();
        partner->removeReference();
    }
    // A contact of the two, the partner named first: the listener puts the moving one first.
    void hit() { listener.contactPointConfirmed({partner, moving, {{}, {0, 0, 1, 0}}}); }

    phys::RigidBody* moving;
    phys::RigidBody* partner;
    PhysicsContactListener listener;
};

TEST(PhysicsContactListener, ImpactPlaysThePairsSoundAndThenCoolsDown)
{
    ScriptTables tables(kMaterialSounds);
    FakeVoices voices;
    Bodies bodies(1, 2);
    bodies.moving->setLinearVelocity({0, 0, -3});
    bodies.hit();
    ASSERT_EQ(voices.voices.size(), 1u);
    const FakeVoice& voice = *voices.last();
    EXPECT_EQ(voice.sound, "clang");
    EXPECT_EQ(voice.flags, 0x20u);
    EXPECT_TRUE(voice.pooled);
    EXPECT_EQ(voice.delay, 0.0f);
    // Speed 3 of the range 0..10 gives P = 0.3 * 12 = 3.6, and 3.6 / 12 is 0.3 octaves.
    EXPECT_NEAR(voice.pitch, 3.0f / 10 * 12 / 12, 1e-5f); // (P + pitchMin) / 12
    EXPECT_NEAR(voice.volume, 5.0f, 1e-5f);               // mass 50 of 0..100 over 0..10 dB
    EXPECT_EQ(voice.nearDistance, 2.0f);
    EXPECT_EQ(voice.farDistance, 30.0f);

    bodies.hit(); // the same frame
    EXPECT_EQ(voices.voices.size(), 1u);
    // Half a second is enough to run the cooldown down, so the same contact may sound again.
    bodies.listener.update(0.5f);
    bodies.hit();
    EXPECT_EQ(voices.voices.size(), 2u);
}

// The limit is on the squared speed: 1.9 is silent and just over 2 sounds. The extra 1e-6 keeps
// rounding in the square root from landing below the limit. The silent hit starts no cooldown, as
// the second one sounds without an update in between.
TEST(PhysicsContactListener, ImpactNeedsASquaredSpeedOfTwo)
{
    ScriptTables tables(kMaterialSounds);
    FakeVoices voices;
    Bodies bodies(1, 2);
    bodies.moving->setLinearVelocity({0, 0, -std::sqrt(1.9f)});
    bodies.hit();
    EXPECT_TRUE(voices.voices.empty());
    bodies.moving->setLinearVelocity({0, 0, -std::sqrt(2.0f) - 1e-6f});
    bodies.hit();
    EXPECT_EQ(voices.voices.size(), 1u);
}

TEST(PhysicsContactListener, SpinningBodiesNeedAHeadOnHit)
{
    ScriptTables tables(kMaterialSounds);
    FakeVoices voices;
    Bodies bodies(1, 2);
    bodies.moving->setAngularVelocity({0, 2, 0});
    // The squared speed is 9.25, well over the limit of 2, so the direction is what silences this
    // hit: 0.5 / 3.04 is about 0.16. The second velocity gives 3 / 4.24, about 0.71.
    bodies.moving->setLinearVelocity({3, 0, -0.5f}); // along the surface: |v . n| below 0.3
    bodies.hit();
    EXPECT_TRUE(voices.voices.empty());
    bodies.moving->setLinearVelocity({3, 0, -3});
    bodies.hit();
    EXPECT_EQ(voices.voices.size(), 1u);
}

// The voices outlive both blocks, so the count carries over from 1 to 2, while each block has its
// own bodies and listener.
TEST(PhysicsContactListener, MateriallessBodiesUseRowZeroForImpactsOnlyWithAPartnerMaterial)
{
    ScriptTables tables(kMaterialSounds);
    FakeVoices voices;
    {
        Bodies bodies(0, 3);
        bodies.moving->setLinearVelocity({0, 0, -3});
        bodies.hit();
        ASSERT_EQ(voices.voices.size(), 1u);
        EXPECT_EQ(voices.last()->sound, "thud");
        // Its ranges are the defaults, empty: the low ends, not a division by zero.
        EXPECT_EQ(voices.last()->pitch, 0.0f);
        EXPECT_EQ(voices.last()->volume, 0.0f);
    }
    {
        Bodies bodies(0, 0, phys::MOTION_FIXED);
        bodies.moving->setLinearVelocity({0, 0, -3});
        bodies.hit();
        EXPECT_EQ(voices.voices.size(), 1u); // no impact for two bodies without material...
        bodies.moving->setLinearVelocity({2, 0, 0});
        bodies.listener.contactProcess(*bodies.partner, *bodies.moving);
        ASSERT_EQ(voices.voices.size(), 2u); // ...but their drag reads materialSounds[0][0]
        EXPECT_EQ(voices.last()->sound, "hum");
    }
}

TEST(PhysicsContactListener, SoundArraysPickEachEntry)
{
    ScriptTables tables(kMaterialSounds);
    FakeVoices voices;
    Bodies bodies(1, 4);
    bodies.moving->setLinearVelocity({0, 0, -3});
    std::set<std::string> heard;
    for (int i = 0; i < 40; ++i) {
        bodies.hit();
        // Reset by hand in place of update(), so that every pass can start a voice. Otherwise
        // last() would go on repeating the first pick.
        bodies.listener.impactCooldown = 0;
        heard.insert(voices.last()->sound);
    }
    EXPECT_EQ(heard, (std::set<std::string>{"a", "b"}));
}

// Each test begins with one drag loop already started. The bodies are declared last and so
// destroyed first, which clears their listener while the voices are still registered.
struct Sliding : testing::Test {
    Sliding() : tables(kMaterialSounds), bodies(1, 2, phys::MOTION_FIXED)
    {
        bodies.moving->setLinearVelocity({2, 0, 0});
        bodies.listener.contactProcess(*bodies.partner, *bodies.moving);
    }
    ScriptTables tables;
    FakeVoices voices;
    Bodies bodies;
};

TEST_F(Sliding, StartsADragLoopAtTheBodyAndFadesItIn)
{
    ASSERT_EQ(voices.voices.size(), 1u);
    EXPECT_EQ(voices.last()->sound, "scrape");
    EXPECT_EQ(voices.last()->flags, 0x30u);
    const SoundSlot& slot = bodies.listener.states.at(bodies.moving).slots[0];
    // Kind 1 goes with the drag loop. After the switch to rolling the same slot holds 0.
    EXPECT_EQ(slot.kind, 1);
    EXPECT_EQ(slot.partner, bodies.partner);
    bodies.listener.update(0.125f);
    // The fade-in rises in a straight line from -20 dB over a quarter second, so 0.125 s is half
    // way: a slot volume of 0 would give -10.
    EXPECT_NEAR(voices.last()->volume, 0.5f * (slot.volume + 20) - 20, 1e-4f);
    bodies.listener.update(0.2f); // past the end of the fade: no overshoot
    EXPECT_NEAR(voices.last()->volume, slot.volume, 1e-4f);
    bodies.listener.contactProcess(*bodies.moving, *bodies.partner); // already sounding
    EXPECT_EQ(voices.voices.size(), 1u);
}

TEST_F(Sliding, TumblingSwitchesToTheRollSoundWithinOneUpdate)
{
    bodies.moving->setAngularVelocity({0, 1.0f, 0}); // exactly 1.0 keeps the drag
    bodies.listener.update(0.01f);
    EXPECT_EQ(voices.voices.size(), 1u);
    bodies.moving->setAngularVelocity({0, 1.5f, 0});
    bodies.listener.update(0.01f);
    ASSERT_EQ(voices.voices.size(), 2u);
    // The old loop is cut without a fade in the same update that starts the new one, and the pair
    // goes on using the same slot.
    EXPECT_TRUE(voices.voices[0]->stopped);
    EXPECT_EQ(voices.last()->sound, "rumble");
    EXPECT_EQ(bodies.listener.states.at(bodies.moving).slots[0].kind, 0);
}

// A lost contact skips the fade-out that slowing down goes through, and the body's entry is gone
// without waiting for an update.
TEST_F(Sliding, ContactRemovalStopsAtOnce)
{
    bodies.listener.contactPointRemoved(*bodies.moving, *bodies.partner);
    EXPECT_TRUE(voices.last()->stopped);
    EXPECT_TRUE(bodies.listener.states.empty());
}

TEST_F(Sliding, SlowingDownFadesOutOverHalfASecond)
{
    bodies.moving->setLinearVelocity({0.1f, 0, 0});
    // Read before the update because the fade-out starts from this value, even though no update
    // has yet faded the loop in. A volume of 0 would stand at -10 after 0.25 s.
    const f32 volume = bodies.listener.states.at(bodies.moving).slots[0].volume;
    bodies.listener.update(0.25f);
    EXPECT_NEAR(voices.last()->volume, volume + 0.5f * (-20 - volume), 1e-4f);
    EXPECT_FALSE(voices.last()->stopped);
    // Now 0.55 s have passed, beyond the half second, so the volume rests at -20. By the next
    // update the voice is stopped and the entry dropped.
    bodies.listener.update(0.3f);
    EXPECT_NEAR(voices.last()->volume, -20.0f, 1e-4f);
    bodies.listener.update(0.1f);
    EXPECT_TRUE(voices.last()->stopped);
    EXPECT_TRUE(bodies.listener.states.empty());
}

TEST(PhysicsContactListener, AttachesOnceAndLetsGoOfBodiesThatLeave)
{
    ScriptTables tables(kMaterialSounds);
    FakeVoices voices;
    Bodies bodies(1, 2, phys::MOTION_FIXED);
    bodies.listener.attach(*bodies.moving);
    bodies.listener.attach(*bodies.moving);
    EXPECT_EQ(bodies.moving->collisionListeners().size(), 1u);
    EXPECT_EQ(bodies.moving->processContactCallbackDelay(), 2);
    bodies.moving->setLinearVelocity({2, 0, 0});
    bodies.listener.contactProcess(*bodies.moving, *bodies.partner);
    // Leaving undoes both registrations on the body, as collision listener and as entity listener,
    // and ends its loop.
    bodies.listener.entityRemoved(*bodies.moving);
    EXPECT_TRUE(bodies.moving->collisionListeners().empty());
    EXPECT_TRUE(bodies.moving->entityListeners().empty());
    EXPECT_TRUE(voices.last()->stopped);
    EXPECT_TRUE(bodies.listener.states.empty());
}

TEST(PhysicsContactListener, ACrateDroppedOnTheFloorSoundsThroughTheWorld)
{
    ScriptTables tables(R"(materialSounds = { [1] = { [2] = { soundHit = "clang" } } })");
    FakeVoices voices;
    resbuild::PhysicsPackfile recipe = PhysicsLevel::floorDesc();
    // The system list is emptied and rebuilt after the crate is added, so that the one system
    // holds floor and crate. The floor is body 0 and the crate body 1.
    recipe.systems.clear();
    recipe.addProperty(0, PROPERTY_SOUND_MATERIAL, 2);
    const std::uint32_t crate =
        recipe.addBody("crate", recipe.addBox(0.5f, 0.5f, 0.5f), phys::MOTION_DYNAMIC, 0, 0, 3, 5);
    recipe.addProperty(crate, PROPERTY_SOUND_MATERIAL, 1);
    recipe.addSystemOfAll("level");
    PhysicsLevel level(recipe);
    PhysicsContactListener& listener = PhysicsContactListener::instance();
    listener.attach(*level.system->rigidBodies()[1]);
    // The crate's underside falls 2.5, which takes about 0.71 s or 43 ticks, so 90 leave ample
    // time for the landing.
    level.tick(90);
    ASSERT_FALSE(voices.voices.empty());
    EXPECT_EQ(voices.voices[0]->sound, "clang");
    // The shared instance outlives this test, so its states are emptied while the fake voices
    // still exist.
    listener.clear();
    level.world->removeSystems(1, true); // the listener lets go of the crate as it leaves
    EXPECT_TRUE(level.system->rigidBodies()[1]->collisionListeners().empty());
}

} // namespace
