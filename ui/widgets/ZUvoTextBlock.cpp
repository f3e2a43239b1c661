/*
 * Splits a text into lines that fit the available width and builds them as children of a vertical
 * container. requestLayout starts the work when the text is dirty: it prepares a template widget
 * for the style, recycles the old children, then runs layoutPlain, or layoutWithCodes when
 * embedded codes may occur. Both call nextToken repeatedly, which moves a shared cursor through
 * the text. Plain lines are single text widgets; lines with codes are horizontal containers
 * holding text pieces and widgets supplied by callbacks. An optional cache keeps text widgets and
 * line containers for the next rebuild.
 */
#include "ui/widgets/ZUvoTextBlock.h"

#include "core/ResourceManager.h"
#include "core/ResourceType.h"
#include "render/text/Font.h"
#include "render/text/UIUnits.h"
#include "script/ScriptState.h"
#include "ui/widgets/TextWidget.h"
#include "ui/widgets/UIManager.h"
#include "ui/widgets/WidgetFactory.h"

#include <lua.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Two bytes short of the buffer, so a full run leaves room for the terminator and one byte more.
constexpr int kRunLimit = kTokenRunCapacity - 2; // 254 bytes
constexpr Vec2 kNoDirection = {0.0f, 0.0f};

// One run of the tokenizer: its bytes and their width in font pixels.
struct TokenRun {
    char bytes[kTokenRunCapacity];
    int length = 0;
    f32 pixels = 0.0f;

    TokenRun() { bytes[0] = '\0'; }
    // A whole character or nothing, so a cut run never ends inside a character.
    void append(const char* p, int count, f32 width)
    {
        // A refused character adds no width either, so pixels matches the bytes kept: at length
        // 253 a two-byte character would make 255 and is left out.
        if (length + count > kRunLimit)
            return;
        std::memcpy(bytes + length, p, size_t(count));
        length += count;
        bytes[length] = '\0';
        pixels += width;
    }
};

void appendToToken(TextToken& token, char c)
{
    char one[2] = {c, '\0'};
    if (token.text.length() < kRunLimit)
        token.text.append(one);
}

// A UTF-8 lead byte brings one more byte for bit 6, a second for bit 5, a third for bit 4 (never
// past the end); every other byte stands alone.
int characterLength(const char* p)
{
    const u8 lead = u8(*p);
    int length = 1;
    if (lead & 0x80) {
        // Lead byte 0xC3 (1100 0011) gives 2 and 0xE2 (1110 0010) gives 3, while a stray 0xA9
        // (1010 1001) gives 1 because bit 6 is clear. The terminator test stops at a character cut
        // off by the end of the text.
        for (u8 bit = 0x40; bit >= 0x10 && (lead & bit) && p[length] != '\0'; bit >>= 1)
            ++length;
    }
    return length;
}

// A '<' opens a code only when a '>' follows it: one without is plain text, so the walk moves on.
bool opensCode(const char* text, int position, bool codes)
{
    return codes && text[position] == '<' && std::strchr(text + position, '>') != nullptr;
}

// The plane width of runs in one font and scale on the current screen: what TextWidget::measureText
// gives for the run's text (the same operations in the same order, so the two agree to the bit).
class RunMeasure {
public:
    RunMeasure(const Font* font, f32 s) : scale(s)
    {
        const TextPen screen = Font::getScreenSize();
        screenWidth = f32(s32(screen.x));
        // Without a font or a screen size each width is 0, which also keeps width() from dividing
        // by zero.
        measures = font && screenWidth > 0.0f && f32(s32(screen.y)) > 0.0f;
    }
    f32 width(f32 pixels) const { return measures ? pixels * widgetScaleFactor / screenWidth * scale : 0.0f; }

private:
    f32 scale;
    f32 screenWidth = 0.0f;
    bool measures = false;
};

Vec2 currentSize(Widget* w)
{
    Vec2 size;
    w->getCurrentSize(&size);
    return size;
}

struct CodeCall {
    const char* function;
    const char* code;
    Widget* line;
    Widget* result;
};

} // namespace

