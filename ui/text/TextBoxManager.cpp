/*
 * Lays out, times, pages and draws text boxes whose text and style come from Lua tables. Global
 * defaults are read once at construction; show() copies them into a new box, overlays the box's
 * own table, and turns its tagged text into a flat list of elements. From then on run() ages each
 * box and advances its typing once per scheduled tick, while drawAll() turns pages and draws the
 * frame, the optional shadow and the text. The layout is not redone after show(), so drawing
 * depends on the settings that were in force then. Boxes are told apart by the address of their
 * key.
 */
#include "ui/text/TextBoxManager.h"

#include "core/ResourceManager.h"
#include "render/PrimBatch.h"
#include "render/text/Font.h"
#include "scene/NodeGraphResource.h"
#include "scene/draw/MeshPart.h"
#include "scene/draw/RenderItem.h"
#include "scene/nodes/PlatformNode.h"
#include "script/LuaRef.h"
#include "script/ScriptState.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr int kTextBoxGroup = 3;
constexpr u16 kSpaceCode = 32;
const f32 kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
const f32 kBlack[4] = {0.0f, 0.0f, 0.0f, 1.0f};

// The match is exact and case-sensitive; a missing or unknown name gives the fallback.
s32 alignmentOf(const char* name, s32 fallback)
{
    if (!name)
        return fallback;
    if (std::strcmp(name, "right") == 0)
        return TEXT_ALIGN_RIGHT;
    if (std::strcmp(name, "center") == 0)
        return TEXT_ALIGN_CENTER;
    if (std::strcmp(name, "left") == 0)
        return TEXT_ALIGN_LEFT;
    return fallback;
}

// Only digits and lowercase a to f carry a value; any other character counts as 0.
int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return 0;
}

// The first character of a UTF-8 sequence at or before at (bytes [0, at) are whole characters).
size_t wholeCharacters(const std::string& word, size_t at)
{
    if (at >= word.size())
        return word.size();
    // Bytes of the form 10xxxxxx continue a character. For a word starting with the bytes C3 A9, a
    // cut at 1 lands on A9 and steps back to 0, so half a character is never drawn.
    while (at > 0 && (u8(word[at]) & 0xC0) == 0x80)
        --at;
    return at;
}

// The definition of the first "platform" record of a node-graph resource (its name or its type).
const PlatformDefinition* findPlatformRecord(const NodeGraphResource* graph)
{
    if (!graph)
        return nullptr;
    const RelPtr<NodeDefinition>* nodes = graph->nodes.get();
    for (u32 i = 0; nodes && i < graph->nodeCount; ++i) {
        const NodeDefinition* node = nodes[i].get();
        const char* type = node ? node->typeName() : nullptr;
        // The type name is what justifies the cast: only a node called "platform" may be read as a
        // PlatformDefinition.
        if (type && std::strcmp(type, "platform") == 0)
            return reinterpret_cast<const PlatformDefinition*>(node);
    }
    return nullptr;
}

// Follows the first part to its first material, giving null as soon as a count is not positive or
// a link is empty. Later parts and materials are not looked at.
SurfaceShader* firstPartMaterial(const PlatformDefinition* platform)
{
    if (!platform || platform->partCount <= 0 || !platform->parts.get())
        return nullptr;
    const MeshPartDescriptor& part = platform->parts.get()[0];
    if (part.materialCount <= 0 || !part.materials.get())
        return nullptr;
    const RelPtr<SurfaceShader>* reference = part.materials.get()[0].reference.get();
    return reference ? reference->get() : nullptr;
}

// Null means the table doesn't name this piece, which lets show() keep the default one. A name
// whose resource yields no shader still gives an object, but one without a texture.
std::shared_ptr<TextBoxFrameMaterial> frameMaterial(const LuaRef& table, const char* key)
{
    const char* name = table.empty() ? nullptr : table.getString(key, nullptr);
    if (!name)
        return nullptr;
    return std::make_shared<TextBoxFrameMaterial>(name);
}

gfx::TextureRecord* textureOf(const std::shared_ptr<TextBoxFrameMaterial>& part)
{
    return part ? part->texture() : nullptr;
}

