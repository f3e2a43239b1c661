/*
 * Owns the active credit rolls, lays out their lines, scrolls them and draws them. A line is built
 * in currentLine and joins the drawn lines only at endLine, so an unfinished one is neither drawn
 * nor measured. Updating moves the scroll position; drawing notices that a roll is over and sets
 * exitRequested, which the frame's next update turns into the script call. Script callbacks can
 * destroy frames, so code that runs after one finds its frame by serial number and not by pointer.
 */
#include "app/Credits.h"

#include "app/GameApplication.h"
#include "app/MiscScripts.h"
#include "core/Memory.h"
#include "input/InputManager.h"
#include "render/PrimBatch.h"
#include "render/Texture.h"
#include "render/text/Font.h"
#include "script/ScriptCall.h"

#include <algorithm>
#include <cmath>
#include <cstring>

const char* const kCreditsEndSound = "loc/eng/sounds/everyone";
const char* const kCreditsDefaultFont = "interface/tessmoor handsc bold24";

namespace {

constexpr f32 kTextVisibleReach = 600.0f; // text further from the centre line is not drawn
constexpr f32 kRollEndHeight = 100.0f;
constexpr f32 kShadowOffset = 1.5f;
constexpr f32 kShadowColour[4] = {0.0f, 0.0f, 0.0f, 1.0f};
constexpr f32 kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};

struct DirectionWord {
    const char* word;
    s32 direction;
};
constexpr DirectionWord kDirectionWords[] = {
    {"bottom", CREDIT_FROM_BOTTOM},
    {"top", CREDIT_FROM_TOP},
    {"left", CREDIT_FROM_LEFT},
    {"right", CREDIT_FROM_RIGHT},
};

// The list holds owning pointers, so a frame keeps its address while the list grows or other
// frames are erased.
CreditFrame::FrameList& frameList()
{
    static CreditFrame::FrameList frames;
    return frames;
}

u32 nextSerial = 1;

CreditFrame* findBySerial(u32 serial)
{
    for (const auto& frame : frameList())
        if (frame->serial == serial)
            return frame.get();
    return nullptr;
}

} // namespace

// Frames, lines and items inherit this pair, so a plain new or a unique_ptr's delete goes through
// it. Their strings and vectors still allocate their own storage elsewhere.
void* CreditAllocation::operator new(std::size_t size)
{
    return memAllocZeroed(u32(size));
}

void CreditAllocation::operator delete(void* block)
{
    memFree(block);
}

CreditTextItem::CreditTextItem(const Font* font, const char* text, f32 scale, const f32 colour[4])
    : font(font), text(text ? text : ""), scale(scale), colour{colour[0], colour[1], colour[2], colour[3]}
{
    // Fixed once, from the font and scale given here: a line height of 32 at scale 0.5 gives a
    // height of 16 and an offset of -8. Changing either field later would not centre the item
    // again.
    yOffset = -height() * 0.5f;
}

f32 CreditTextItem::height() const
{
    return font ? f32(font->lineHeight) * scale : 0.0f;
}

f32 CreditTextItem::width() const
{
    return font ? Font::getTextWidth(text.c_str(), font) * scale : 0.0f;
}

void CreditTextItem::draw(f32 x, f32 y) const
{
    if (!font || y < -kTextVisibleReach || y > kTextVisibleReach)
        return;
    gfx::TextureRecord* glyphs = Font::getTexture(font);
    // The shadow goes first so that the text covers it where the two overlap.
    PrimBatch::setRenderState(0, kShadowColour, glyphs, 0.0f);
    Font::drawText(text.c_str(), {x + kShadowOffset, y - kShadowOffset}, font, scale);
    PrimBatch::setRenderState(0, colour, glyphs, 0.0f);
    Font::drawText(text.c_str(), {x, y}, font, scale);
}

CreditImageItem::CreditImageItem(gfx::TextureRecord* texture, f32 scale) : texture(texture), scale(scale)
{
    yOffset = -height() * 0.5f;
}

f32 CreditImageItem::height() const
{
    return texture ? f32(texture->height) * scale : 0.0f;
}

f32 CreditImageItem::width() const
{
    return texture ? f32(texture->width) * scale : 0.0f;
}