// --- the cache ----------------------------------------------------------------------------------

WidgetCache::Entry* WidgetCache::takeAvailable(s32 kind)
{
    for (const std::unique_ptr<Entry>& entry : entries) {
        // An entry whose widget layoutWithCodes has set to null is passed over. Clearing available
        // on the way out keeps one widget from being handed to two places.
        if (entry->available && entry->kind == kind && entry->widget) {
            entry->available = 0;
            return entry.get();
        }
    }
    return nullptr;
}

TextWidget* WidgetCache::takeTextWidget(UIManager* owner)
{
    if (Entry* entry = takeAvailable(TEXT_WIDGET))
        return static_cast<TextWidget*>(entry->widget);
    TextWidget* made = new TextWidget(owner);
    // The entry is recorded at once as in use, so that find() later recognises the widget as the
    // cache's own and recycleChildren can mark it free.
    entries.push_back(std::make_unique<Entry>(Entry{made, 0, TEXT_WIDGET}));
    return made;
}

Widget* WidgetCache::takeLineContainer(UIManager* owner)
{
    if (Entry* entry = takeAvailable(LINE_CONTAINER))
        return entry->widget;
    Widget* made = new HorizontalContainer(owner);
    entries.push_back(std::make_unique<Entry>(Entry{made, 0, LINE_CONTAINER}));
    return made;
}

WidgetCache::Entry* WidgetCache::find(const Widget* w)
{
    for (const std::unique_ptr<Entry>& entry : entries) {
        if (entry->widget == w)
            return entry.get();
    }
    return nullptr;
}

void WidgetCache::clear()
{
    for (const std::unique_ptr<Entry>& entry : entries) {
        // Only spares are destroyed. A widget in use belongs to the block or to one of its lines
        // and goes with that container; destroying it here would free it twice.
        if (entry->widget && entry->available)
            destroyWidget(entry->widget);
        entry->widget = nullptr;
    }
    // Swapping with an empty vector gives the storage back too, which clear() need not do.
    std::vector<std::unique_ptr<Entry>>().swap(entries);
}

// --- the block ----------------------------------------------------------------------------------

ZUvoTextBlock::ZUvoTextBlock(UIManager* owner) : VerticalContainer(owner), font(Font::getDefault())
{
    selectChildrenWhenSelected = 1;
    hAlign = 3;
    requestLayout();
    // The template does not exist yet at this point, which is why setScale tests for it.
    setScale(1.0f);
    templateText = std::make_unique<TextWidget>(owner);
}

ZUvoTextBlock::~ZUvoTextBlock()
{
    templateText.reset();
    embeddedCodes.clear();
    // Spare widgets have no parent that would destroy them, so the cache has to do it before it
    // goes.
    if (widgetCache) {
        widgetCache->clear();
        widgetCache.reset();
    }
    textProperties.clear();
}

void ZUvoTextBlock::setText(const char* value)
{
    text = value ? value : "";
    // The flag outlives this call: under an update lock, or without a parent of some width, the
    // split waits for a later requestLayout.
    textDirty = 1;
    requestLayout();
}

void ZUvoTextBlock::setScale(f32 s)
{
    scale = s;
    // Without a font there is no line spacing of its own, only the fixed gap.
    const f32 spacing = font ? f32(font->lineSpacingMetric + font->lineGap) * s / 1024.0f : 0.0f;
    // If the font's spacing and gap add up to 128, scale 1 gives 0.125 + 0.01 = 0.135 and scale 2
    // gives 0.25 + 0.01 = 0.26.
    padding = spacing + 0.01f;
    textDirty = 1;
    if (templateText)
        templateText->scale = s;
    requestLayout();
}

void ZUvoTextBlock::setFont(const char* name)
{
    font = static_cast<const Font*>(ResourceManager::find(name, makeResourceTag("font")));
    if (!font) {
        FixedString<40> warning; // formatted and dropped: nothing shows a missing font
        warning.format("ZUvoTextBlock setFont failed.  %s not found", name ? name : "");
        // A failed lookup does not keep the previous font; the block goes back to the default one.
        font = Font::getDefault();
    }
}