// With an origin x of 100, a line width of 400 and text 300 wide, centring starts at 100 + 50 =
// 150 and right alignment at 500 - 300 = 200.
f32 alignedLineX(const TextBoxSettings& settings, f32 width)
{
    switch (settings.wordAlign) {
    case TEXT_ALIGN_CENTER:
        return settings.origin[0] + (settings.lineWidth - width) * 0.5f;
    case TEXT_ALIGN_RIGHT:
        return settings.origin[0] + settings.lineWidth - width;
    default:
        return settings.origin[0];
    }
}

void quad(f32 x0, f32 y0, f32 x1, f32 y1, const f32 uv0[2], const f32 uv1[2], const f32 uv2[2],
          const f32 uv3[2])
{
    const f32 p0[2] = {x0, y0}, p1[2] = {x1, y0}, p2[2] = {x1, y1}, p3[2] = {x0, y1};
    PrimBatch::addQuadUV2D(p0, p1, p2, p3, uv0, uv1, uv2, uv3);
}

// A quad with its lower-left corner at (x, y); u runs uMin..uMax left to right, v vMin..vMax up.
void rect(f32 x, f32 y, f32 w, f32 h, f32 uMin, f32 uMax, f32 vMin, f32 vMax)
{
    const f32 a[2] = {uMin, vMin}, b[2] = {uMax, vMin}, c[2] = {uMax, vMax}, d[2] = {uMin, vMax};
    quad(x, y, x + w, y + h, a, b, c, d);
}

} // namespace

// Reads up to eight hex digits after '=' as red, green, blue and alpha. "c=ff8000ff" gives 1,
// 128/255, 0, 1. Missing digits count as 0, so "c=ff8000" has an alpha of 0. Without '=' all four
// channels are 0. The tag is not null-terminated at its end, so each read is checked against the
// length.
void parseTextColour(const char* tag, size_t length, f32 out[4])
{
    const char* equals = static_cast<const char*>(std::memchr(tag, '=', length));
    if (!equals) {
        std::fill(out, out + 4, 0.0f);
        return;
    }
    const char* digits = equals + 1;
    const size_t available = length - size_t(digits - tag);
    for (int c = 0; c < 4; ++c) {
        const size_t hi = size_t(c) * 2, lo = hi + 1;
        const int high = hi < available ? hexDigit(digits[hi]) : 0;
        const int low = lo < available ? hexDigit(digits[lo]) : 0;
        out[c] = f32(16 * high + low) / 255.0f;
    }
}

// Each missing key keeps the value already in s. That is how one function serves both tables: the
// defaults start from the font's values, and a box starts from a copy of the defaults.
void readTextBoxSettings(const LuaRef& table, TextBoxSettings& s, bool defaultsTable)
{
    if (table.empty())
        return;
    s.displayTime = table.getFloat("displaytime", s.displayTime);
    s.typeTime = table.getFloat("typetime", s.typeTime);
    s.lineWidth = table.getFloat("linewidth", s.lineWidth);
    s.pageSize = s32(table.getFloat("pagesize", f32(s.pageSize)));
    s.dropShadow = table.getBool("dropshadow", s.dropShadow);
    s.iconWidth = table.getFloat("iconwidth", s.iconWidth);
    s.iconHeight = table.getFloat("iconheight", s.iconHeight);
    // The vector reads write into s while needing its old values as fallbacks; the copy keeps
    // output and fallback in separate memory.
    const TextBoxSettings before = s;
    table.getVector2("iconoffset", s.iconOffset, before.iconOffset);
    table.getVector2("origin", s.origin, before.origin);
    // The key's spelling depends on the table: all lowercase in the defaults, with a capital O in
    // a box's own table.
    table.getVector2(defaultsTable ? "shadowoffset" : "shadowOffset", s.shadowOffset, before.shadowOffset);
    table.getVector4("color", s.color, before.color);
    table.getVector2("bordersize", s.borderSize, before.borderSize);
    table.getVector2("borderscale", s.borderScale, before.borderScale);
    table.getVector2("backgroundscale", s.backgroundScale, before.backgroundScale);
    table.getVector2("backgroundtexsize", s.backgroundTexSize, before.backgroundTexSize);
    table.getVector2("bordertexsize", s.borderTexSize, before.borderTexSize);
    table.getVector2("cornertexsize", s.cornerTexSize, before.cornerTexSize);
    // The defaults table falls back to left, whereas a box inherits the alignment of the defaults.
    s.wordAlign =
        alignmentOf(table.getString("wordalign", nullptr), defaultsTable ? TEXT_ALIGN_LEFT : s.wordAlign);
    s.spaceWidth = table.getFloat("spacewidth", s.spaceWidth);
}