void CreditImageItem::draw(f32 x, f32 y) const
{
    if (!texture)
        return;
    PrimBatch::setRenderState(0, kWhite, texture, 0.0f);
    PrimBatch::addRect(x, y, width(), height(), 0.0f, 1.0f, 0.0f, 1.0f);
}

void CreditLine::add(std::unique_ptr<CreditItem> item)
{
    // The height is read before the move, which leaves item null.
    height = std::max(height, item->height());
    items.push_back(std::move(item));
    const f32 w = itemsWidth();
    // With a left edge of -200 and a width of 400, items 100 wide start at -50 when centred, 100
    // when right-aligned and -200 otherwise. Items wider than the line give a negative remainder:
    // centred ones overhang both sides equally, right-aligned ones only the left.
    switch (alignment) {
    case CREDIT_ALIGN_CENTRE:
        xOffset = leftEdge + (width - w) * 0.5f;
        break;
    case CREDIT_ALIGN_RIGHT:
        xOffset = leftEdge + width - w;
        break;
    default:
        xOffset = leftEdge;
        break;
    }
}

f32 CreditLine::itemsWidth() const
{
    f32 sum = 0.0f;
    for (const auto& item : items)
        sum += item->width();
    return sum;
}

CreditFrame::CreditFrame(s32 c1, s32 c2, s32 c3, s32 c4)
    : c1(c1), c2(c2), c3(c3), c4(c4), x(f32(c1)), y(f32(c2)), serial(nextSerial++)
{}

CreditFrame::~CreditFrame()
{
    // Scripts may hold the value longer than the frame lives, so its pointer back is cleared while
    // scriptObject still exists.
    detachCreditFrameObject(scriptObject);
}

const CreditFrame::FrameList& CreditFrame::active()
{
    return frameList();
}

CreditFrame* CreditFrame::create(s32 c1, s32 c2, s32 c3, s32 c4)
{
    frameList().push_back(std::unique_ptr<CreditFrame>(new CreditFrame(c1, c2, c3, c4)));
    return frameList().back().get();
}

void CreditFrame::destroyAll()
{
    // Moved out first: a frame's destruction must not meet a half-emptied list.
    FrameList doomed;
    doomed.swap(frameList());
}

void CreditFrame::destroy(CreditFrame* frame)
{
    FrameList& frames = frameList();
    auto at = std::find_if(frames.begin(), frames.end(), [frame](const auto& f) { return f.get() == frame; });
    if (at == frames.end())
        return;
    // Taken out of the list before it is deleted, so the destructor runs when the list no longer
    // contains this frame.
    std::unique_ptr<CreditFrame> doomed = std::move(*at);
    frames.erase(at);
}

bool CreditFrame::isActive(const CreditFrame* frame)
{
    for (const auto& f : frameList())
        if (f.get() == frame)
            return true;
    return false;
}

void CreditFrame::updateAll(f32 dt)
{
    // Callbacks can change the list during the walk, which would invalidate an iterator, so the
    // walk goes over a copy of the serials and skips those no longer found.
    std::vector<u32> serials;
    for (const auto& frame : frameList())
        serials.push_back(frame->serial);
    for (u32 serial : serials) {
        if (frameList().empty())
            break;
        if (CreditFrame* frame = findBySerial(serial))
            frame->update(dt);
    }
    // Called even when no frame is left.
    callOptionalGlobal("update_Credits", nullptr, 0);
}

void CreditFrame::drawAll()
{
    for (const auto& frame : frameList()) {
        // drawLines also reports a frame without lines as finished, so empty frames are skipped
        // before it is asked.
        if (frame->lines.empty() || !frame->drawLines())
            continue;
        // Back at the bottom start the end test fails again: with c2 0 and c4 300, y becomes -330,
        // so the next draw does not repeat the sound.
        frame->setStartPosition(CREDIT_FROM_BOTTOM);
        playMenuSound(kCreditsEndSound);
        frame->exitRequested = true;
    }
    PrimBatch::flush();
}