void ZUvoTextBlock::addEmbeddedCode(const char* code, const char* callback, EmbeddedCode::Creator creator)
{
    embeddedCodes.push_back(
        std::make_unique<EmbeddedCode>(EmbeddedCode{code ? code : "", callback ? callback : "", creator}));
}

void ZUvoTextBlock::setCacheWidgets(bool on)
{
    if (on && !widgetCache) {
        widgetCache = std::make_unique<WidgetCache>();
    } else if (!on && widgetCache) {
        // Widgets on display are not touched by this. They stay children until the next rebuild,
        // which then clears them as ordinary ones.
        widgetCache->clear();
        widgetCache.reset();
    }
}

void ZUvoTextBlock::setProperty(const char* name, lua_State* L)
{
    // Text and scale mark the text dirty and ask for a layout. A font, colour, hpadding or
    // textProperties table is only stored here and takes effect at the next rebuild.
    const int type = lua_type(L, -1);
    if (std::strcmp(name, "cacheWidgets") == 0) {
        if (type == LUA_TBOOLEAN)
            setCacheWidgets(lua_toboolean(L, -1) != 0);
    } else if (std::strcmp(name, "text") == 0) {
        // lua_tostring turns a number into a string in its stack slot. Values of other types leave
        // the text as it is.
        if (type == LUA_TSTRING || type == LUA_TNUMBER)
            setText(lua_tostring(L, -1));
    } else if (std::strcmp(name, "scale") == 0) {
        setScale(f32(lua_tonumber(L, -1)));
    } else if (std::strcmp(name, "hpadding") == 0) {
        hpadding = f32(lua_tonumber(L, -1));
    } else if (std::strcmp(name, "font") == 0) {
        setFont(toWidgetString(L, -1));
    } else if (std::strcmp(name, "textProperties") == 0) {
        // Only a table can be applied to the template; anything else is ignored.
        if (type == LUA_TTABLE) {
            lua_pushvalue(L, -1);
            textProperties = LuaRef::fromTop(L);
        }
    } else if (std::strcmp(name, "size") == 0) {
        const Vec2 v = toWidgetVec2(L, -1);
        setSize(&v);
    } else if (std::strcmp(name, "color") == 0) {
        color = toWidgetColour(L, -1);
    } else if (std::strcmp(name, "embeddedCode") == 0) {
        if (type != LUA_TTABLE)
            return;
        // The walk pushes keys and values, so the table needs an absolute index; a relative one
        // would shift.
        const int table = lua_gettop(L);
        lua_pushnil(L);
        while (lua_next(L, table) != 0) {
            if (lua_istable(L, -1)) {
                lua_getfield(L, -1, "code");
                lua_getfield(L, -2, "callback");
                // With both fields pushed, the code is at -2 and the callback at -1. Records are
                // appended, so setting the property again keeps the earlier codes, and
                // findCodeWidget tries those first.
                addEmbeddedCode(toWidgetString(L, -2), toWidgetString(L, -1), nullptr);
                lua_pop(L, 2);
            }
            // Only the value is popped; lua_next needs the key to find the next pair.
            lua_pop(L, 1);
        }
    } else {
        VerticalContainer::setProperty(name, L);
    }
}

void ZUvoTextBlock::requestLayout()
{
    WidgetGuard guard(this);
    // A resize overrides both the update lock and the dirty flag, but no rebuild runs without a
    // parent of some width, since there would be nothing to break lines against.
    if (parent && ((updateLock == 0 && textDirty) || resizing4x3) && currentSize(parent).x > 0.0f) {
        // Both flags are cleared before the work starts. recycleChildren calls requestLayout on
        // this same block, and a resize flag still set would ignore the lock and start the rebuild
        // again from inside itself.
        resizing4x3 = 0;
        textDirty = 0;
        prepareTemplate();
        recycleChildren(this);
        const bool plain = embeddedCodes.empty() || std::strchr(text.c_str(), codeOpen) == nullptr;
        // A code callback may delete the block. In that case the container's own layout must not
        // run on it.
        if (!(plain ? layoutPlain() : layoutWithCodes()) || guard.doomed())
            return;
    }
    VerticalContainer::requestLayout();
}

