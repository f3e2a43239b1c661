/*
 * Loads a movie's subtitles from a script table and draws the one due at the movie's clock. load
 * parses the times, breaks the text into lines and sorts the entries by start; current depends on
 * that order when draw asks it for the entry to show. Line breaks are fixed at load from the
 * screen width and widget scale of that moment, while draw reads both again for placement. close
 * frees the entries and drops the font, and load calls it before it fills the set anew.
 */
#include "render/text/Subtitles.h"

#include "core/ResourceManager.h"
#include "core/String.h"
#include "render/Frame.h"
#include "render/PrimBatch.h"
#include "render/text/Font.h"
#include "render/text/UIUnits.h"
#include "script/LuaRef.h"
#include "script/ScriptState.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

constexpr f32 kWidthShare = 0.85f;      // of the screen width
constexpr f32 kTextScaleShare = 0.75f;  // of the widget scale factor
constexpr f32 kSecondsPerByte = 0.033f; // a subtitle without a stop stays this long per byte...
constexpr f32 kSecondsAfterText = 3.0f; // ...and this much longer
constexpr int kScriptMissing = 2;

f32 measure(const char* begin, size_t length, const Font* font)
{
    // Copied because getTextWidth reads up to a zero byte, which a piece inside a longer text
    // lacks.
    const std::string piece(begin, length);
    return Font::getTextWidth(piece.c_str(), font);
}

// The byte at or before at that starts a character; 0 when none after the first.
size_t characterStartAtOrBefore(const std::string& text, size_t at)
{
    // UTF-8 continuation bytes have the form 10xxxxxx, so the walk back stops at a lead byte or at
    // plain ASCII.
    while (at > 0 && (u8(text[at]) & 0xC0) == 0x80)
        --at;
    return at;
}

size_t characterStartAfter(const std::string& text, size_t at)
{
    ++at;
    while (at < text.size() && (u8(text[at]) & 0xC0) == 0x80)
        ++at;
    return at;
}

// Where the remainder is cut for one of n shares: the last space at or before the share (never
// the first byte), else the share itself on a character boundary. Sets dropSpace when the cut is
// at a space. 0 when the remainder cannot be cut.
size_t cutPoint(const std::string& rest, s32 shares, bool& dropSpace)
{
    const size_t candidate = rest.size() / size_t(shares);
    // For "hello there friend" in 2 shares the candidate is byte 9, and the walk back finds the
    // space at 5. With an empty rest, size() - 1 wraps to a huge value, but min still picks the
    // candidate, 0.
    for (size_t i = std::min(candidate, rest.size() - 1); i > 0; --i)
        if (rest[i] == ' ') {
            dropSpace = true;
            return i;
        }
    dropSpace = false;
    size_t at = characterStartAtOrBefore(rest, std::min(candidate, rest.size()));
    // A first character longer than the share is taken whole, so that the cut still makes
    // progress.
    if (at == 0)
        at = characterStartAfter(rest, 0);
    // A cut at the very end would leave nothing behind it, so it counts as no cut.
    return at < rest.size() ? at : 0;
}

void wrapPiece(std::string rest, const Font* font, f32 scale, f32 maxWidth, std::string (&lines)[4],
               s32& count)
{
    while (count < kSubtitleMaxLines) {
        const f32 width = measure(rest.data(), rest.size(), font) * scale;
        if (width <= maxWidth)
            break;
        const f32 quotient = width / maxWidth;
        // Rounds the quotient up: 2.3 becomes 2 and is then raised to 3, while 2.6 becomes 3
        // directly.
        s32 n = s32(std::lround(quotient));
        if (f32(n) < quotient)
            ++n;
        bool cut = false;
        // Makes n - 1 cuts and leaves the last share in rest, which the outer loop measures again.
        // The divisor shrinks with the rest: 90 bytes without spaces in 3 shares are cut at 90 / 3
        // = 30, then at 60 / 2 = 30.
        for (s32 k = 0; k + 1 < n && count < kSubtitleMaxLines; ++k) {
            bool dropSpace = false;
            const size_t at = cutPoint(rest, n - k, dropSpace);
            if (at == 0)
                break;
            lines[count++] = rest.substr(0, at);
            rest.erase(0, at + (dropSpace ? 1 : 0));
            cut = true;
        }
        if (!cut)
            break; // one character wider than the limit: it stays as it is
    }
    // Once all the lines are taken, the remaining text is dropped.
    if (count < kSubtitleMaxLines)
        lines[count++] = rest;
}

} // namespace

f32 parseSubtitleTime(const char* text)
{
    if (!text)
        return 0.0f;
    // Both colons are required, and text without them yields 0, which load treats as a missing
    // stop. "00:01:02.5" gives 62.5 seconds, as strtod stops by itself at each colon.
    const char* first = std::strchr(text, ':');
    if (!first)
        return 0.0f;
    const char* second = std::strchr(first + 1, ':');
    if (!second)
        return 0.0f;
    const f64 hours = std::strtod(text, nullptr);
    const f64 minutes = std::strtod(first + 1, nullptr);
    const f64 seconds = std::strtod(second + 1, nullptr);
    return f32(hours * 3600.0 + minutes * 60.0 + seconds);
}

