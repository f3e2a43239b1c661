// The manifest's "node" entries: Lua tables read into a graph description for writeNodeGraph.
// A light node names its kind, kind = "ambient", "directional" or "point" (or gives the record's
// code as a number), and may set noStaticReceivers = true and noDynamicReceivers = true. A
// "pSystem" node gives maxParticles, renderer (a node name), maxDrawDistance and components (node
// names); a "pBurstEmitter" its targets; a renderer node its texture (a 'surf' name). A
// gameObject node names its type (objectType) and lists its properties in block order, each
// {name, value}: a boolean, a number (stored as a float) or a string. An effect node names the
// effect it plays (effect = "fx/..."); effect and effectControl nodes list their pairs, each
// {input name, output name}.
// An "aiPath" node names its path (path = "...") and lists its points, each {x, y, z}. A "door"
// node lists at most four sounds (doorSounds), each a table with a 'wave' name (an empty table
// leaves the slot empty) and any of is3D, looping, delay, volumeRange, envelope (four numbers),
// pitchRange, fadeIn, fadeOut, minDistance, maxDistance and pan.
// A "sequencer" node lists each segment's successors from segment 1,
// successors = { { 2 }, { -1, 3 } } (+s at the segment's end, -s at once), and may name its
// per-segment attributes, segmentNames = { "Active", "Enable", "Start", "End" names, in order }.
// A sndfx node names its 'wave' sound (sound = "sounds/..."), its
// record's flag bits (soundFlags: 1 loop, 2 fire-and-forget, 4 3D, 16 mute inside the minimum
// distance), base voiceFlags, fadeIn, fadeOut and startDelay; an animAttributeFx node the number
// of animated values it copies (animated). A sndfx node may embed its sound instead of naming it:
// embed = { tone = { ... } } (or file, or notes, as a 'wave' entry gives its samples).
// A "lightning" node lists the "lightningLocator" nodes its bolts seek (attractors); it and a
// "polyTrail" node take a material of their own (stages, as a shader node gives it) or that of a
// shader node (material = node name); a "projector" node names its texture (a 'surf' name, none
// for a shadow map of its own) and its projection parameter (projection). All three list cells.
// A "playerLocation" node gives fadeOut and fadeIn (seconds) with fadeOutColour and fadeInColour
// (four numbers each); a "levelSwitch" node fadeOut, fadeOutColour, cutScene, level and startSpot.
// A "platform" node lists its parts, each a table of flags, box = { min x, y, z, max x, y, z },
// cells = { ids }, model = { a model as a 'levl' entry gives one (shader, vertices, indices, ...) },
// materials = { { shader = { a 'gshd' entry's fields }, value = v }, ... }, position = { x, y, z }
// (matrix elements 12..14) and matrix = { { element, value }, ... }; and its object's categories
// (category names), touchCategories, objectKind (3: a contact trigger), secondWord and
// configuration (the object's configuration text).
#include "tools/resbuild/AttributeBlockWriter.h"
#include "tools/resbuild/LevelWriter.h"
#include "tools/resbuild/ManifestFields.h"
#include "tools/resbuild/NodeGraphWriter.h"
#include "tools/resbuild/SoundResourceWriter.h"
#include "tools/resbuild/SurfaceShaderWriter.h"

#include <lua.hpp>

#include <algorithm>
#include <cstring>
#include <iterator>