// TextBoxFrameMaterial

TextBoxFrameMaterial::TextBoxFrameMaterial(const char* nodeResourceName)
{
    // The resource is looked up by name; if it, its platform record or its material is absent, no
    // render item is made and texture() has nothing to give.
    const auto* graph =
        static_cast<const NodeGraphResource*>(ResourceManager::find(nodeResourceName, kNodeGraphTag));
    SurfaceShader* shader = firstPartMaterial(findPlatformRecord(graph));
    if (!shader)
        return;
    item = new RenderItem;
    item->setLights(nullptr, shader);
    item->applyMaterial();
}

// The object owns its render item. Boxes and the manager hold it through shared pointers, so the
// item lives until the last of them lets go.
TextBoxFrameMaterial::~TextBoxFrameMaterial()
{
    delete item;
}

gfx::TextureRecord* TextBoxFrameMaterial::texture() const
{
    return item && item->material.stageCount > 0 ? item->material.stages[0].texture : nullptr;
}

// TextBoxManager

TextBoxManager::TextBoxManager(Scheduler* owner, const char* fontName) : Task(owner, kTextBoxGroup)
{
    if (fontName)
        font = static_cast<const Font*>(ResourceManager::find(fontName, makeResourceTag("font")));
    if (!font)
        font = Font::getDefault();
    if (font) {
        // Must come before the defaults table is read, because the font's space width is the
        // fallback for "spacewidth".
        const FontGlyph* space = Font::findGlyph(font, kSpaceCode);
        // The space glyph's height is the line step; a rasterised font's space has no bitmap, so
        // its line step stands in rather than laying every line on one row.
        lineHeight = f32(space->height > 0 ? space->height : font->lineHeight);
        defaults.spaceWidth = f32(space->advance);
    }
    LuaRef table;
    if (g_luaState) {
        table.setGlobals();
        // Falls back to an empty reference when the table can't be reached, so the reads below
        // keep the font's values and find no frame materials.
        if (!table.descend("textdefaults"))
            table = LuaRef();
    }
    readTextBoxSettings(table, defaults, true);
    backgroundMaterial = frameMaterial(table, "background");
    cornerMaterial = frameMaterial(table, "corner");
    borderMaterial = frameMaterial(table, "border");
    // Puts the task in the queue for its first tick; after that run() queues itself again.
    requeue();
}

TextBoxManager::~TextBoxManager() = default;

// The queue check lets the constructor, show(), run() and drawAll() all call this without
// scheduling the task twice.
void TextBoxManager::requeue()
{
    if (scheduler && !isQueued())
        scheduleAt(scheduler->nextTick);
}

// Strips the folders and everything from the first dot of the file name on: "data\menu.main.lua"
// gives "menu". Only backslashes separate folders here. A null path gives an empty string.
std::string TextBoxManager::baseName(const char* path)
{
    if (!path)
        return {};
    const char* slash = std::strrchr(path, '\\');
    const char* start = slash ? slash + 1 : path;
    const char* dot = std::strchr(start, '.');
    return dot ? std::string(start, dot) : std::string(start);
}

// Keys are compared as pointers, not as text, so two equal strings at different addresses are
// different keys. The result points into the vector and is valid only until a box is added or
// removed.
TextBox* TextBoxManager::find(const void* key)
{
    for (TextBox& box : boxes)
        if (box.key == key)
            return &box;
    return nullptr;
}

bool TextBoxManager::exists(const void* key) const
{
    return std::any_of(boxes.begin(), boxes.end(), [key](const TextBox& box) { return box.key == key; });
}

// An unknown key gives -1.
s32 TextBoxManager::getOption(const void* key) const
{
    for (const TextBox& box : boxes)
        if (box.key == key)
            return box.selectedOption;
    return -1;
}

