// Builds a ".res" file from a manifest: a Lua file that returns a list of entries, each a table
// with the resource's `name` and `type` (four characters; shorter codes are padded with blanks)
// and the fields its type's writer reads:
//   { name = "tables/moves", type = "tabl", columns = { "name", "speed" }, rows = { { "walk", 1.5 } } }
//   { name = "docs/notes", type = "note", file = "notes.txt" }   -- a type of no writer: a file's bytes
//   { name = "docs/hello", type = "note", text = "hello" }        -- or a string's
//   { name = "lua/init", type = "lua!", file = "init.lua" }       -- a script's source (or `text`)
//   { name = "system/dx9Shaders/shader_full", type = "raw ", file = "shader_full.fx", chunk = true }
//   { name = "gone", type = "surf", missing = true }               -- a name without data
//   { name = "music/hum", type = "musc", tone = { seconds = 1, frequency = 330 } }  -- a music stream
//   { name = "fx/door", type = "node", graph = "door",                -- a node graph
//     nodes = { { name = "clock", type = "timer", values = { rate = 1, stopTime = 10 } },
//               { name = "sum", type = "combiner", operator = "plus", inputs = 2 } },
//     connections = { { from = "clock.currentTime", to = "sum.inputs[0]", scale = 2 } },
//     links = { door = "clock" }, saved = { "clock" } }
//   { name = "fx/lift", type = "node", graph = "lift",                -- a node graph with its bodies
//     nodes = { { name = "lift", type = "transform", values = { translateZ = 1 } },
//               { name = "deck", type = "platform", parent = "lift" } },
//     physics = { bodies = { { name = "lift", box = { 2, 2, 0.25 }, motion = "keyframed", position = { 0, 0,
//     1 } } } } }
//   { name = "fx/gate", type = "node", graph = "gate",                -- a path and a door
//     nodes = { { name = "walk", type = "aiPath", path = "gate walk", points = { { 0, 0, 0 }, { 1, 0, 0 },
//                 { 2, 0, 0 }, { 3, 0, 0 }, { 4, 0, 0 } } },
//               { name = "gate", type = "door", values = { openTime = 60, closeTime = 30 },
//                 doorSounds = { { name = "sounds/gate_open", is3D = true, maxDistance = 40 } } } } }
//   { name = "fx/beacon", type = "node", graph = "beacon",          -- a timeline of two segments
//     nodes = { { name = "show", type = "sequencer", successors = { { 2 }, { 1 } },
//                 segmentNames = { "dimOn", "dimEnable", "dimFrom", "dimTo" },
//                 values = { enable = 1, rate = 1, currentSeg = 1, dimEnable = 1, dimTo = 2,
//                            Start2 = 2, End2 = 5, Enable2 = 1 } } } }
//   { name = "fx/hum", type = "node", graph = "hum",                  -- sound, bus and animated-value nodes
//     nodes = { { name = "hum", type = "sndfx", sound = "sounds/beep", soundFlags = 4, values = { enable = 1 } },
//               { name = "chirp", type = "sndfx", embed = { tone = { seconds = 0.1, frequency = 880 } } },
//               { name = "duck", type = "audioBusManipulator", values = { musicVolume = -20 } },
//               { name = "wave", type = "animAttributeFx", animated = 2 } } }
//   { name = "fx/zap", type = "node", graph = "zap",                  -- a bolt, a trail and a projector
//     nodes = { { name = "tip", type = "shader", stages = 1 },
//               { name = "pole", type = "lightningLocator", values = { radius = 0.5 } },
//               { name = "bolt", type = "lightning", attractors = { "pole" }, material = "tip",
//                 cells = { 0 } },
//               { name = "swoosh", type = "polyTrail", stages = 1, values = { enable = 1 } },
//               { name = "spot", type = "projector", texture = "textures/spot", projection = 2 } } }
//   { name = "fx/portal", type = "node", graph = "portal",          -- a warp spot, a level switch, a glow
//     nodes = { { name = "spot", type = "playerLocation", fadeOut = 0.5, fadeOutColour = { 0, 0, 0, 1 },
//                 fadeIn = 0.5, fadeInColour = { 0, 0, 0, 1 }, values = { localPositionZ = 2 } },
//               { name = "exit", type = "levelSwitch", level = "levels/tower", startSpot = "gate",
//                 fadeOut = 1, fadeOutColour = { 1, 1, 1, 1 } },
//               { name = "glow", type = "elemOptions", values = { glowMode = 1, glowAmount = 0.5 } },
//               { name = "quake", type = "rumble", values = { rumbleScale = 1, bigRumble = 0.5 } } } }
//   { name = "fx/plate", type = "node", graph = "plate",              -- a pressure plate: a moving part object
//     nodes = { { name = "plate place", type = "transform", values = { translateY = 2 } },
//               { name = "plate", type = "platform", parent = "plate place", objectKind = 3,
//                 configuration = "recur 1", categories = "thing", touchCategories = "player",
//                 parts = { { box = { -1, -1, 0, 1, 1, 0.1 }, cells = { 0 }, position = { 0, 0, 0.05 },
//                             model = { shader = { shaderType = 0, colour = { 0.6, 0.5, 0.3 } },
//                                       vertices = { { -1, -1, 0 }, { 1, -1, 0 }, { 1, 1, 0 } },
//                                       indices = { 0, 1, 2 } },
//                             materials = { { shader = { shaderType = 0, colour = { 1, 1, 1 } }, value = 1 } } } },
//                 values = { gameSolid = 0 } } } }
//   A node may further give: parent (a node name), extras = { { "name", value }, ... },
//   strings = { key = "text" }, repeats, cells = { ids }, light, variables = { names }, text,
//   program = { constants = { ... }, variables, inputs, outputs, code = { bytes }, names = { variable
//   names }, lines = { the expression's text, by line } }, the transform
//   fields scalePivot, scalePivotTranslation, rotatePivot, rotatePivotTranslation (three numbers
//   each), kind, axisOrder, nameLookup, compensate, orientation, rotationAxis (four numbers each)
//   and thresholds; an auControl node bus, selection and scripts = { node names }; an auScript
//   node sounds = { sound names }; a luaScript node source (its chunk's Lua text); a shader node
//   stages (its shader record's stage count) and stageTransforms = { node names }; a sequencer
//   node successors = { { segments }, ... } and segmentNames = { names from attribute 4 on }; a
//   sndfx node sound, soundFlags, voiceFlags, fadeIn, fadeOut and startDelay (or embed = { samples
//   as a 'wave' entry gives them }); an animAttributeFx node animated; a lightning node attractors
//   = { node names }; lightning and polyTrail nodes stages or material (a shader node's name); a
//   projector node texture and projection; a playerLocation node fadeOut, fadeOutColour, fadeIn and
//   fadeInColour; a levelSwitch node fadeOut, fadeOutColour, cutScene, level and startSpot (see
//   NodeGraphManifest.cpp).
//   A platform node lists its parts (each with its box, cells, model record, materials and matrix
//   values: the part's second word is a self-relative reference to the model record, which the
//   writer puts in the graph with its shader and geometry) and gives its object's categories,
//   touchCategories, objectKind, secondWord and configuration.
//   A connection may give outputScale, and curve = { { time, value, in, out },
//   ... } with pre and post. A source without ".attribute" is a trigger. A graph's `physics` is one
//   system as an "hkx " entry lists them (bodies, constraints, phantoms), each body named by the path
//   of the node whose platform nodes it binds to.
// `chunk = true` puts the bytes behind the two header words of a script resource: the game's 'raw '
// resources (the vertex-program source) keep that layout and are refused without it.
// Physics packfile ('hkx ') entries are described in tools/resbuild/PhysicsPackfileWriter.h, sound
// ('wave'), reverb ('rvbw') and music stream ('musc', with their sample data in the file's streamed
// data) entries in tools/resbuild/SoundResourceWriter.h, fonts ('font', rasterised from a typeface)
// in tools/resbuild/FontWriter.h, surfaces ('surf') and surface shaders ('gshd') in SurfaceWriter.h
// and SurfaceShaderWriter.h, level ('levl') entries in tools/resbuild/LevelManifest.cpp, bodies ('body') and
// their clips ('banm') in tools/resbuild/BodyWriter.h, list resources ('minf') in
// tools/resbuild/ListResourceWriter.h. Every entry these
// comments show is built and loaded by the tests (tests/integration/DocumentedManifestTest.cpp), so keep each
// one complete. File names are relative to the manifest's folder. The manifest runs with the base, string,
// table and math libraries only, and `include(file)`, which runs a Lua file of the manifest's
// folder and answers what it returns (a list of entries, a table of helper functions).
#pragma once

#include "tools/resbuild/ResourceFileWriter.h"

#include <string>

struct lua_State;

namespace resbuild {

// Reads the entry table at stack index `entry` into out; false with a message when it cannot.
using EntryWriter = bool (*)(lua_State* L, int entry, const std::string& folder, ResourceData& out,
                             std::string& error);

// The writer for entries of one type; types without one take their bytes from `file` or `text`.
void registerEntryWriter(ResourceTag tag, EntryWriter writer);

// Adds every entry of the manifest to writer; false with a message naming the manifest when it
// cannot.
bool readManifest(const std::string& path, ResourceFileWriter& writer, std::string& error);

} // namespace resbuild