namespace resbuild {

namespace {

using namespace manifest;

// By the record's kind code.
const char* const kLightKindNames[] = {"ambient", "directional", "point"};

// The `kind` field: a number is a transform's frame kind and a light's kind code alike; a name is a
// light's kind. False with a message for a name that is no kind.
bool readKind(lua_State* L, int node, NodeDescription& d, std::string& error)
{
    lua_getfield(L, node, "kind");
    const char* name = lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : nullptr;
    const u8 code = u8(lua_isnumber(L, -1) ? lua_tonumber(L, -1) : 0);
    lua_pop(L, 1);
    if (!name) {
        d.frameKind = d.lightKind = code;
        return true;
    }
    const auto* found = std::find_if(std::begin(kLightKindNames), std::end(kLightKindNames),
                                     [&](const char* kind) { return std::strcmp(kind, name) == 0; });
    if (found == std::end(kLightKindNames)) {
        error = "node " + d.name + ": unknown light kind " + name;
        return false;
    }
    d.lightKind = u8(found - std::begin(kLightKindNames));
    return true;
}

// The program, with the source information of the debug pages (names and lines).
void readProgram(lua_State* L, int node, NodeDescription& d)
{
    NodeExpressionDescription& program = d.expression;
    lua_getfield(L, node, "program");
    if (lua_istable(L, -1)) {
        const int table = lua_gettop(L);
        program.constants = numberList<f32>(L, table, "constants");
        program.variables = u8(numberField(L, table, "variables", 0));
        program.inputs = u8(numberField(L, table, "inputs", 0));
        program.outputs = u8(numberField(L, table, "outputs", 0));
        program.code = numberList<u8>(L, table, "code");
        d.expressionNames = stringList(L, table, "names");
        d.expressionLines = stringList(L, table, "lines");
    }
    lua_pop(L, 1);
}

// The `properties` list into a property block; empty when the node lists none.
bool readProperties(lua_State* L, int node, NodeDescription& d, std::string& error)
{
    AttributeBlockWriter block;
    bool any = false;
    forEachItem(L, node, "properties", [&](int item) {
        lua_rawgeti(L, item, 1);
        lua_rawgeti(L, item, 2);
        const char* name = lua_type(L, -2) == LUA_TSTRING ? lua_tostring(L, -2) : nullptr;
        if (!name)
            error = "node " + d.name + ": a property needs a name";
        else if (lua_type(L, -1) == LUA_TBOOLEAN)
            block.addBool(name, lua_toboolean(L, -1) != 0);
        else if (lua_type(L, -1) == LUA_TNUMBER)
            block.addFloat(name, f32(lua_tonumber(L, -1)));
        else if (lua_type(L, -1) == LUA_TSTRING)
            block.addText(name, lua_tostring(L, -1));
        else
            error = "node " + d.name + ": property " + name + " is no boolean, number or string";
        lua_pop(L, 2);
        any = true;
    });
    if (any)
        d.properties = block.build();
    return error.empty();
}

void readPathAndDoor(lua_State* L, int node, NodeDescription& d)
{
    d.pathName = stringField(L, node, "path");
    forEachItem(L, node, "points", [&](int item) {
        std::array<f32, 3> point{};
        for (int k = 0; k < 3; ++k) {
            lua_rawgeti(L, item, k + 1);
            point[size_t(k)] = f32(lua_tonumber(L, -1));
            lua_pop(L, 1);
        }
        d.points.push_back(point);
    });
    forEachItem(L, node, "doorSounds", [&](int item) {
        NodeDoorSoundDescription sound;
        sound.name = stringField(L, item, "name");
        sound.is3D = boolField(L, item, "is3D");
        sound.looping = boolField(L, item, "looping");
        sound.delay = numberField(L, item, "delay", 0.0f);
        sound.volumeRange = numberField(L, item, "volumeRange", 0.0f);
        numberArray(L, item, "envelope", sound.envelope);
        sound.pitchRange = numberField(L, item, "pitchRange", 0.0f);
        sound.fadeInTime = numberField(L, item, "fadeIn", 0.0f);
        sound.fadeOutTime = numberField(L, item, "fadeOut", 0.0f);
        sound.minDistance = numberField(L, item, "minDistance", 0.0f);
        sound.maxDistance = numberField(L, item, "maxDistance", 0.0f);
        sound.pan = numberField(L, item, "pan", 0.0f);
        d.doorSounds.push_back(std::move(sound));
    });
}

NodeDescription readNode(lua_State* L, int node, std::string& error)
{
    NodeDescription d;
    d.name = stringField(L, node, "name");
    d.type = stringField(L, node, "type");
    d.parent = stringField(L, node, "parent");
    forEachNamed(L, node, "values", [&](const std::string& key, int value) {
        d.values.emplace_back(key, f32(lua_tonumber(L, value)));
    });
    forEachItem(L, node, "extras", [&](int item) {
        lua_rawgeti(L, item, 1);
        lua_rawgeti(L, item, 2);
        const char* name = lua_tostring(L, -2);
        d.extras.emplace_back(name ? name : "", f32(lua_tonumber(L, -1)));
        lua_pop(L, 2);
    });
    forEachNamed(L, node, "strings", [&](const std::string& key, int value) {
        const char* text = lua_tostring(L, value);
        d.strings.emplace_back(key, text ? text : "");
    });
    d.repeats = u32(numberField(L, node, "repeats", 0));
    d.cells = numberList<u16>(L, node, "cells");
    d.lightId = u16(numberField(L, node, "light", 0));
    d.combinerOperator = stringField(L, node, "operator");
    d.inputCount = u32(numberField(L, node, "inputs", 0));
    d.variables = stringList(L, node, "variables");
    d.text = stringField(L, node, "text");
    d.objectType = stringField(L, node, "objectType");
    d.behaviors = stringField(L, node, "behaviors");
    if (!readProperties(L, node, d, error))
        return d;
    d.effectName = stringField(L, node, "effect");
    forEachItem(L, node, "pairs", [&](int item) {
        lua_rawgeti(L, item, 1);
        lua_rawgeti(L, item, 2);
        const char* input = lua_tostring(L, -2);
        const char* output = lua_tostring(L, -1);
        d.pairs.emplace_back(input ? input : "", output ? output : "");
        lua_pop(L, 2);
    });
    readProgram(L, node, d);
    d.channel = u16(numberField(L, node, "bus", 0));
    d.selectionMode = u16(numberField(L, node, "selection", 0));
    d.scripts = stringList(L, node, "scripts");
    d.sounds = stringList(L, node, "sounds");
    d.bodyName = stringField(L, node, "body");
    d.clips = stringList(L, node, "clips");
    d.owner = stringField(L, node, "owner");
    numberArray(L, node, "scalePivot", d.scalePivot);
    numberArray(L, node, "scalePivotTranslation", d.scalePivotTranslation);
    numberArray(L, node, "rotatePivot", d.rotatePivot);
    numberArray(L, node, "rotatePivotTranslation", d.rotatePivotTranslation);
    if (!readKind(L, node, d, error))
        return d;
    d.lightNotStatic = boolField(L, node, "noStaticReceivers");
    d.lightNotDynamic = boolField(L, node, "noDynamicReceivers");
    d.axisOrder = u8(numberField(L, node, "axisOrder", 0));
    d.nameLookup = boolField(L, node, "nameLookup");
    d.compensateParentScale = boolField(L, node, "compensate");
    numberArray(L, node, "orientation", d.orientation);
    numberArray(L, node, "rotationAxis", d.rotationAxis);
    d.lodThresholds = numberList<f32>(L, node, "thresholds");
    d.maxParticles = s32(numberField(L, node, "maxParticles", 0));
    d.renderer = stringField(L, node, "renderer");
    d.maxDrawDistance = numberField(L, node, "maxDrawDistance", d.maxDrawDistance);
    d.components = stringList(L, node, "components");
    d.targets = stringList(L, node, "targets");
    d.texture = stringField(L, node, "texture");
    readPathAndDoor(L, node, d);
    d.chunk = stringField(L, node, "source");
    d.shaderStages = s32(numberField(L, node, "stages", -1));
    d.stageTransforms = stringList(L, node, "stageTransforms");
    d.material = stringField(L, node, "material");
    d.attractors = stringList(L, node, "attractors");
    d.projection = numberField(L, node, "projection", 0.0f);
    forEachItem(L, node, "successors", [&](int item) {
        // A successor that is no small whole number is written as 0, which the writer refuses.
        std::vector<int> list;
        for (int i = 1;; ++i) {
            lua_rawgeti(L, item, i);
            const bool end = lua_isnil(L, -1);
            const double number = lua_tonumber(L, -1);
            lua_pop(L, 1);
            if (end)
                break;
            list.push_back(number >= -128 && number <= 127 && number == double(int(number)) ? int(number)
                                                                                            : 0);
        }
        d.successors.push_back(std::move(list));
    });
    d.segmentAttributeNames = stringList(L, node, "segmentNames");
    // sndfx, animAttributeFx
    d.soundName = stringField(L, node, "sound");
    d.soundFlags = u8(numberField(L, node, "soundFlags", 0));
    d.voiceFlags = u16(numberField(L, node, "voiceFlags", 0));
    d.fadeInTime = numberField(L, node, "fadeIn", 0.0f);
    d.fadeOutTime = numberField(L, node, "fadeOut", 0.0f);
    d.startDelay = numberField(L, node, "startDelay", 0.0f);
    d.animatedValues = s32(numberField(L, node, "animated", 0));
    // playerLocation, levelSwitch (their fade times are fadeIn and fadeOut above)
    numberArray(L, node, "fadeOutColour", d.fadeOutColour);
    numberArray(L, node, "fadeInColour", d.fadeInColour);
    d.cutScenePath = stringField(L, node, "cutScene");
    d.levelPath = stringField(L, node, "level");
    d.startSpotName = stringField(L, node, "startSpot");
    return d;
}

// A sndfx node's `embed` table: samples as a 'wave' entry gives them (file, tone or notes, and an
// optional format), written into the graph. False with a message when the table names none.
bool readEmbeddedSound(lua_State* L, int node, const std::string& folder, NodeDescription& d,
                       std::string& error)
{
    lua_getfield(L, node, "embed");
    bool read = true;
    if (lua_istable(L, -1)) {
        const int table = lua_gettop(L);
        PcmSamples samples;
        std::string why;
        read = readSampleSource(L, table, folder, samples, why);
        if (read)
            d.embeddedSound = writeSoundDefinition(samples, u8(numberField(L, table, "format", 0))).bytes();
        else
            error = "node " + d.name + ": embed: " + why;
    }
    lua_pop(L, 1);
    return read;
}

bool readPlatformPart(lua_State* L, int item, const std::string& folder, NodePlatformPartDescription& part,
                      std::string& error)
{
    part.flags = u32Field(L, item, "flags", 0);
    numberArray(L, item, "box", part.box);
    part.cells = numberList<u16>(L, item, "cells");
    lua_getfield(L, item, "model");
    std::vector<Vec3> positions;
    const bool modelRead =
        !lua_istable(L, -1) || readLevelModel(L, lua_gettop(L), folder, part.model, positions, error);
    lua_pop(L, 1);
    if (!modelRead)
        return false;
    bool materialsRead = true;
    forEachItem(L, item, "materials", [&](int entry) {
        NodePlatformMaterialDescription material;
        material.value = numberField(L, entry, "value", 0.0f);
        lua_getfield(L, entry, "shader");
        if (materialsRead && lua_istable(L, -1)) {
            ResourceData record;
            materialsRead = writeSurfaceShaderEntry(L, lua_gettop(L), folder, record, error);
            material.shader = record.bytes();
        }
        lua_pop(L, 1);
        part.materials.push_back(std::move(material));
    });
    if (!materialsRead) {
        error = "a material's shader " + error;
        return false;
    }
    const std::vector<f32> position = numberList<f32>(L, item, "position");
    for (size_t k = 0; k < position.size() && k < 3; ++k)
        part.matrix.emplace_back(u32(12 + k), position[k]);
    forEachItem(L, item, "matrix", [&](int pair) {
        lua_rawgeti(L, pair, 1);
        lua_rawgeti(L, pair, 2);
        const lua_Number element = lua_tonumber(L, -2);
        part.matrix.emplace_back(element >= 0 && element < 4294967296.0 ? u32(element) : 0xFFFFFFFFu,
                                 f32(lua_tonumber(L, -1)));
        lua_pop(L, 2);
    });
    return true;
}

// A platform node's parts and its object's fields.
bool readPlatform(lua_State* L, int node, const std::string& folder, NodeDescription& d, std::string& error)
{
    d.categories = stringField(L, node, "categories");
    d.touchCategories = stringField(L, node, "touchCategories");
    d.platformKind = s32(numberField(L, node, "objectKind", 0));
    d.secondWord = u32Field(L, node, "secondWord", 0);
    d.configuration = stringField(L, node, "configuration");
    bool read = true;
    forEachItem(L, node, "parts", [&](int item) {
        NodePlatformPartDescription part;
        if (read && !readPlatformPart(L, item, folder, part, error)) {
            error = "node " + d.name + ": part " + std::to_string(d.platformParts.size() + 1) + ": " + error;
            read = false;
        }
        d.platformParts.push_back(std::move(part));
    });
    return read;
}

NodeConnectionDescription readConnection(lua_State* L, int connection)
{
    NodeConnectionDescription d;
    d.from = stringField(L, connection, "from");
    d.to = stringField(L, connection, "to");
    d.inputScale = numberField(L, connection, "scale", 1.0f);
    d.outputScale = numberField(L, connection, "outputScale", 1.0f);
    forEachItem(L, connection, "curve", [&](int key) {
        f32 v[4] = {};
        for (int i = 0; i < 4; ++i) {
            lua_rawgeti(L, key, i + 1);
            v[i] = f32(lua_tonumber(L, -1));
            lua_pop(L, 1);
        }
        d.curve.push_back({v[0], v[1], v[2], v[3]});
    });
    d.preInfinity = u8(numberField(L, connection, "pre", 0));
    d.postInfinity = u8(numberField(L, connection, "post", 0));
    return d;
}

} // namespace

bool writeNodeGraphEntry(lua_State* L, int entry, const std::string& folder, ResourceData& out,
                         std::string& error)
{
    NodeGraphDescription graph;
    graph.name = stringField(L, entry, "graph");
    lua_getfield(L, entry, "nodes");
    const bool hasNodes = lua_istable(L, -1);
    lua_pop(L, 1);
    if (!hasNodes) {
        error = "needs a `nodes` list";
        return false;
    }
    std::string nodeError;
    forEachItem(L, entry, "nodes", [&](int node) {
        if (nodeError.empty())
            graph.nodes.push_back(readNode(L, node, nodeError));
        if (nodeError.empty())
            readEmbeddedSound(L, node, folder, graph.nodes.back(), nodeError);
        if (nodeError.empty())
            readPlatform(L, node, folder, graph.nodes.back(), nodeError);
    });
    if (!nodeError.empty()) {
        error = nodeError;
        return false;
    }
    forEachItem(L, entry, "connections",
                [&](int connection) { graph.connections.push_back(readConnection(L, connection)); });
    forEachNamed(L, entry, "links", [&](const std::string& key, int value) {
        const char* node = lua_tostring(L, value);
        graph.links.emplace_back(key, node ? node : "");
    });
    graph.saved = stringList(L, entry, "saved");
    lua_getfield(L, entry, "physics");
    const bool hasPhysics = lua_istable(L, -1);
    const bool physicsRead =
        !hasPhysics || readPhysicsSystem(L, lua_gettop(L), graph.name.c_str(), graph.physics, error);
    lua_pop(L, 1);
    if (!physicsRead) {
        error = "physics: " + error;
        return false;
    }
    return writeNodeGraph(graph, out, error);
}

} // namespace resbuild