void TextBoxManager::show(const char* name)
{
    requeue();
    if (!name || exists(name))
        return; // a key in use keeps its first box
    TextBox box;
    box.key = name;
    // Each box starts with its own copy of the default settings and shares the default frame
    // materials; its table then replaces just what it names.
    box.settings = defaults;
    box.borderMaterial = borderMaterial;
    box.cornerMaterial = cornerMaterial;
    box.backgroundMaterial = backgroundMaterial;
    LuaRef table;
    if (g_luaState) {
        table.setGlobals();
        if (!table.descend(name))
            table = LuaRef();
    }
    box.text = table.empty() ? missingText : table.getString("text", missingText.c_str());
    readTextBoxSettings(table, box.settings, false);
    if (auto part = frameMaterial(table, "border"))
        box.borderMaterial = part;
    if (auto part = frameMaterial(table, "corner"))
        box.cornerMaterial = part;
    if (auto part = frameMaterial(table, "background"))
        box.backgroundMaterial = part;
    box.defaultOption = table.empty() ? 0 : s32(table.getFloat("defaultOption", 0.0f));
    box.selectedOption = box.defaultOption;
    // Layout needs the final settings, since line width, space width, origin and alignment all
    // shape it, and it must run before the page size is settled because it counts the lines.
    layOut(box);
    // Without a page size or a display time there is nothing to page by, so one page takes the
    // whole text. drawFrame() uses the same number for its height, so the frame grows with it.
    if (box.settings.pageSize <= 0 || box.settings.displayTime == 0.0f)
        box.settings.pageSize = box.lineCount;
    boxes.push_back(std::move(box));
}

// Splits the text into words and tags and stores them in drawing order. Every line opens with a
// TEXT_LINE_START element whose lineX is filled in when the line ends, since centre and right
// alignment need the finished width.
void TextBoxManager::layOut(TextBox& box) const
{
    const TextBoxSettings& s = box.settings;
    const std::string& text = box.text;
    box.elements.clear();
    box.optionCount = 0;
    // An index rather than a pointer, because adding elements can move the vector's storage.
    size_t lineElement = 0;
    box.elements.push_back({});
    box.elements.back().kind = TEXT_LINE_START;
    box.lineCount = 1;
    f32 penX = 0.0f;

    // Closes the current line with the given width, then opens the next one.
    auto newLine = [&](f32 width) {
        box.elements[lineElement].lineX = alignedLineX(s, width);
        lineElement = box.elements.size();
        box.elements.push_back({});
        box.elements.back().kind = TEXT_LINE_START;
        ++box.lineCount;
        penX = 0.0f;
    };
    // The word is measured before it is placed, and reaching the line width exactly already wraps.
    // With a line width of 100 and spaces of 5, words of 40 and 50 fit (45 + 50 = 95) and leave
    // the pen at 100; a third word of 10 makes 110 and starts a new line.
    auto addWord = [&](size_t begin, size_t end, bool spaceAfter) {
        TextElement word;
        word.word = text.substr(begin, end - begin);
        word.width = s32(Font::getTextWidth(word.word.c_str(), font));
        word.spaceAfter = spaceAfter ? 1 : 0;
        if (penX + f32(word.width) >= s.lineWidth) {
            // The space that ended the old line is dropped from its last element and from its
            // width: in the case above the line is aligned as 100 - 5 = 95 wide.
            box.elements.back().spaceAfter = 0;
            newLine(penX - s.spaceWidth);
        }
        penX += f32(word.width) + (spaceAfter ? s.spaceWidth : 0.0f);
        box.elements.push_back(std::move(word));
    };
    // Markers take no width themselves, so they never wrap; a null colour leaves the element's
    // colour as it was created.
    auto addMarker = [&](s32 kind, const f32* colour) {
        TextElement marker;
        marker.kind = kind;
        if (colour)
            std::copy(colour, colour + 4, marker.color);
        box.elements.push_back(std::move(marker));
    };

    size_t wordStart = 0;
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c != ' ' && c != '<') {
            ++i;
            continue;
        }
        // Runs for a tag too, so "ab<c=ff0000ff>cd" becomes two words with no space between them.
        // The pieces are drawn touching, but a line can break there. Two spaces in a row add an
        // empty word that still carries a space.
        addWord(wordStart, i, c == ' ');
        if (c == ' ') {
            wordStart = ++i;
            continue;
        }
        // A tag ends at its own '>' or at the text's end: nothing past either is read.
        const size_t tagStart = i + 1;
        size_t tagEnd = text.find('>', tagStart);
        if (tagEnd == std::string::npos)
            tagEnd = text.size();
        const char* tag = text.data() + tagStart;
        const size_t length = tagEnd - tagStart;
        f32 colour[4];
        // Only the first letter picks the kind of tag, and an empty tag falls through to the
        // default.
        switch (length ? tag[0] : '\0') {
        case 'c':
            parseTextColour(tag, length, colour);
            addMarker(TEXT_COLOR, colour);
            break;
        case '/':
            if (length > 1 && tag[1] == 'c') {
                addMarker(TEXT_COLOR, s.color);
            } else if (length > 1 && tag[1] == 'o') {
                addMarker(TEXT_OPTION_END, s.color);
                // Options are counted at their closing tag, so one that is never closed is not
                // counted.
                ++box.optionCount;
            }
            break;
        case 'a': {
            addMarker(TEXT_ICON, nullptr);
            // The resource name starts after the letter and one separator character.
            if (length > 2) {
                const std::string name(tag + 2, length - 2);
                box.elements.back().icon = static_cast<gfx::TextureRecord*>(
                    ResourceManager::find(name.c_str(), makeResourceTag("surf")));
            }
            penX += 2.0f * s.spaceWidth + s.iconWidth;
            break;
        }
        case 'b':
            // A forced break; the line is closed at the pen's present width.
            newLine(penX);
            break;
        case 'o':
            parseTextColour(tag, length, colour);
            addMarker(TEXT_OPTION_START, colour);
            break;
        default:
            break; // a tag of no known kind is ignored
        }
        i = tagEnd < text.size() ? tagEnd + 1 : tagEnd;
        wordStart = i;
    }
    if (wordStart < text.size())
        addWord(wordStart, text.size(), false);
    // The last line has no break to close it, so it gets its position here.
    box.elements[lineElement].lineX = alignedLineX(s, penX);
}

