// A peer packet of 64 queued game events, written into the session's datagram by the send tick's
// writer and read back by a second session's reader, which applies every event, against the
// floor: copying the same datagram's bytes in and out again, as a transport would at the least.
// The writer gathers each event's fields by their little-endian bytes into one write; the reader
// takes each event into its prototype field by field, checks its size, its sender's seat and its
// values and applies it. Against a bare copy of 3.3 KB that is some forty times the floor; a
// writer that went to the buffer field by field, or a reader copying through the clamped read for
// every field, is past a hundred.
#include "bench/CounterReporter.h"
#include "bench/RatioSummary.h"
#include "bench/RunBenchmarks.h"
#include "multiplayer/net/NetEvent.h"
#include "multiplayer/net/NetSession.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr u32 kEvents = EventRing::kCapacity;
// A code the game-event handler does not know, so the run measures the packet, not the game.
constexpr u32 kInertCode = 99;

// A host with one client seated, 64 game events queued for it, and the client's session that
// reads what the host writes.
struct Link {
    Link()
    {
        host.state = NetSession::kStateHost;
        host.addSeat(host.addPeer(1));
        toClient = host.addPeer(2);
        host.addSeat(toClient);
        toClient->events.clear();
        for (u32 i = 0; i < kEvents; ++i) {
            auto* event = new NetEvent_GameEvent;
            event->code = kInertCode;
            event->word1 = i % 2;
            event->word2 = i;
            event->vector[0] = f32(i);
            toClient->events.push(event);
        }
        client.state = NetSession::kStateJoinedClient;
        client.addPeer(2);
        fromHost = client.addPeer(1);
        client.seats.seats[0] = fromHost;
    }

    NetSession host;
    NetSession client;
    Peer* toClient = nullptr;
    Peer* fromHost = nullptr;
};

std::unique_ptr<Link> bench;

// The datagram area of the bench, never growing.
class FixedBuffer final : public ByteBuffer {
public:
    explicit FixedBuffer(u8* area)
    {
        begin = writePos = area;
        capacityEnd = area + NetSession::kPacketCapacity;
    }
    ~FixedBuffer() override { begin = nullptr; }
    u8* grow(u32) override { return nullptr; }
};

u8 area[NetSession::kPacketCapacity];
u32 datagramSize = 0;

void countPackets(benchmark::State& state)
{
    state.SetBytesProcessed(s64(state.iterations()) * s64(datagramSize));
    state.counters["per_packet"] = perIteration(state);
}

void writeAndReadPeerPacket(benchmark::State& state)
{
    EventRing& received = bench->fromHost->events;
    for (auto _ : state) {
        FixedBuffer datagram(area);
        const u32 kind = NetSession::kMessagePeerPacket;
        datagram.write(&kind, 4);
        bench->host.writePeerPacket(datagram, bench->toClient->events);
        received.receivedCount = 0; // every event is new to the reader each time
        ByteReader reader(datagram.begin, datagram.size());
        if (!bench->client.parsePacket(*bench->fromHost, reader) || received.receivedCount != kEvents) {
            state.SkipWithError("the packet did not read whole");
            break;
        }
        benchmark::DoNotOptimize(received.receivedCount);
    }
    countPackets(state);
}

void copyPacketFloor(benchmark::State& state)
{
    std::vector<u8> written(area, area + datagramSize);
    std::vector<u8> out(datagramSize);
    for (auto _ : state) {
        std::memcpy(area, written.data(), datagramSize);
        benchmark::ClobberMemory();
        std::memcpy(out.data(), area, datagramSize);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    countPackets(state);
}

} // namespace

BENCHMARK(writeAndReadPeerPacket)->Unit(benchmark::kMicrosecond);
BENCHMARK(copyPacketFloor)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    netPrototypes::registerAll();
    bench = std::make_unique<Link>();
    {
        FixedBuffer datagram(area);
        const u32 kind = NetSession::kMessagePeerPacket;
        datagram.write(&kind, 4);
        bench->host.writePeerPacket(datagram, bench->toClient->events);
        datagramSize = datagram.size();
    }
    CounterReporter reporter("per_packet");
    if (!runBenchmarks(argc, argv, reporter))
        return 1;
    const double path = reporter.value("writeAndReadPeerPacket");
    const double floor = reporter.value("copyPacketFloor");
    if (path > 0 && floor > 0) {
        std::printf(
            "Peer packet of %u events, %u bytes: %.2f us written and read, floor %.2f us, ratio %.1f\n",
            kEvents, datagramSize, path * 1e6, floor * 1e6, path / floor);
        reportRatio("Peer packet, 64 events written and read", path / floor, 60.0);
    }
    bench.reset();
    netPrototypes::releaseAll();
    return 0;
}
