// Writes the seed corpora of the fuzz targets into the folder it is given, one folder per target:
// ResourceFile/ small files from resbuild with every part of the format in use, ObjectSet/ object-set
// streams written from the fixture set of tools/fuzz/ObjectSetTargets.h, PropertyBlock/ property
// blocks from resbuild's writer, NetPacket/ datagrams a peer's session writes
// (tools/fuzz/NetPacketTargets.h), and <type>/ for
// each per-type target (tools/fuzz/ResourceTypeTargets.cpp) the resources of that type from the
// sample's manifests, each file split down to that type, the types its records find by name and what
// they reference, and from small fixtures here for the types the sample does not use yet.
#include "core/ByteBuffer.h"
#include "core/DataTable.h"
#include "tools/fuzz/NetPacketTargets.h"
#include "tools/fuzz/ObjectSetTargets.h"
#include "tools/fuzz/ResourceTypeTargets.h"
#include "tools/resbuild/AttributeBlockWriter.h"
#include "tools/resbuild/DataTableWriter.h"
#include "tools/resbuild/FontWriter.h"
#include "tools/resbuild/Manifest.h"
#include "tools/resbuild/ResourceFileWriter.h"
#include "tools/resbuild/ScriptResourceWriter.h"
#include "tools/resbuild/SoundResourceWriter.h"
#include "tools/resbuild/SurfaceWriter.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace resbuild;

