/*
 * Checks how net events travel as bytes, how their classes are named and numbered, and which field
 * values they accept from a peer. The wire tests serialise a filled event, read the bytes into an
 * empty one of the same class and serialise that again, so a loss shows up as differing bytes.
 * Later tests work on the prototype table and on the lobby callbacks through apply and applyLocal.
 * Names and numbers belong to a class and not to an instance, and the table and lobby are shared
 * by the whole process, so the tests that change them reset them before they end.
 */
#include "multiplayer/net/NetEvent.h"

#include "multiplayer/net/NetSession.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

// Copies the bytes out, since the buffer goes out of scope here and the tests compare and index
// the result afterwards.
std::vector<u8> written(const NetEvent& event)
{
    ByteBuffer buffer;
    event.serialise(buffer);
    return std::vector<u8>(buffer.begin, buffer.begin + buffer.size());
}

// Builds the word by shifting, so the result does not depend on the byte order of the machine: 04
// 03 02 01 gives 0x01020304. There is no bounds check, so the caller makes sure that offset + 3
// lies inside the bytes.
u32 wordAt(const std::vector<u8>& bytes, size_t offset)
{
    return u32(bytes[offset]) | u32(bytes[offset + 1]) << 8 | u32(bytes[offset + 2]) << 16 |
           u32(bytes[offset + 3]) << 24;
}

// Copies the bit pattern, where a cast would convert the value: 0.5f gives 0x3F000000 and not 0.
u32 floatBits(f32 value)
{
    u32 bits;
    std::memcpy(&bits, &value, 4);
    return bits;
}

// Every field set to a value of its own, arrays past their terminators included.
std::unique_ptr<NetEvent> filledJoin()
{
    auto event = std::make_unique<PeerJoinEvent>();
    event->peerId = 0x11223344;
    // Gives "abcde", a zero at index 5, then "ghij" and so on. A serialiser that stopped at the
    // terminator would lose the letters behind it.
    for (u32 i = 0; i < PeerJoinEvent::kNameCapacity; ++i)
        event->name[i] = char(i == 5 ? 0 : 'a' + i % 26);
    // Reading a name forces its last byte to zero, so another value here could not survive the
    // round trip.
    event->name[PeerJoinEvent::kNameCapacity - 1] = '\0';
    event->slot = 3;
    return event;
}

std::unique_ptr<NetEvent> filledLeave()
{
    auto event = std::make_unique<PeerLeaveEvent>();
    event->peerId = 0xCAFEF00D;
    event->slot = 2;
    return event;
}

std::unique_ptr<NetEvent> filledSetup()
{
    auto event = std::make_unique<NetEvent_GameSetup>();
    event->kind = 1;
    event->word = 0xDEADBEEF;
    event->setting = 7;
    event->value = 90;
    return event;
}

std::unique_ptr<NetEvent> filledLaunch()
{
    auto event = std::make_unique<NetEvent_LaunchGame>();
    // strcpy touches only bytes 0 to 4, which leaves the mark at byte 100 as the one sign that the
    // whole array was sent.
    std::strcpy(event->text, "left");
    event->text[100] = 'x'; // past the terminator, carried all the same
    event->seed = 31;
    return event;
}

std::unique_ptr<NetEvent> filledPowerup()
{
    auto event = std::make_unique<NetEvent_PowerupEvent>();
    event->side = 1;
    event->flag = 5;
    event->kind = 9;
    return event;
}

std::unique_ptr<NetEvent> filledWeapon()
{
    auto event = std::make_unique<NetEvent_WeaponEvent>();
    event->catapult = 0xA5;
    event->side = 1;
    // Four different bytes, so that a wrong byte order cannot pass unnoticed.
    event->action = 0x01020304;
    event->power = 1.75f;
    const f32 aim[4] = {0.5f, -0.5f, 0.25f, -0.625f};
    std::memcpy(event->aim, aim, sizeof aim);
    return event;
}