void ZUvoTextBlock::prepareTemplate()
{
    if (!templateText)
        templateText = std::make_unique<TextWidget>(owner);
    // With a table, the block's own font and colour are not copied. The layouts measure with the
    // template's font and scale, so values from the table also decide where lines break.
    if (!textProperties.empty()) {
        // A layout is native code: a bad value in the table is reported as a script error.
        templateText->applyPropertiesProtected(LuaRef::readingStack(), textProperties);
        return;
    }
    templateText->scale = scale;
    templateText->font = font;
    templateText->color = color;
    templateText->text = text;
}

void ZUvoTextBlock::recycleChildren(ContainerWidget* container)
{
    if (!widgetCache)
        return;
    container->beginUpdate();
    std::vector<Widget*> old;
    // The list is emptied before the walk, so the container no longer holds widgets that are being
    // destroyed or handed back.
    old.swap(container->children);
    for (Widget* child : old) {
        WidgetCache::Entry* entry = widgetCache->find(child);
        // No entry means the cache did not make the widget, for instance one supplied by a code
        // callback, so it cannot be reused.
        if (!entry) {
            child->parent = nullptr;
            destroyWidget(child);
            continue;
        }
        entry->available = 1;
        child->parent = nullptr;
        if (Widget* inner = child->asContainer()) {
            inner->updateLock = 0;
            inner->vAlign = 0;
            inner->requestLayout();
            inner->hAlign = 0;
            inner->requestLayout();
            // The pieces inside a line have entries of their own, so each becomes free singly and
            // can serve in another line.
            recycleChildren(static_cast<ContainerWidget*>(inner));
        } else {
            child->setOffset(&kNoDirection);
            child->vAlign = 0;
            child->requestLayout();
            child->hAlign = 0;
            child->requestLayout();
            child->updateLock = 0;
        }
    }
    container->contentSize = {0.0f, 0.0f};
    container->requestLayout();
    container->endUpdate();
}

TextWidget* ZUvoTextBlock::takeTextWidget()
{
    TextWidget* w = widgetCache ? widgetCache->takeTextWidget(owner) : new TextWidget(owner);
    // A reused widget still carries the style of an earlier layout, because recycleChildren resets
    // only offset, alignment and lock. The style is therefore copied each time.
    w->copyStyle(templateText.get());
    w->setEnabled(false);
    w->requestLayout();
    return w;
}

void ZUvoTextBlock::giveBack(Widget* w)
{
    // The parent link is not cleared here as it is in recycleChildren, so this is for a widget
    // that has not been placed yet.
    WidgetCache::Entry* entry = widgetCache ? widgetCache->find(w) : nullptr;
    if (entry)
        entry->available = 1;
    else
        destroyWidget(w);
}

bool ZUvoTextBlock::layoutPlain()
{
    if (currentSize(parent).x <= 0.0f)
        return true;
    beginUpdate();
    // With a cache, recycleChildren has already taken the old children out.
    if (!widgetCache)
        clearChildren();
    const char* all = text.c_str();
    const int length = int(text.size());
    // Every line takes the template's font and scale: the whole text measures the same for each.
    const bool oneLine = std::strchr(all, '\n') == nullptr;
    const f32 whole =
        oneLine ? TextWidget::measureText(templateText->font, all, templateText->scale).x : 0.0f;
    int cursor = 0;
    while (cursor < length) {
        TextWidget* w = takeTextWidget();
        const f32 room = currentSize(this).x;
        // A text without newlines that fits needs no splitting: 0.6 wide in a room of 0.8, it
        // becomes one widget and the loop ends.
        if (oneLine && whole <= room) {
            w->text = all;
            cursor = length;
        } else {
            const TextToken token = nextToken(room, all, w->scale, cursor, w->font, 0, false);
            // An empty token with a newline is a blank line and still gets its widget: a, two
            // newlines and b make three children if there is room. Empty without a newline means
            // the cursor did not move, and going on would loop forever.
            if (token.text.empty() && !token.newline) {
                giveBack(w);
                break;
            }
            w->text.assign(token.text.c_str());
        }
        addChild(w);
    }
    endUpdate();
    return true;
}