namespace {

// Makes the folder if needed and has the writer put the file there. A failure is printed here with
// the writer's own message, so callers only carry the false result on into their own.
bool save(const std::string& folder, const std::string& name, const ResourceFileWriter& writer)
{
    // The error code keeps create_directories from throwing. It is not looked at: a folder that
    // already exists is no error, and one that could not be made shows up when the write below
    // fails.
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    std::string error;
    if (writer.write(folder + "/" + name, &error))
        return true;
    std::fprintf(stderr, "ResourceFile_seeds: %s\n", error.c_str());
    return false;
}

// Filler data of count words, 4 * count bytes, with contents that are the same on each run. The
// product wraps at 32 bits: words(4, 1) counts up from 2654435761, words(6, 2) from 1013904226,
// and seed 0 starts at 0. Different small seeds therefore give resources that are easy to tell
// apart in a dump.
ResourceData words(u32 count, u32 seed)
{
    ResourceData data;
    for (u32 i = 0; i < count; ++i)
        data.appendU32(seed * 2654435761u + i);
    return data;
}

// Builds five files in memory, each with its own writer, and saves them one by one. The results
// are gathered with &=, which does not short-circuit, so one failed file does not keep the later
// ones from being tried.
bool writeContainerSeeds(const std::string& folder)
{
    const ResourceTag test = makeResourceTag("test");
    bool ok = true;

    ResourceFileWriter linked;
    linked.addType(test, 1, 16);
    ResourceData gate = words(4, 1);
    // The gate has to go in before the tower is filled, because the tower's pointer needs the
    // index this add returns.
    const int gateIndex = linked.add("Gate", test, gate);
    ResourceData tower = words(6, 2);
    // The three links overwrite the filler at offsets 0, 4 and 8 of the tower's 24 bytes: one to
    // another resource, one inside the tower and one to its string. The targets have to stay in
    // range when sizes change: offset 8 lies within the gate's 16 bytes, and offset 12 is the
    // tower's first word that no link takes.
    tower.setPointerTo(0, gateIndex, 8);
    tower.setPointer(4, 12);
    // The string is appended while the arguments are evaluated, so it lies behind the six words
    // and its offset is known by the time the link is set.
    tower.setRelative(8, tower.appendString("flag"), true);
    linked.add("tower", test, tower);
    // A name and a type with no data, and after it data with no name: the two halves of a named
    // resource, each on its own.
    linked.addMissing("moat", test);
    linked.addUnnamed(test, words(2, 3));
    ok &= save(folder, "linked.res", linked);

    ResourceFileWriter tables;
    // The rows mix cell kinds within a column on purpose: "speed" holds a number and an empty
    // cell, "anim" a text and a number. A reader cannot take a column's kind from its first row.
    tables.add("tables/moves", kDataTableTag,
               writeDataTable({"name", "speed", "anim"},
                              {{TableCell::text("walk"), TableCell::number(1.5f), TableCell::text("step")},
                               {TableCell::text("run"), TableCell::empty(), TableCell::number(-2.0f)}}));
    // One column and no rows, so the header is there with nothing behind it.
    tables.add("tables/empty", kDataTableTag, writeDataTable({"name"}, {}));
    ok &= save(folder, "tables.res", tables);

    ResourceFileWriter many;
    for (u32 i = 0; i < 12; ++i) {
        // Twelve types whose tags differ only in the top byte, with alignments that cycle through
        // 4, 8, 16 and 32. Resource i has i + 1 words, so sizes and alignments do not run in step:
        // r5 is 24 bytes at alignment 8, r6 is 28 bytes at alignment 16, and the writer has gaps
        // to fill between resources.
        many.addType(makeResourceTag("ty00") + (i << 24), 1, 4u << (i % 4));
        many.add(("r" + std::to_string(i)).c_str(), makeResourceTag("ty00") + (i << 24), words(i + 1, i));
    }
    ok &= save(folder, "many.res", many);

    ResourceFileWriter streamed;
    streamed.add("music", makeResourceTag("musc"), words(3, 9));
    // The 100 stream bytes are handed over apart from the resource's own 12 bytes, which gives
    // this file a part the other four do not have.
    streamed.setStreamData(std::vector<u8>(100, 0x55));
    ok &= save(folder, "streamed.res", streamed);

    // Nothing is added, so what gets written is the format's bare frame.
    ResourceFileWriter empty;
    ok &= save(folder, "empty.res", empty);
    return ok;
}

// The counterpart of save for seeds that are plain bytes and not resource files. It prints nothing
// itself; the callers report once for their whole group.
bool saveBytes(const std::string& folder, const std::string& name, const ByteBuffer& buffer)
{
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    std::ofstream out(folder + "/" + name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(buffer.begin), buffer.size());
    // A stream that failed to open stays in its failed state and ignores the write, so this one
    // test covers both the open and the write call.
    return bool(out);
}

// An empty set, one object, and objects of every fixture type in shared and repeated groups.
bool writeObjectSetSeeds(const std::string& folder)
{
    bool ok = true;
    // sets[0] is left as it is made, which is the empty seed. Groups hold plain pointers to
    // objects that the set itself owns, so a group may only name objects of its own set.
    FuzzObjectSet sets[3];
    sets[1].add(1, {1, 2, 3});
    sets[1].groups[0] = {sets[1].objects[0].get()};
    const FuzzCargo& plain = sets[2].add(1, {});
    // The three payloads are 0 bytes, exactly the limit, and 1 byte. Taking the length from
    // kCargoLimit keeps this seed on the boundary if the limit changes.
    const FuzzCargo& full = sets[2].add(2, std::vector<u8>(FuzzCargo::kCargoLimit, 0x5A));
    const FuzzCargo& gone = sets[2].add(3, {7});
    // The first group names the same object twice, and the second shares "full" with it, so a
    // stream reader has to resolve repeats within a group and across groups. The second group's
    // key is one below the largest 32-bit value, far from the small keys used elsewhere.
    sets[2].groups[3] = {&plain, &full, &plain};
    sets[2].groups[0xFFFFFFFE] = {&full, &gone};
    for (int i = 0; i < 3; ++i) {
        ByteBuffer buffer;
        // The buffer is saved even if writing the set failed; ok remembers the failure, so the run
        // still ends with an error.
        ok &= writeObjectSet(sets[i], 1, buffer);
        ok &= saveBytes(folder, "set" + std::to_string(i) + ".goml", buffer);
    }
    if (!ok)
        std::fprintf(stderr, "ResourceFile_seeds: object-set seeds not written\n");
    return ok;
}

// Saves each datagram as a file of its own, numbered in the order the session produced them, so
// that one fuzz input is one packet.
bool writeNetPacketSeeds(const std::string& folder)
{
    bool ok = true;
    const std::vector<std::vector<u8>> datagrams = netPacketFuzz::seedDatagrams();
    for (size_t i = 0; i < datagrams.size(); ++i) {
        ByteBuffer buffer;
        buffer.write(datagrams[i].data(), u32(datagrams[i].size()));
        ok &= saveBytes(folder, "datagram" + std::to_string(i) + ".bin", buffer);
    }
    // With no datagrams the loop does not run and ok stays true, so the empty list is tested
    // separately. Otherwise a session that sent nothing would pass for success and leave the
    // target without seeds.
    if (!ok || datagrams.empty())
        std::fprintf(stderr, "ResourceFile_seeds: net packet seeds not written\n");
    return ok && !datagrams.empty();
}

// An empty block, one of each type, a repeated name with a type no reader knows, the properties
// the placed effect objects read, and those of the buttons and the pressure plate.
bool writePropertyBlockSeeds(const std::string& folder)
{
    // Both the array's size and the bound of the saving loop. blocks[0] is never filled and gives
    // the empty block, so a new block means raising this and filling the next index.
    constexpr int kBlocks = 5;
    resbuild::AttributeBlockWriter blocks[kBlocks];
    blocks[1].addBool("lit", true);
    blocks[1].addFloat("count", 2.5f);
    blocks[1].addText("effectName", "fx/fx_lantern");
    blocks[2].addText("name", "");
    blocks[2].addRaw("name", 9, {1, 2, 3});
    // The same letters in capitals, so that a lookup that ignores case and one that does not find
    // different numbers of matches in this block.
    blocks[2].addFloat("NAME", -7.0f);
    blocks[3].addText("effectName", "fx/fx_chain");
    blocks[3].addFloat("stateInit", 1.0f);
    blocks[3].addFloat("hitDamage", 5.0f);
    blocks[3].addBool("childIsHinge", true);
    blocks[3].addText("effectConsole", "fx/fx_chain");
    blocks[4].addText("button", "any");
    blocks[4].addText("hudDisplay", "activate");
    blocks[4].addBool("useTriggerDims", false);
    blocks[4].addText("triggerType", "leverpull");
    blocks[4].addFloat("timeToReset", 0.5f);
    blocks[4].addFloat("downTranslation", 0.3f);
    blocks[4].addBool("allowMidwayHit", true);
    blocks[4].addText("effectSoundName", "fx/fx_chain");
    bool ok = true;
    for (int i = 0; i < kBlocks; ++i) {
        // The bytes are copied into a ByteBuffer only because saveBytes takes one.
        const std::vector<u8> bytes = blocks[i].build();
        ByteBuffer buffer;
        buffer.write(bytes.data(), u32(bytes.size()));
        ok &= saveBytes(folder, "block" + std::to_string(i) + ".bin", buffer);
    }
    if (!ok)
        std::fprintf(stderr, "ResourceFile_seeds: property-block seeds not written\n");
    return ok;
}

// Small records of the kinds and shapes the sample leaves out, as a manifest would give them.
const char kFixtureManifest[] = R"(return {
    { name = "fx/dot", type = "surf", kind = 0x13, width = 2, height = 2, levels = 2,
      frames = { { { 0xFFFF0000, 0x800000FF, 0xFF00FF00, 0x00000000 }, { 0xFF808080 } },
                 { { 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF }, { 0xFF000000 } } } },
    { name = "fx/block", type = "surf", kind = 0x14, width = 4, height = 4,
      frames = { { { 0xFF, 0xFF, 0x00, 0x00, 0x55, 0x55, 0x55, 0x55 } } } },
    { name = "fx/gone", type = "surf", missing = true },
    { name = "fx/glass", type = "gshd", shaderType = 1, colour = { 0.5, 0.5, 1 },
      layers = { { texture = "fx/dot", scale = 2 }, { texture = "fx/block" } } },
    { name = "fx/mound", type = "levl", sky = { cell = 1 }, cells = { { name = "field" }, { name = "sky" } },
      terrains = { { cells = { 0, 1 }, origin = { -1, -1 }, spacing = 0.5, samples = { 7, 4 },
                     height = function(x, y) return x * y end } },
      navMesh = { { { 0, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 } }, { { 1, 0, 0 }, { 1, 1, 0 }, { 0, 1, 0 } },
                  { { 1, 0, 0 }, { 2, 0, 0.5 }, { 1, 1, 0 }, area = 2 }, { { 2, 0, 0.5 }, { 2, 1, 0.5 }, { 1, 1, 0 } },
                  { { 0, 1, 0 }, { 1, 1, 0 }, { 0, 2, 0 }, area = 4 }, { { 1, 1, 0 }, { 1, 2, 0 }, { 0, 2, 0 } } } },
    { name = "animlist", type = "minf", entries = {
        { name = "characters/bodyanims/brolk", type = "body", file = "characters/brolk.res",
          animations = { "characters/brolk/walk", "characters/brolk/idle" }, records = { { name = "x", key = "part" } } },
        { name = "characters/flag", type = "body", file = "flag.res" } } },
    { name = "levellist", type = "minf", entries = {
        { name = "levels/sample", type = "levl" }, { name = "movies/scenes/intro", type = "levl" } } },
    { name = "docs/hello", type = "raw ", text = "hello" },
    { name = "lua/hello", type = "lua!", text = "local n = 0 for i = 1, 3 do n = n + i end return n" },
    { name = "sounds/beep", type = "wave", tone = { seconds = 0.01, frequency = 880, rate = 8000 } },
    { name = "sounds/hello", type = "wave", tone = { seconds = 0.01, frequency = 440, rate = 8000 }, lipSync = 0.002 },
    { name = "reverb/cave", type = "rvbw", values = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12 } },
    { name = "fx/hum", type = "node", nodes = {
        { name = "hum", type = "sndfx", sound = "sounds/beep", values = { enable = 1 } },
        { name = "chirp", type = "sndfx", soundFlags = 4, values = { enable = 1 },
          embed = { tone = { seconds = 0.01, frequency = 880, rate = 8000 } } },
        { name = "duck", type = "audioBusManipulator", values = { musicVolume = -20 } },
        { name = "wave", type = "animAttributeFx", animated = 2 } } },
    { name = "yard/physics", type = "hkx ", systems = { { name = "yard", bodies = {
        { name = "floor", box = {30, 30, 0.5}, motion = "fixed", position = {0, 0, -0.5}, material = 2, mass = 0 },
        { name = "crate", sphere = 0.5, position = {0, 0, 3}, mass = 5, friction = 0.25, properties = { [9] = 4 } },
        { name = "post", capsule = { a = {0, 0, 1}, b = {0, 0, -1}, radius = 0.2 }, motion = "keyframed" } },
      constraints = { { kind = "hinge", bodyA = 2, bodyB = 3, axisA = {0, 0, 1}, axisB = {0, 0, 1}, limits = {-1, 1} } },
      phantoms = { { name = "gate", box = {1, 1, 2}, position = {4, 0, 1} } } } } },
    { name = "props/flag/body", type = "body",
      bones = { { name = "pole", radius = 0.1 }, { name = "cloth", parent = "pole", position = { 0, 0, 2 } } },
      markers = { { name = "m_anchor" }, { name = "m_top", position = { 0, 0, 2.5 } } }, values = { 1 },
      links = { { name = "a", other = "b" }, { name = "b" } }, rootMotion = "m_anchor",
      models = { { parts = { { palette = { "pole", "cloth" }, triangles = { 0, 1, 2, 2, 1, 0 },
          vertices = { { position = { 0, 0, 0 } }, { position = { 1, 0, 2 }, weights = { 0.5, 0.5, 0, 0 },
                         bones = { 0, 1, 0, 0 } }, { position = { 0, 0, 2 }, bones = { 1, 0, 0, 0 } } },
          shader = { shaderType = 0, colour = { 0, 0, 1 } } } } },
        { format = 0, parts = { { palette = { 0 }, triangles = { 0, 1, 2 },
          vertices = { { position = { 0, 0, 0 } }, { position = { 1, 0, 0 } }, { position = { 0, 0, 1 } } } } } } } },
    { name = "props/flag/wave", type = "banm", length = 1.5,
      bones = { { target = "cloth", component = 0, times = { 30, 90 }, keys = { { 0, 0, 0, 1 }, { 0, 0, 0.38, 0.92 } } },
                { target = "pole", component = 8, wide = true, constants = { 0, 0 }, times = { 45 }, keys = { { 1 } } } },
      markers = { { target = "m_anchor", component = 8, times = { 90 }, keys = { { 0.5, 0, 0 } } } },
      values = { { target = 0, curve = { { 0, 0, 0, 0 }, { 1.5, 1, 0, 0 } }, post = 2 } } },
    { name = "fx/portal", type = "node", nodes = {
        { name = "spot", type = "playerLocation", fadeOut = 0.5, fadeIn = -1, cells = { 3 },
          values = { teleport = 1 } },
        { name = "exit", type = "levelSwitch", cutScene = "movies/scenes/x", level = "levels/x",
          startSpot = "gate", values = { activate = 1 } },
        { name = "glow", type = "elemOptions", values = { glowMode = 1 } },
        { name = "quake", type = "rumble", values = { rumbleScale = 1, bigRumble = 1, distanceAttenuation = 1 } },
        { name = "lure", type = "puppetMaster", values = { walkThisWay = 1 } },
        { name = "calc", type = "expression", extras = { { "input[0]", 0 }, { "output[0]", 0 } },
          program = { constants = { 2 }, variables = 1, inputs = 1, outputs = 1, code = { 3, 0, 2, 0, 11, 6, 0, 0 },
                      names = { "t" }, lines = { "output[0] = input[0] + 2;" } } } } },
    { name = "fx/show", type = "node", nodes = { { name = "show", type = "sequencer",
      successors = { { 2, -3 }, { 3 }, { -2, 1 } }, segmentNames = { "on", "may", "from", "to" },
      values = { enable = 1, rate = 1, currentSeg = 1, may = 1, to = 1, Enable2 = 1, Start2 = 1, End2 = 1,
                 Enable3 = 1, Start3 = 3, End3 = 2 } } } },
    { name = "fx/zap", type = "node", nodes = { { name = "tip", type = "shader", stages = 1 },
      { name = "post", type = "transform", values = { translateX = 2 } },
      { name = "pole", type = "lightningLocator", parent = "post", cells = { 0 } },
      { name = "bolt", type = "lightning", attractors = { "pole", "pole" }, material = "tip", cells = { 0, 1 } },
      { name = "swoosh", type = "polyTrail", parent = "post", stages = 2, cells = { 1 }, values = { enable = 1 } },
      { name = "spot", type = "projector", texture = "fx/dot", projection = 2, cells = { 0 } } } },
    { name = "fx/chain", type = "node", nodes = { { name = "root", type = "transform" } },
      physics = { bodies = {
        { name = "anchor", box = {0.1, 0.1, 0.1}, motion = "fixed", position = {0, 0, 3}, mass = 0 },
        { name = "link1", box = {0.05, 0.05, 0.25}, position = {0, 0, 2.65}, properties = { [8] = 1065353216 } },
        { name = "link2", box = {0.05, 0.05, 0.25}, position = {0, 0, 2.15}, properties = { [8] = 1056964608 } },
        { name = "link3", sphere = 0.2, position = {0, 0, 1.7}, rotation = {0, 0, 0.38, 0.92} } },
      constraints = {
        { kind = "hinge", bodyA = 2, bodyB = 1, pivotA = {0, 0, 4}, pivotB = {0, 0, 4}, axisA = {1, 0, 0}, axisB = {1, 0, 0} },
        { kind = "hinge", bodyA = 3, bodyB = 2, axisA = {1, 0, 0}, axisB = {1, 0, 0}, limits = {-0.5, 0.5} },
        { kind = "ball", bodyA = 4, bodyB = 3, pivotA = {0, 0, 0.2}, pivotB = {0, 0, -0.25} } } } },
    { name = "fx/plate", type = "node", nodes = { { name = "deck", type = "transform" },
        { name = "plate", type = "platform", parent = "deck", objectKind = 3, configuration = "recur 1",
          categories = "thing", touchCategories = "player",
          parts = { { box = { -1, -1, 0, 1, 1, 0.5 }, cells = { 0, 1 }, position = { 0, 0, 0.1 }, flags = 1,
                      model = { shader = { shaderType = 0, colour = { 1, 0.5, 0 } },
                                vertices = { { 0, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 } }, indices = { 0, 1, 2 } },
                      materials = { { shader = { shaderType = 0, layers = { {}, {} } }, value = 1 } } } } } } },
}
)";