std::unique_ptr<NetEvent> filledGame()
{
    auto event = std::make_unique<NetEvent_GameEvent>();
    event->code = 16;
    event->word1 = 1;
    event->word2 = 2;
    event->word3 = 3;
    // word4 is an integer field that can carry a float as its bits, here 0xBF000000.
    event->word4 = floatBits(-0.5f);
    const f32 vector[3] = {1.0f, 2.0f, -3.0f};
    const f32 quaternion[4] = {0.0f, 0.6f, 0.0f, 0.8f};
    std::memcpy(event->vector, vector, sizeof vector);
    std::memcpy(event->quaternion, quaternion, sizeof quaternion);
    return event;
}

// One row per event class. Both members that make events are factories, so each test run gets
// fresh objects, and wireBytes counts the event's own bytes without the index that precedes it in
// a packet.
struct EventCase {
    const char* name;
    std::function<std::unique_ptr<NetEvent>()> filled;
    std::function<std::unique_ptr<NetEvent>()> empty;
    u32 wireBytes;
};

// The sizes are sums of the fields without padding. A weapon event is 1 + 4 + 4 + 4 + 4 * 4 = 29
// bytes, where a padded struct would take 32; a game event is 5 words, 3 floats and 4 floats, 48
// bytes. Changing a field means changing its row.
const EventCase kEventCases[] = {
    {"PeerJoinEvent", filledJoin, [] { return std::make_unique<PeerJoinEvent>(); }, 72},
    {"PeerLeaveEvent", filledLeave, [] { return std::make_unique<PeerLeaveEvent>(); }, 8},
    {"NetEvent_GameSetup", filledSetup, [] { return std::make_unique<NetEvent_GameSetup>(); }, 16},
    {"NetEvent_LaunchGame", filledLaunch, [] { return std::make_unique<NetEvent_LaunchGame>(); }, 132},
    {"NetEvent_PowerupEvent", filledPowerup, [] { return std::make_unique<NetEvent_PowerupEvent>(); }, 12},
    {"NetEvent_WeaponEvent", filledWeapon, [] { return std::make_unique<NetEvent_WeaponEvent>(); }, 29},
    {"NetEvent_GameEvent", filledGame, [] { return std::make_unique<NetEvent_GameEvent>(); }, 48},
};

// The parameterised runs are registered as EveryClass/NetEventWire, apart from the plain tests
// below that use the same suite name.
class NetEventWire : public testing::TestWithParam<EventCase> {};

TEST_P(NetEventWire, WritesItsSizeUnpaddedAndReadsBackEveryByte)
{
    const EventCase& c = GetParam();
    const std::unique_ptr<NetEvent> source = c.filled();
    const std::vector<u8> bytes = written(*source);
    EXPECT_EQ(bytes.size(), c.wireBytes);
    // wireSize is stated by the class separately from what serialise writes, so both are held
    // against the table.
    EXPECT_EQ(source->wireSize(), c.wireBytes);
    EXPECT_STREQ(source->typeName(), c.name);

    const std::unique_ptr<NetEvent> copy = c.empty();
    ByteReader reader(bytes.data(), u32(bytes.size()));
    copy->deserialise(reader);
    // Nothing left over means that deserialise consumes exactly what serialise wrote; otherwise
    // the next event in a packet would be read from the wrong place.
    EXPECT_EQ(reader.remaining(), 0u);
    EXPECT_EQ(written(*copy), bytes) << "a field or a byte of an array was lost";
}

INSTANTIATE_TEST_SUITE_P(EveryClass, NetEventWire, testing::ValuesIn(kEventCases),
                         [](const testing::TestParamInfo<EventCase>& info) {
                             // GoogleTest wants these names unique and made of letters, digits and
                             // underscores, which the class names are.
                             return std::string(info.param.name);
                         });