s32 wrapSubtitleText(const char* text, const Font* font, f32 scale, f32 maxWidth,
                     std::string (&lines)[kSubtitleMaxLines])
{
    s32 count = 0;
    // Null text is handled as empty text and yields one empty line. An empty piece between two
    // bars likewise takes up a line.
    const char* piece = text ? text : "";
    while (count < kSubtitleMaxLines) {
        const char* bar = std::strchr(piece, '|');
        const size_t length = bar ? size_t(bar - piece) : std::strlen(piece);
        wrapPiece(std::string(piece, length), font, scale, maxWidth, lines, count);
        if (!bar)
            break;
        piece = bar + 1;
    }
    return count;
}

bool SubtitleSet::load(const char* name)
{
    if (!name || !*name || !g_luaState)
        return false;
    if (runScriptResource(name, g_luaState) == kScriptMissing)
        return false;
    // Just the part after the last slash names the table: "movies/intro" looks up
    // dialogueLines.intro.
    const char* slash = std::strrchr(name, '/');
    FixedString<64> path;
    path.format("dialogueLines.%s", slash ? slash + 1 : name);
    LuaRef table;
    table.setGlobals();
    // A path that is not a table has no entries: the movie plays without subtitles.
    if (!table.descend(path.c_str()))
        return false;
    const s32 entries = table.count();
    if (entries <= 0)
        return false;
    // The old set is released once the new table is known to have entries, so the failures above
    // leave it in place; those below leave the set empty.
    close();
    subtitles = new (std::nothrow) Subtitle[size_t(entries)];
    if (!subtitles)
        return false;
    if (!font)
        font = static_cast<const Font*>(ResourceManager::find(kDefaultFontName, makeResourceTag("font")));
    if (!font) {
        delete[] subtitles;
        subtitles = nullptr;
        return false;
    }
    count = entries;
    // On a screen 1280 wide, lines may reach 1088 pixels.
    const f32 maxWidth = gfx::getScreenSize()[0] * kWidthShare;
    const f32 scale = widgetScaleFactor * kTextScaleShare;
    for (s32 i = 0; i < count; ++i) {
        Subtitle& subtitle = subtitles[i];
        LuaRef entry;
        table.getChildTable(i, entry);
        const std::string text = entry.getString("text", "");
        subtitle.start = parseSubtitleTime(entry.getString("start", nullptr));
        subtitle.stop = parseSubtitleTime(entry.getString("stop", nullptr));
        // An entry of 60 bytes starting at 10 s stops at 10 + 1.98 + 3 = 14.98 s.
        if (subtitle.stop == 0.0f)
            subtitle.stop = subtitle.start + f32(text.size()) * kSecondsPerByte + kSecondsAfterText;
        subtitle.lineCount = wrapSubtitleText(text.c_str(), font, scale, maxWidth, subtitle.lines);
    }
    // Stable, so entries with equal starts keep their table order, and current picks the last of
    // them.
    std::stable_sort(subtitles, subtitles + count,
                     [](const Subtitle& a, const Subtitle& b) { return a.start < b.start; });
    loaded = 1;
    return true;
}

const Subtitle* SubtitleSet::current(f32 t) const
{
    const Subtitle* passed = nullptr;
    // Finds the last entry that started strictly before t. Once a later entry has started, an
    // earlier one does not come back, even if its own stop is still ahead.
    for (s32 i = 0; i < count && subtitles[i].start < t; ++i)
        passed = &subtitles[i];
    return passed && t <= passed->stop ? passed : nullptr;
}

void SubtitleSet::draw(f32 clock)
{
    // Time never runs backwards here: a clock below the last one drawn is replaced by it.
    const f32 t = std::max(clock, lastTime);
    lastTime = t;
    Subtitle* subtitle = const_cast<Subtitle*>(current(t));
    if (!subtitle || !font)
        return;
    const f32* screen = gfx::getScreenSize();
    // Set before begin2D, which derives its projection from the viewport.
    gfx::setViewport(0, 0, s32(screen[0]), s32(screen[1]));
    Font::begin2D();
    Font::setTextTransform({1.0f, 1.0f});
    subtitle->shown = 1;
    const f32 scale = widgetScaleFactor * kTextScaleShare;
    const s32 height = s32(screen[1]);
    // The scaled line height is cut to whole pixels and the gap is added unscaled: 40 at scale
    // 0.75 with a gap of 2 gives 32.
    const f32 rowStep = f32(s32(f32(font->lineHeight) * scale) + font->lineGap);
    static const f32 kBlack[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    static const f32 kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    for (s32 k = 0; k < subtitle->lineCount; ++k) {
        const char* line = subtitle->lines[k].c_str();
        const f32 x = -(Font::getTextWidth(line, font) * scale) / 2.0f;
        const f32 y = rowStep * f32(3 - k) - f32(height / 2) + 4.0f;
        // The black copy goes first so that the white one, 2 pixels left and up, covers it and
        // leaves a shadow at the lower right.
        PrimBatch::setRenderState(0, kBlack, Font::getTexture(font), 0.0f);
        Font::drawText(line, {x, y}, font, scale);
        PrimBatch::setRenderState(0, kWhite, Font::getTexture(font), 0.0f);
        Font::drawText(line, {std::floor(x - 2.0f), std::floor(y + 2.0f)}, font, scale);
    }
    PrimBatch::flush();
}

void SubtitleSet::close()
{
    // Deleting null does nothing, so closing an empty set is allowed. The font is merely
    // forgotten, not freed.
    delete[] subtitles;
    subtitles = nullptr;
    count = 0;
    font = nullptr;
    loaded = 0;
}