// A font of three glyphs on a 4 x 4 atlas, far smaller than a rasterised one.
ResourceData smallFont()
{
    FontDescription font;
    font.lineHeight = 6;
    font.ascent = 4;
    font.descent = 1;
    // The three glyphs are 2 x 2, and their closing pairs 0,0, 2,0 and 0,2 put them in separate
    // corners of the atlas. Code 0xE9 lies outside ASCII and also stands, as UTF-8, in the text
    // the font target draws; 'A' and 'B' do not occur there.
    font.glyphs = {{'A', 0, 0, 2, 2, 3, 0, 0}, {'B', 0, 0, 2, 2, 3, 2, 0}, {0xE9, 0, -1, 2, 2, 3, 0, 2}};
    font.atlasWidth = 4;
    font.atlasHeight = 4;
    // One entry per texel, 4 * 4 = 16; this count has to follow the atlas width and height.
    font.atlas.assign(16, 0xFFFFFFFF);
    return writeFont(font);
}

// The fixtures' file: the manifest above, a small font and two music streams with their data.
bool readFixtures(const std::string& folder, ResourceFileWriter& writer)
{
    // readManifest takes a path, so the built-in text goes through a temporary file. The folder
    // must exist by now, as ofstream does not create it; main sees to that by writing the other
    // seeds first.
    const std::string manifest = folder + "/fixtures.res.lua";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before readManifest opens it. A named stream would still be holding text back at that
    // point.
    std::ofstream(manifest) << kFixtureManifest;
    std::string error;
    const bool read = readManifest(manifest, writer, error);
    // Removed before the result is looked at, so the manifest does not stay behind among the seed
    // folders whether it was read or not.
    std::filesystem::remove(manifest);
    if (!read) {
        std::fprintf(stderr, "ResourceFile_seeds: %s\n", error.c_str());
        return false;
    }
    writer.add("fonts/small", makeResourceTag("font"), smallFont());
    // The set collects both streams and hands them to the writer in one go, so addTo comes after
    // the last add. The tones last a hundredth of a second, about 80 samples at rate 8000, and
    // differ in their last two arguments to cover two sample layouts.
    MusicStreamSet music;
    music.add("music/low", sineTone(0.01f, 220, 0.5f, 8000, 2, 16));
    music.add("music/thin", sineTone(0.01f, 440, 0.5f, 8000, 1, 8));
    music.addTo(writer);
    return true;
}