TEST(NetEventWire, WeaponEventLaysItsFieldsOutLittleEndianFromTheOneByteFlag)
{
    const std::unique_ptr<NetEvent> event = filledWeapon();
    const std::vector<u8> bytes = written(*event);
    // An ASSERT, because the reads below index the vector and must not run on a shorter one.
    ASSERT_EQ(bytes.size(), 29u);
    EXPECT_EQ(bytes[0], 0xA5);
    EXPECT_EQ(wordAt(bytes, 1), 1u);
    EXPECT_EQ(bytes[5], 0x04) << "low byte first";
    EXPECT_EQ(wordAt(bytes, 5), 0x01020304u);
    EXPECT_EQ(wordAt(bytes, 9), floatBits(1.75f));
    EXPECT_EQ(wordAt(bytes, 13), floatBits(0.5f));
    // The last of four aim floats: 13 + 3 * 4 = 25. After the single byte at 0 no word is aligned
    // to four.
    EXPECT_EQ(wordAt(bytes, 25), floatBits(-0.625f));
}

TEST(NetEventWire, LaunchGameWritesItsWholeTextEvenEmpty)
{
    // The text is not set, so the zeros must come from the event's own initial state and not from
    // whatever the memory held.
    NetEvent_LaunchGame event;
    event.seed = 0x1F;
    const std::vector<u8> bytes = written(event);
    ASSERT_EQ(bytes.size(), 132u);
    for (u32 i = 0; i < NetEvent_LaunchGame::kTextCapacity; ++i)
        ASSERT_EQ(bytes[i], 0) << "text byte " << i;
    EXPECT_EQ(wordAt(bytes, 128), 0x1Fu);
}

TEST(NetEventWire, DataEndingInsideAnEventLeavesTheRestOfItsFields)
{
    const u8 bytes[5] = {0x78, 0x56, 0x34, 0x12, 0xAB};
    PeerLeaveEvent event;
    event.peerId = 1;
    // Four different bytes show which of them are overwritten: 0xAB replaces only the lowest,
    // 0x11, and the other three keep their old values.
    event.slot = 0x44332211;
    ByteReader reader(bytes, 5);
    event.deserialise(reader);
    EXPECT_EQ(event.peerId, 0x12345678u);
    EXPECT_EQ(event.slot, 0x443322ABu) << "only the first byte of slot arrived";
    EXPECT_EQ(reader.remaining(), 0u);
    EXPECT_EQ(reader.position, reader.end);
}

TEST(NetEventWire, AReadNameEndsInAZeroWhateverTheSenderWrote)
{
    // Every byte is 'n', 0x6E, the name's last one included, so the terminator can only come from
    // deserialise. The slot reading 0x6E6E6E6E shows that the zero did not spill into it.
    std::vector<u8> bytes(72, 'n');
    PeerJoinEvent event;
    ByteReader reader(bytes.data(), u32(bytes.size()));
    event.deserialise(reader);
    EXPECT_EQ(std::strlen(event.name), PeerJoinEvent::kNameCapacity - 1);
    EXPECT_EQ(event.slot, 0x6E6E6E6Eu);
}

TEST(NetEventClass, InstancesShareTheirClassWordsAndLeaveOtherClassesAlone)
{
    // Class numbers outlive a test, so those left by an earlier registration are dropped before
    // zero is expected below.
    netPrototypes::releaseAll();
    PeerLeaveEvent first;
    PeerLeaveEvent second;
    // Compares the pointers and not the text: both instances answer with the same stored name.
    EXPECT_EQ(first.typeName(), second.typeName());
    EXPECT_STREQ(first.typeName(), "PeerLeaveEvent");
    EXPECT_EQ(first.typeId(), 0u) << "no number before registration";
    first.setTypeId(9);
    EXPECT_EQ(second.typeId(), 9u);
    NetEvent_GameEvent other;
    EXPECT_EQ(other.typeId(), 0u);
    EXPECT_STREQ(first.typeName(), "PeerLeaveEvent");
    // The number would stay with the class after these objects are gone, so it is put back to the
    // unregistered value.
    first.setTypeId(0);
}

// A class of the table's own beyond the seven, for filling it.
class FillerEvent final : public NetEventClass<FillerEvent> {
public:
    // The name is a static of this class's own base instance, so setting it in any constructor
    // sets it for every FillerEvent.
    FillerEvent() { sTypeName = "FillerEvent"; }
    void serialise(ByteBuffer&) const override {}
    void deserialise(ByteReader&) override {}
    bool apply(Peer*) override { return true; }
    u32 wireSize() const override { return 0; }
};