void TextBoxManager::remove(const void* key)
{
    boxes.erase(
        std::remove_if(boxes.begin(), boxes.end(), [key](const TextBox& box) { return box.key == key; }),
        boxes.end());
}

void TextBoxManager::cycleOption(const void* key, bool forward)
{
    TextBox* box = find(key);
    if (!box)
        return;
    // Wraps at both ends: with three options, forward from 2 gives 3 and then 0, and back from 0
    // gives -1 and then 2.
    box->selectedOption += forward ? 1 : -1;
    if (box->selectedOption >= box->optionCount)
        box->selectedOption = 0;
    if (box->selectedOption < 0)
        box->selectedOption = box->optionCount - 1;
}

// Ages the boxes and advances their typing. Only a positive display time makes a box expire; at
// zero or below it stays until remove() is called.
void TextBoxManager::run()
{
    const f32 dt = scheduler ? scheduler->scaledSecondsPerTick : 0.0f;
    for (size_t i = 0; i < boxes.size();) {
        TextBox& box = boxes[i];
        if (box.settings.displayTime > 0.0f) {
            box.displayTimer += dt;
            if (box.displayTimer > box.settings.displayTime) {
                boxes.erase(boxes.begin() + std::ptrdiff_t(i));
                // The erase moves the next box into slot i, so the index must not advance, and the
                // reference to the old box must not be used again.
                continue;
            }
        }
        const s32 length = s32(box.text.size());
        // typed counts bytes of the source text, tags included, and ends at length + 1. That extra
        // step keeps it above any position drawText() can reach, so a finished box is never cut
        // short.
        if (box.typed <= length) {
            if (box.settings.typeTime <= 0.0f) {
                box.typed = length + 1;
            } else {
                box.typeTimer += dt;
                // One tick can reveal several bytes, and the remainder is kept so the pace holds
                // at any tick rate. With a typeTime of 0.05 and a timer at 0.12, two bytes appear
                // and about 0.02 carries over.
                while (box.typeTimer > box.settings.typeTime && box.typed <= length) {
                    ++box.typed;
                    box.typeTimer -= box.settings.typeTime;
                }
            }
        }
        ++i;
    }
    requeue();
}