void CreditFrame::beginLine(s32 alignment)
{
    if (!currentLine)
        currentLine.reset(new CreditLine);
    currentLine->alignment = alignment;
    currentLine->leftEdge = f32(c3);
    currentLine->width = f32(c1);
    lineOpen = true;
}

void CreditFrame::addItem(std::unique_ptr<CreditItem> item)
{
    if (lineOpen && currentLine)
        currentLine->add(std::move(item));
}

void CreditFrame::endLine()
{
    if (!lineOpen || !currentLine)
        return;
    lines.push_back(std::move(currentLine));
    lineOpen = false;
}

void CreditFrame::setTimedCallback(LuaRef function, f32 period)
{
    timedCallback = std::move(function);
    callbackPeriod = period;
    callbackCountdown = period;
}

void CreditFrame::setKeyCallback(LuaRef function)
{
    keyCallback = std::move(function);
}

void CreditFrame::setDirection(const char* word)
{
    for (const DirectionWord& entry : kDirectionWords)
        if (word && std::strcmp(word, entry.word) == 0)
            direction = entry.direction;
    setStartPosition(direction);
}

void CreditFrame::setStartPosition(s32 forDirection)
{
    const f32 middle = f32(c2 + c4) * 0.5f;
    switch (forDirection) {
    case CREDIT_FROM_TOP: {
        // Only lines already ended count. With c2 300 and three lines of 20, y starts at 360 and
        // the lines stand at 360, 340 and 320.
        f32 total = 0.0f;
        for (const auto& line : lines)
            total += line->height;
        x = 0.0f;
        y = f32(c2) + total;
        break;
    }
    case CREDIT_FROM_LEFT:
        x = f32(c1 - 100);
        y = middle;
        break;
    case CREDIT_FROM_RIGHT:
        x = f32(c2 + c4 + 100);
        y = middle;
        break;
    default:
        x = 0.0f;
        y = f32(c2 - c4 - 30);
        break;
    }
}

bool CreditFrame::consumeButton()
{
    s32 button = -1;
    if (!takeAnyPress(InputManager::instance()->menu(0), &button))
        return false;
    // Without a key callback nothing is called, but the press still counts as consumed. The
    // callback may delete this frame, so no member is touched afterwards.
    callCreditCallback(keyCallback, &scriptObject, button);
    return true;
}

bool CreditFrame::update(f32 dt)
{
    const u32 self = serial;
    if (exitRequested) {
        // Cleared before the call: "creditsExit" may destroy this frame.
        exitRequested = false;
        callOptionalGlobal("creditsExit", nullptr, 0);
        return findBySerial(self) != nullptr;
    }
    // A press takes up the whole update: the roll does not scroll and the timer does not run.
    if (consumeButton())
        return findBySerial(self) != nullptr;
    if (scrolling) {
        const f32 step = dt * speed;
        switch (direction) {
        case CREDIT_FROM_TOP:
            y -= step;
            break;
        case CREDIT_FROM_LEFT:
            x += step;
            break;
        case CREDIT_FROM_RIGHT:
            x -= step;
            break;
        default:
            y += step;
            break;
        }
    }
    if (!timedCallback.empty()) {
        callbackCountdown -= dt;
        if (callbackCountdown < 0.0f) {
            // Restarted before the call, so that a period set by the callback stands and a deleted
            // frame is not written to. The overshoot is dropped: a countdown of 0.1 less a dt of
            // 0.25 gives one call, then a full period.
            callbackCountdown = callbackPeriod;
            callCreditCallback(timedCallback);
        }
    }
    return findBySerial(self) != nullptr;
}

bool CreditFrame::drawLines() const
{
    f32 lineY = y;
    bool endedBelow = false;
    for (const auto& line : lines) {
        f32 itemX = std::floor(line->xOffset);
        const f32 itemY = std::floor(lineY);
        for (const auto& item : line->items) {
            item->draw(itemX + item->xOffset, itemY + item->yOffset);
            itemX = std::floor(itemX + item->width());
        }
        lineY -= line->height;
        // Tests the position below each line: with two lines of 30, y 150 leaves 120 and 90, so
        // the roll goes on; y 165 leaves 135 and 105, so it is over.
        endedBelow = endedBelow || lineY < kRollEndHeight;
    }
    return !endedBelow;
}