bool ZUvoTextBlock::layoutWithCodes()
{
    const f32 width = currentSize(parent).x;
    if (width <= 0.0f)
        return true;
    WidgetGuard guard(this);
    const f32 lineHeight = TextWidget::measureText(templateText->font, text.c_str(), templateText->scale).y;
    beginUpdate();
    if (!widgetCache)
        clearChildren();
    const std::string all = text; // a code callback may change the block's text
    const int length = int(all.size());
    int cursor = 0;
    while (cursor < length) {
        Widget* made = widgetCache ? widgetCache->takeLineContainer(owner) : new HorizontalContainer(owner);
        HorizontalContainer* line = static_cast<HorizontalContainer*>(made);
        WidgetGuard holdLine(line);
        line->beginUpdate();
        line->selectChildrenWhenSelected = 1;
        line->hAlign = hAlign;
        line->requestLayout();
        line->vAlign = vAlign;
        line->requestLayout();
        line->padding = hpadding;
        f32 room = width;
        // Here n counts the pieces already on the line. nextToken may refuse a word that does not
        // fit only when n is above 0, and the empty token it returns then ends the line.
        for (int n = 0; cursor < length && room > 0.0f; ++n) {
            const TextToken token =
                nextToken(room, all.c_str(), templateText->scale, cursor, templateText->font, n, true);
            if (token.text.empty() && !token.newline) {
                if (cursor < length && room == width)
                    cursor = length; // nothing fits even an empty line: the rest is dropped
                room = 0.0f;
                continue;
            }
            Widget* w = findCodeWidget(token.text.c_str(), line);
            if (guard.doomed() || holdLine.doomed()) {
                // The callback deleted the block or the line: nothing of this layout is placed.
                WidgetCache::Entry* entry = widgetCache ? widgetCache->find(line) : nullptr;
                if (holdLine.doomed() && entry)
                    entry->widget = nullptr; // goes with its guard, never from the cache
                else if (!holdLine.doomed())
                    giveBack(line);
                return false;
            }
            // A widget supplied for a code is not added here, since its callback was handed the
            // line to place it in. Any other token becomes a text piece.
            if (!w) {
                TextWidget* piece = takeTextWidget();
                piece->text.assign(token.text.c_str());
                line->addChild(piece);
                w = piece;
            }
            const Vec2 lineSize = {currentSize(line).x, lineHeight};
            // Repeated after each piece, so the width follows the content while the height stays
            // that of the text, even beside a taller widget.
            line->setSize(&lineSize);
            // A newline uses up the line. Otherwise the piece's width comes off: in a width of
            // 1.0, pieces of 0.4 and 0.25 leave 0.35.
            room = token.newline ? 0.0f : room - currentSize(w).x;
        }
        addChild(line);
        line->endUpdate();
    }
    endUpdate();
    return true;
}

Widget* ZUvoTextBlock::findCodeWidget(const char* token, Widget* line)
{
    for (const std::unique_ptr<EmbeddedCode>& record : embeddedCodes) {
        // Only the code's own length is compared, so a code matches each token that begins with
        // it. Records are tried in the order they were added, and a short code registered first
        // hides a longer one with the same start.
        if (std::strncmp(token, record->code.c_str(), record->code.size()) != 0)
            continue;
        Widget* w = nullptr;
        // A native creator takes precedence over a script callback; a record with neither is
        // passed over and the search goes on.
        if (record->creator) {
            w = record->creator(line, record->code.c_str());
        } else if (!record->callback.empty()) {
            lua_State* L = LuaRef::readingStack();
            const int base = lua_gettop(L);
            scriptGetGlobal(L, record->callback.c_str());
            pushWidget(L, line);
            lua_pushstring(L, record->code.c_str());
            if (scriptPCall(L, 2, 1) != 0)
                scriptFatalError(L, nullptr);
            // The result has to be read before lua_settop drops it from the stack.
            w = toWidget(L, -1);
            lua_settop(L, base);
        } else {
            continue;
        }
        // A callback that gives no widget leaves the token to show as text.
        if (!w)
            return nullptr;
        const Vec2 own = currentSize(w);
        w->setSize(&own);
        return w;
    }
    return nullptr;
}