// Draws the corners, the border strips and the background, each only if its texture exists. One
// texture serves all four corners, and one all four sides, by running u or v backwards or turning
// it.
void TextBoxManager::drawFrame(const TextBox& box) const
{
    const TextBoxSettings& s = box.settings;
    const f32 bx = s.borderSize[0], by = s.borderSize[1];
    // The height covers the page plus two lines: a page size of 4 and a line height of 20 give
    // 120.
    const f32 H = f32(s.pageSize + 2) * lineHeight;
    const f32 W = s.lineWidth + s.spaceWidth;
    // The inside begins one space left of the text and ends at R. With an origin x of 100, a line
    // width of 400, a space of 10 and by at 16, L is 74, the inside starts at 90, and 90 + W (410)
    // meets R at 500.
    const f32 L = s.origin[0] - by - s.spaceWidth;
    const f32 R = s.origin[0] + s.lineWidth;
    const f32 T = s.origin[1];
    const f32 Bt = T - H;
    if (gfx::TextureRecord* corner = textureOf(box.cornerMaterial)) {
        PrimBatch::setRenderState(0, kWhite, corner, 0.0f);
        rect(L, T, by, bx, 0.0f, 1.0f, 0.0f, 1.0f);
        rect(R, T, by, bx, 1.0f, 0.0f, 0.0f, 1.0f);
        rect(L, Bt, by, bx, 0.0f, 1.0f, 1.0f, 0.0f);
        rect(R, Bt, by, bx, 1.0f, 0.0f, 1.0f, 0.0f);
    }
    if (gfx::TextureRecord* border = textureOf(box.borderMaterial)) {
        PrimBatch::setRenderState(0, kWhite, border, 0.0f);
        // The texture repeats by size instead of stretching: a width of 410 at scale 1 with a
        // texture size of 64 gives about 6.4 repeats.
        const f32 across = W * s.borderScale[0] / s.borderTexSize[0];
        rect(L + by, T, W, bx, 0.0f, across, 0.0f, 1.0f);
        rect(L + by, Bt, W, bx, 0.0f, across, 1.0f, 0.0f);
        // The side strips take the texture a quarter turn round: it repeats along the strip.
        const f32 along = H * s.borderScale[1] / s.borderTexSize[1];
        const f32 a[2] = {0.0f, 0.0f}, b[2] = {0.0f, 1.0f}, c[2] = {along, 1.0f}, d[2] = {along, 0.0f};
        quad(L, Bt + bx, L + by, T, a, b, c, d);
        quad(R, Bt + bx, R + by, T, a, b, c, d);
    }
    if (gfx::TextureRecord* background = textureOf(box.backgroundMaterial)) {
        PrimBatch::setRenderState(0, kWhite, background, 0.0f);
        rect(L + by, Bt + bx, W, H - bx, 0.0f, W * s.backgroundScale[0] / s.backgroundTexSize[0], 0.0f,
             (H - bx) * s.backgroundScale[1] / s.backgroundTexSize[1]);
    }
}