// One seed per target type the file holds, named after the file.
bool splitByType(const std::string& folder, const std::string& fileName, const ResourceFileWriter& writer)
{
    bool ok = true;
    for (const ResourceFuzzTarget& target : resourceFuzzTargets()) {
        // A file without the target's type is no failure; it just gives that target no seed.
        if (!writer.holds(target.tag))
            continue;
        // Types found by name have to be listed, since a name lookup leaves no reference in the
        // data that could be followed. For "levl" the list becomes levl, node, gshd and surf;
        // without the last three, the level's lookups would find nothing in the seed.
        std::vector<ResourceTag> kept = {target.tag};
        kept.insert(kept.end(), target.foundByName.begin(), target.foundByName.end());
        // The folder is the target's name and not its tag, which may hold characters awkward in a
        // path: the tag "lua!" goes to "lua", and "raw " to "raw".
        ok &= save(folder + "/" + target.name, fileName, writer.only(kept));
    }
    return ok;
}

} // namespace

// Returns 2 for wrong usage, 1 if some seed could not be written or a manifest could not be read,
// and 0 otherwise. A failure does not stop the run, so one pass reports as many problems as it
// can.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: ResourceFile_seeds FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    bool ok = writeContainerSeeds(folder + "/ResourceFile");
    ok &= writeObjectSetSeeds(folder + "/ObjectSet");
    ok &= writePropertyBlockSeeds(folder + "/PropertyBlock");
    ok &= writeNetPacketSeeds(folder + "/NetPacket");

    const std::filesystem::path sample = BROLKHAVEN_SAMPLE_DATA;
    // The sample folder must exist, as this form of the iterator throws if it cannot be opened.
    // The order of the walk is unspecified, which does no harm: seed names come from the paths and
    // not from a counter.
    for (const auto& file : std::filesystem::recursive_directory_iterator(sample)) {
        const std::string path = file.path().string();
        if (!file.is_regular_file() || !path.ends_with(".res.lua"))
            continue;
        ResourceFileWriter writer;
        std::string error;
        if (!readManifest(path, writer, error)) {
            std::fprintf(stderr, "ResourceFile_seeds: %s\n", error.c_str());
            // A manifest that cannot be read costs its own seeds and the exit code, but the others
            // are still handled.
            ok = false;
            continue;
        }
        std::string name = std::filesystem::relative(file.path(), sample).string();
        // The path below the sample folder is flattened into one file name, because save makes
        // only the target's folder and not folders within it. "levels/yard.res.lua" becomes
        // "levels-yard.res.lua".
        for (char& c : name)
            c = c == '/' ? '-' : c;
        // Drops the four characters of ".lua", giving "sample-levels-yard.res". The test for
        // ".res.lua" above ensures at least eight characters, so the subtraction cannot wrap. The
        // prefix keeps these names apart from "fixtures.res".
        ok &= splitByType(folder, "sample-" + name.substr(0, name.size() - 4), writer);
    }

    ResourceFileWriter fixtures;
    // The && matters here: if the fixtures could not be read, the writer may be only partly filled
    // and must not be split into seeds.
    ok &= readFixtures(folder, fixtures) && splitByType(folder, "fixtures.res", fixtures);
    return ok ? 0 : 1;
}