TEST(NetPrototypes, RegisterTheSevenInTheirOrderNumberedFromOneAndRefuseASeventeenth)
{
    netPrototypes::registerAll();
    const char* const order[] = {"PeerJoinEvent",       "PeerLeaveEvent",        "NetEvent_GameSetup",
                                 "NetEvent_LaunchGame", "NetEvent_PowerupEvent", "NetEvent_WeaponEvent",
                                 "NetEvent_GameEvent"};
    ASSERT_EQ(netPrototypes::count(), 7u);
    for (u32 i = 0; i < 7; ++i) {
        ASSERT_NE(netPrototypes::at(i), nullptr);
        EXPECT_STREQ(netPrototypes::at(i)->typeName(), order[i]);
        // Numbers run one ahead of table indexes, which keeps 0 free to mean unregistered.
        EXPECT_EQ(netPrototypes::at(i)->typeId(), i + 1);
    }
    EXPECT_EQ(NetEvent_WeaponEvent().typeId(), 6u) << "a local event answers its class's number";
    EXPECT_EQ(netPrototypes::at(7), nullptr);

    // Nine fillers take indexes 7 to 15. They are all of one class, so the table does not refuse a
    // repeated class, only a full table.
    for (u32 i = 7; i < netPrototypes::kCapacity; ++i)
        EXPECT_TRUE(netPrototypes::registerPrototype(new FillerEvent));
    EXPECT_FALSE(netPrototypes::registerPrototype(new FillerEvent)) << "the seventeenth";
    EXPECT_EQ(netPrototypes::count(), netPrototypes::kCapacity);

    netPrototypes::registerAll();
    EXPECT_EQ(netPrototypes::count(), 7u) << "registering again starts the table afresh";
    EXPECT_EQ(FillerEvent().typeId(), 0u);
    netPrototypes::releaseAll();
    EXPECT_EQ(netPrototypes::count(), 0u);
    EXPECT_EQ(NetEvent_GameEvent().typeId(), 0u);
}

struct LobbyCalls {
    int validations = 0;
    std::vector<std::pair<u32, u32>> settings;
};
// The lambdas installed below capture nothing, so they can only record into a global.
LobbyCalls lobbyCalls;

TEST(NetEvent_GameSetup, KindZeroRechecksTheLobbyKindOneSetsASettingOthersNothing)
{
    NetLobbyHost& lobby = netLobbyHost();
    // The lobby is reached by reference and shared, hence this copy, which is put back at the end.
    const NetLobbyHost saved = lobby;
    lobbyCalls = {};
    lobby.validateSettings = [] { ++lobbyCalls.validations; };
    lobby.setSetting = [](u32 setting, u32 value) { lobbyCalls.settings.push_back({setting, value}); };

    NetEvent_GameSetup event;
    event.kind = 0;
    event.setting = 4;
    event.value = 2;
    EXPECT_TRUE(event.apply(nullptr));
    event.kind = 1;
    event.applyLocal();
    // An unknown kind does nothing and still answers true, so it would not stop the packet that
    // carried it.
    event.kind = 2;
    EXPECT_TRUE(event.apply(nullptr));
    EXPECT_EQ(lobbyCalls.validations, 1);
    ASSERT_EQ(lobbyCalls.settings.size(), 1u);
    EXPECT_EQ(lobbyCalls.settings[0], std::make_pair(4u, 2u));

    // From a peer, a setting past the lobby's eight is carried no further; the local road is
    // left to the lobby.
    Peer peer;
    event.kind = 1;
    event.setting = 8;
    // Dropping the setting is no refusal either: apply answers true and only the unchanged list
    // shows it.
    EXPECT_TRUE(event.apply(&peer));
    EXPECT_EQ(lobbyCalls.settings.size(), 1u);
    event.setting = 6;
    EXPECT_TRUE(event.apply(&peer));
    event.setting = 8;
    event.applyLocal();
    // The three entries are (4, 2), then (6, 2) from the peer, then setting 8 by the local road.
    ASSERT_EQ(lobbyCalls.settings.size(), 3u);
    EXPECT_EQ(lobbyCalls.settings[1], std::make_pair(6u, 2u));

    lobby = NetLobbyHost{};
    EXPECT_TRUE(event.apply(nullptr)) << "an unset lobby row does nothing";
    lobby = saved;
}