// Walks the elements from the first one of the current page and stops at the page's end or at the
// typing position. The shadow pass stays black and ignores colour changes, but moves the pen
// exactly as the text pass does, so the two stay aligned.
void TextBoxManager::drawText(TextBox& box, bool shadow) const
{
    const TextBoxSettings& s = box.settings;
    gfx::TextureRecord* glyphs = Font::getTexture(font);
    const f32* current = shadow ? kBlack : s.color;
    PrimBatch::setRenderState(0, current, glyphs, 0.0f);
    const f32 offsetX = shadow ? s.shadowOffset[0] : 0.0f;
    TextPen pen = {s.origin[0] + offsetX, s.origin[1] + (shadow ? s.shadowOffset[1] : 0.0f)};
    // Counts the bytes drawn on this page, with one for each kept space, to compare against typed.
    // Tags are not counted.
    s32 c = 0;
    s32 line = box.firstLine;
    s32 optionsEnded = 0;
    for (size_t i = size_t(box.firstElement); i < box.elements.size(); ++i) {
        const TextElement& e = box.elements[i];
        switch (e.kind) {
        case TEXT_LINE_START:
            pen.x = e.lineX + offsetX;
            pen.y -= lineHeight;
            // The page's first line start already adds one, so with firstLine 4 and a page size of
            // 4 the lines give 5 to 8 and the next one, 9, ends the page.
            if (++line > box.firstLine + s.pageSize)
                return;
            break;
        case TEXT_WORD: {
            if (c >= box.typed)
                return;
            // Only the typed part of the word shows, cut back to a character boundary; the span
            // call draws it without copying the word.
            const size_t shown = wholeCharacters(e.word, size_t(box.typed - c));
            if (shown == e.word.size())
                Font::drawText(e.word.c_str(), pen, font, 1.0f);
            else
                Font::drawTextSpan(e.word.data(), e.word.data() + shown, {pen.x, pen.y, 0.0f},
                                   {1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, font);
            // Advances by the width stored at layout, not by what was drawn, so spacing matches
            // the wrapping.
            pen.x += f32(e.width) + (e.spaceAfter ? s.spaceWidth : 0.0f);
            c += s32(e.word.size()) + (e.spaceAfter ? 1 : 0);
            if (c >= box.typed)
                return;
            break;
        }
        case TEXT_ICON:
            if (!shadow) {
                PrimBatch::setRenderState(0, kWhite, e.icon, 0.0f);
                rect(pen.x + s.iconOffset[0], pen.y + s.iconOffset[1], s.iconWidth, s.iconHeight, 0.0f, 1.0f,
                     0.0f, 1.0f);
                // Returns to the glyph texture and the text colour, or the words after the icon
                // would be drawn with the icon's state.
                PrimBatch::setRenderState(0, current, glyphs, 0.0f);
            }
            pen.x += s.spaceWidth + s.iconWidth;
            break;
        case TEXT_COLOR:
            if (!shadow) {
                current = e.color;
                PrimBatch::setRenderState(0, current, glyphs, 0.0f);
            }
            break;
        case TEXT_OPTION_START:
            // Options are told apart by how many have ended so far; only the selected one takes
            // its tag's colour, and the others stay in the current colour.
            if (!shadow && optionsEnded == box.selectedOption) {
                current = e.color;
                PrimBatch::setRenderState(0, current, glyphs, 0.0f);
            }
            break;
        case TEXT_OPTION_END:
            if (!shadow) {
                current = s.color;
                PrimBatch::setRenderState(0, current, glyphs, 0.0f);
                ++optionsEnded;
            }
            break;
        default:
            break;
        }
    }
}

void TextBoxManager::turnPage(TextBox& box) const
{
    const TextBoxSettings& s = box.settings;
    if (s.pageSize <= 0 || s.displayTime <= 0.0f || box.lineCount <= 0)
        return;
    s32 page = s32(std::floor(f32(box.lineCount) * box.displayTimer / s.displayTime));
    page -= page % s.pageSize;
    // At the end of the display time the page would reach the line count: the last page stays.
    const s32 lastPage = (box.lineCount - 1) - (box.lineCount - 1) % s.pageSize;
    page = std::min(page, lastPage);
    // Pages only move forward, and nothing is reset while the same page is showing.
    if (page <= box.firstLine)
        return;
    box.firstLine = page;
    // Typing starts over on each new page.
    box.typed = 0;
    s32 line = -1;
    for (size_t i = 0; i < box.elements.size(); ++i)
        if (box.elements[i].kind == TEXT_LINE_START && ++line == page) {
            box.firstElement = s32(i);
            return;
        }
}

void TextBoxManager::drawAll()
{
    requeue(); // a level load cleared the game scheduler: the boxes run on
    if (boxes.empty() || !font)
        return;
    Font::begin2D();
    Font::setTextTransform({1.0f, 1.0f});
    // The page is turned first so that frame and text use the same state; then the order is back
    // to front: frame, shadow, text.
    for (TextBox& box : boxes) {
        turnPage(box);
        drawFrame(box);
        if (box.settings.dropShadow)
            drawText(box, true);
        drawText(box, false);
    }
    // Sends out what the loop has batched, once for all boxes.
    PrimBatch::flush();
}
