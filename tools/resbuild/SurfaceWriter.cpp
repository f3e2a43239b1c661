/*
 * Turns a manifest entry into the bytes of a texture record in two steps: the entry reader fills a
 * SurfaceDescription from the Lua table and checks it, then the writer lays it out. The writer
 * appends the fixed fields first with stand-by words, and fills in each reference once the data it
 * points at has an offset. All data goes onto the end of one ResourceData, so the order of the
 * appends is the layout of the record.
 */
#include "tools/resbuild/SurfaceWriter.h"

#include <lua.hpp>

#include <algorithm>

namespace resbuild {

ResourceData writeSurface(const SurfaceDescription& recipe)
{
    ResourceData out;
    // A level count of 0 is taken as 1, so the table always has a stride of at least one word per
    // frame.
    const u32 frames = u32(recipe.frames.size()), levels = std::max<u32>(recipe.levelCount, 1);
    out.appendU32(0); // texture-set slot
    // Stays 1 when the description has no name; otherwise it is pointed at the string once that is
    // appended.
    const u32 nameField = out.appendU32(1);
    const u8 counts[4] = {recipe.kind, u8(frames), 1, u8(levels)};
    out.append(counts, 4);
    const u16 size[2] = {recipe.width, recipe.height};
    out.append(size, 4);
    out.appendU32(recipe.width);
    const u32 paletteField = out.appendU32(1);
    const u32 table = out.size();
    // One word for each level of each frame: 2 frames of 3 levels take 24 bytes. Without frames
    // there is still one word, marked as none.
    out.appendZeros(4 * std::max(frames * levels, 1u));
    if (frames == 0)
        out.setNone(table);
    for (u32 f = 0; f < frames; ++f)
        for (u32 l = 0; l < levels; ++l) {
            // Entries are grouped by frame: with 3 levels, level 1 of frame 2 is entry 2 * 3 + 1 =
            // 7, 28 bytes into the table.
            const u32 field = table + 4 * (f * levels + l);
            // A frame may hold fewer levels than the count; the ones it lacks are marked like
            // empty ones.
            const std::vector<u8>* bytes = l < recipe.frames[f].size() ? &recipe.frames[f][l] : nullptr;
            if (!bytes || bytes->empty()) {
                out.setNone(field);
                continue;
            }
            // The level before may have ended off a 4-byte boundary, so the padding has to come
            // before the append whose offset is stored.
            out.alignTo(4);
            out.setRelative(field, out.append(bytes->data(), u32(bytes->size())));
        }
    out.setNone(paletteField);
    if (recipe.kind == 0x15) {
        out.alignTo(4);
        // The record's field points at this one-word block, and the block points at the entries
        // that follow it.
        const u32 block = out.appendU32(0);
        const u32 entries = out.size();
        // The block has a fixed size: a short palette is filled up with 0 and a long one is cut at
        // 256.
        for (u32 i = 0; i < 256; ++i)
            out.appendU32(i < recipe.palette.size() ? recipe.palette[i] : 0);
        out.setRelative(block, entries);
        out.setRelative(paletteField, block);
    }
    if (!recipe.name.empty())
        out.setRelative(nameField, out.appendString(recipe.name.c_str()));
    out.alignTo(4);
    return out;
}

std::vector<u8> argbTexels(const std::vector<u32>& colours)
{
    std::vector<u8> bytes(colours.size() * 4);
    // Shifting puts the low byte first whatever the host's byte order: 0xFFFF0000 becomes 00 00 FF
    // FF.
    for (std::size_t i = 0; i < colours.size(); ++i)
        for (int c = 0; c < 4; ++c)
            bytes[i * 4 + c] = u8(colours[i] >> (8 * c));
    return bytes;
}

namespace {

// Leaves the stack as it found it. Lua also counts a string that reads as a number as one; any
// other value gives the fallback.
u32 numberField(lua_State* L, int index, const char* key, u32 fallback)
{
    lua_getfield(L, index, key);
    const u32 value = lua_isnumber(L, -1) ? u32(lua_tonumber(L, -1)) : fallback;
    lua_pop(L, 1);
    return value;
}

// The numbers of the list at the top of the stack.
std::vector<u32> numberList(lua_State* L)
{
    std::vector<u32> values;
    // The first entry that is not a number ends the list, so values after a gap are not read.
    for (int i = 1;; ++i) {
        lua_rawgeti(L, -1, i);
        if (!lua_isnumber(L, -1)) {
            lua_pop(L, 1);
            return values;
        }
        values.push_back(u32(lua_tonumber(L, -1)));
        lua_pop(L, 1);
    }
}

} // namespace

// `out` is assigned only after the checks pass. An empty `frames` list is accepted and gives a
// record whose single level entry is none.
bool writeSurfaceEntry(lua_State* L, int entry, const std::string&, ResourceData& out, std::string& error)
{
    SurfaceDescription recipe;
    lua_getfield(L, entry, "name");
    if (lua_isstring(L, -1))
        recipe.name = lua_tostring(L, -1);
    lua_pop(L, 1);
    recipe.kind = u8(numberField(L, entry, "kind", 0x13));
    recipe.width = u16(numberField(L, entry, "width", 1));
    recipe.height = u16(numberField(L, entry, "height", 1));
    recipe.levelCount = u8(numberField(L, entry, "levels", 1));
    if (recipe.kind < 0x13 || recipe.kind > 0x15 || recipe.width == 0 || recipe.height == 0 ||
        recipe.levelCount == 0) {
        error = "needs a kind of 0x13, 0x14 or 0x15 and a width, height and level count above 0";
        return false;
    }
    lua_getfield(L, entry, "frames");
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        error = "needs a `frames` list";
        return false;
    }
    for (int f = 1;; ++f) {
        lua_rawgeti(L, -1, f);
        if (!lua_istable(L, -1)) {
            lua_pop(L, 1);
            break;
        }
        std::vector<std::vector<u8>> frame;
        // Each frame gets exactly levelCount entries; a level the manifest leaves out becomes an
        // empty one.
        for (int l = 1; l <= recipe.levelCount; ++l) {
            lua_rawgeti(L, -1, l);
            std::vector<u32> values = lua_istable(L, -1) ? numberList(L) : std::vector<u32>();
            lua_pop(L, 1);
            if (recipe.kind == 0x13)
                frame.push_back(argbTexels(values));
            else
                frame.emplace_back(values.begin(), values.end());
        }
        recipe.frames.push_back(std::move(frame));
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    lua_getfield(L, entry, "palette");
    if (lua_istable(L, -1))
        recipe.palette = numberList(L);
    lua_pop(L, 1);
    out = writeSurface(recipe);
    return true;
}

} // namespace resbuild