TEST(NetEventPeerFields, SettingsSeedsSidesPowersAndFloatsAPeerMaySend)
{
    const f32 nan = std::numeric_limits<f32>::quiet_NaN();
    const f32 inf = std::numeric_limits<f32>::infinity();
    // Sides 0 and 1 pass, power must lie from 0 to 2 with both ends allowed, and aim must be
    // finite. NaN has rows of its own because it fails every ordered comparison, so a check
    // written as "below 0 or above 2" would let it through.
    struct WeaponCase {
        u32 side;
        f32 power;
        f32 aimX;
        bool valid;
    } weapons[] = {
        {0, 0.0f, 0.0f, true},           {1, 2.0f, 0.3f, true},    {2, 1.0f, 0.0f, false},
        {0xFFFFFFFF, 1.0f, 0.0f, false}, {0, -0.01f, 0.0f, false}, {0, 2.01f, 0.0f, false},
        {0, nan, 0.0f, false},           {0, inf, 0.0f, false},    {1, 1.0f, nan, false},
    };
    for (const WeaponCase& c : weapons) {
        NetEvent_WeaponEvent event;
        event.side = c.side;
        event.power = c.power;
        event.aim[0] = c.aimX;
        EXPECT_EQ(event.peerFieldsValid(), c.valid)
            << "side " << c.side << " power " << c.power << " aim " << c.aimX;
    }

    // The limit on setting counts for kind 1 only: 8 fails there, and the same 8 passes once kind
    // is 0.
    NetEvent_GameSetup setup;
    setup.kind = 1;
    setup.setting = 7;
    EXPECT_TRUE(setup.peerFieldsValid());
    setup.setting = 8;
    EXPECT_FALSE(setup.peerFieldsValid());
    setup.kind = 0;
    EXPECT_TRUE(setup.peerFieldsValid()) << "a re-check names no setting";

    NetEvent_LaunchGame launch;
    launch.seed = 31;
    EXPECT_TRUE(launch.peerFieldsValid());
    launch.seed = 32;
    EXPECT_FALSE(launch.peerFieldsValid());

    NetEvent_PowerupEvent powerup;
    powerup.side = 1;
    EXPECT_TRUE(powerup.peerFieldsValid());
    powerup.side = 2;
    EXPECT_FALSE(powerup.peerFieldsValid());

    // What word1 and word4 may hold depends on code. Code 7 takes word1 1 and refuses 2, while
    // code 5 takes 0xFFFFFFFF. For codes 1 and 6 word4 is read as float bits and must be finite.
    // An infinite vector fails, and code 40 passes with word1 9.
    struct GameCase {
        u32 code;
        u32 word1;
        u32 word4;
        f32 vectorX;
        bool valid;
    } games[] = {
        {7, 1, 0, 0.0f, true},
        {7, 2, 0, 0.0f, false},
        {3, 5, 0, 0.0f, false},
        {10, 2, 0, 0.0f, false},
        {12, 7, 0, 0.0f, true},
        {5, 0xFFFFFFFF, 0, 0.0f, true},
        {1, 0, floatBits(0.5f), 0.0f, true},
        {1, 0, floatBits(nan), 0.0f, false},
        {6, 0, floatBits(inf), 0.0f, false},
        {0, 1, 0, inf, false},
        {0, 1, 0, 4.0f, true},
        {40, 9, 0, 0.0f, true},
    };
    for (const GameCase& c : games) {
        NetEvent_GameEvent event;
        event.code = c.code;
        event.word1 = c.word1;
        event.word4 = c.word4;
        event.vector[0] = c.vectorX;
        EXPECT_EQ(event.peerFieldsValid(), c.valid) << "code " << c.code << " word1 " << c.word1;
    }
}

} // namespace