TextToken ZUvoTextBlock::nextToken(f32 room, const char* text, f32 s, int& cursor, const Font* font, int n,
                                   bool codes)
{
    // An empty token with cursor unchanged means that nothing was taken; otherwise cursor is left
    // on the first byte of the next token.
    TextToken token;
    const int length = int(std::strlen(text));
    if (cursor >= length)
        return token;
    // A code at the cursor is a token of its own, brackets included. It is taken whatever the
    // room, since its width is known only once it has a widget.
    if (opensCode(text, cursor, codes)) {
        const int close = int(std::strchr(text + cursor, '>') - text);
        TokenRun run;
        for (int p = cursor; p <= close; ++p)
            run.append(text + p, 1, 0.0f);
        token.text.assign(run.bytes);
        cursor = close + 1;
        return token;
    }
    const RunMeasure measure(font, s);
    TokenRun current;
    // While scanning, current holds all the bytes so far, good holds those up to the latest
    // possible break, and breakAt is the position of that break in the text.
    TokenRun good;
    bool seen = false;
    int breakAt = cursor;
    for (int p = cursor; p < length;) {
        const char c = text[p];
        const bool opens = c == '<' && opensCode(text, p, codes);
        if (c == ' ' || c == '\n' || c == '-' || opens) {
            if (c == '\n')
                token.newline = true;
            // The break character joins current only further down, so good ends just before it.
            good = current;
            breakAt = p;
            seen = true;
        }
        // An underscore is shown and measured as a space but is not a break point, so 10_km stays
        // on one line and reads as 10 km.
        const int bytes = c == '_' ? 1 : characterLength(text + p);
        const char* shown = c == '_' ? " " : text + p;
        current.append(shown, bytes, Font::getTextWidthN(shown, 1, font));
        // Counts to the end of the character: in a three-byte text whose last character takes
        // bytes 1 and 2, the scan at 1 already is the last step.
        const int lastByte = p + bytes - 1;
        const bool last = lastByte >= length - 1;
        const f32 w = measure.width(current.pixels);
        // The last character ends the run, unless it makes a line too wide that an earlier break
        // could end instead: then the last word waits for the next line like any other.
        if (last && c != '\n' && (w <= room || !seen)) {
            good = current;
            breakAt = lastByte;
            seen = true;
        }
        // The text before a code ends here, and cursor stays on the bracket so that the next call
        // returns the code by itself.
        if (opens) {
            cursor = breakAt;
            token.text.assign(good.bytes);
            return token;
        }
        if (c == '\n' || w > room || last) {
            if (seen) {
                // Stepping past the break drops its space or newline. If "one two" gets too wide
                // at the w, the scan falls back to the space at 3: the token is "one " with the
                // space added below, and cursor is 4, at "two".
                cursor = breakAt + 1;
                token.text.assign(good.bytes);
                // A hyphen must stay visible on the line it ends: if "x-ray" gets too wide at the
                // r, this line takes "x-" and the next starts at "ray".
                if (text[breakAt] == '-')
                    appendToToken(token, '-');
                if (w > room)
                    appendToToken(token, ' ');
                return token;
            }
            // At n = 0 the scan goes on past the room instead, so a word wider than a whole line
            // is placed uncut; refusing it there would leave it to be refused on each new line.
            if (n > 0)
                return token; // the word starts the next line
        }
        p += bytes;
    }
    return token;
}

void registerTextBlockWidgetTypes()
{
    registerWidgetType(WIDGET_REGISTRY_CHILD, "textblock", createWidgetOf<ZUvoTextBlock>);
}
