// The credits roll: frames that a script fills line by line with texts and images, starts
// scrolling and watches through timed and key callbacks. The front-end menu state moves every
// active frame each frame (updateAll) and draws them in its render pass (drawAll); a roll whose
// lines have all passed the top asks the script to finish through "creditsExit".
#pragma once

#include "core/Types.h"
#include "script/LuaRef.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace gfx {
struct TextureRecord;
}
struct Font;
struct lua_State;

enum CreditAlignment : s32 {
    CREDIT_ALIGN_LEFT = 0,
    CREDIT_ALIGN_CENTRE = 1,
    CREDIT_ALIGN_RIGHT = 2,
};

// Which way the lines travel, named after the edge they come in from.
enum CreditDirection : s32 {
    CREDIT_FROM_BOTTOM = 0,
    CREDIT_FROM_TOP = 1,
    CREDIT_FROM_LEFT = 2,
    CREDIT_FROM_RIGHT = 3,
};

// Every piece of a roll comes from the checked heap: a failure ends the program.
struct CreditAllocation {
    static void* operator new(std::size_t size);
    static void operator delete(void* block);
};

// One piece of a line. Positions are in the 2D frame of screen text (pixels from the centre, y up);
// draw takes the item's place, its offsets already added.
class CreditItem : public CreditAllocation {
public:
    virtual ~CreditItem() = default;
    virtual f32 height() const = 0;
    virtual f32 width() const = 0;
    virtual void draw(f32 x, f32 y) const = 0;

    f32 xOffset = 0.0f;
    f32 yOffset = 0.0f; // -height / 2: the item is centred on its line
};

class CreditTextItem final : public CreditItem {
public:
    // A null font measures 0 and draws nothing.
    CreditTextItem(const Font* font, const char* text, f32 scale, const f32 colour[4]);
    f32 height() const override;
    f32 width() const override;
    // Only while y lies within -600..600: a black shadow at (+1.5, -1.5), then the text itself.
    void draw(f32 x, f32 y) const override;

    const Font* font; // not owned: a 'font' resource or the default font
    std::string text;
    f32 scale;
    f32 colour[4];
};

class CreditImageItem final : public CreditItem {
public:
    // A null texture measures 0 and draws nothing.
    CreditImageItem(gfx::TextureRecord* texture, f32 scale);
    f32 height() const override;
    f32 width() const override;
    void draw(f32 x, f32 y) const override; // a white quad of the scaled size

    gfx::TextureRecord* texture; // not owned: a 'surf' resource
    f32 scale;
};

class CreditLine : public CreditAllocation {
public:
    // The line grows to the item's height and is placed again for its new width.
    void add(std::unique_ptr<CreditItem> item);
    f32 itemsWidth() const;

    s32 alignment = CREDIT_ALIGN_LEFT;
    f32 leftEdge = 0.0f;
    f32 width = 0.0f; // the width the items are aligned in
    f32 height = 0.0f;
    f32 xOffset = 0.0f;
    std::vector<std::unique_ptr<CreditItem>> items;
};

class CreditFrame : public CreditAllocation {
public:
    using FrameList = std::vector<std::unique_ptr<CreditFrame>>;

    // c1 the width lines are aligned in, c3 their left edge, c2 and c4 the vertical values of the
    // start positions.
    CreditFrame(s32 c1, s32 c2, s32 c3, s32 c4);
    ~CreditFrame(); // its script object becomes inert

    // The active frames, in creation order.
    static const FrameList& active();
    static CreditFrame* create(s32 c1, s32 c2, s32 c3, s32 c4); // appended to the active list
    static void destroyAll();
    // Removes the frame from the active list and deletes it.
    static void destroy(CreditFrame* frame);
    static bool isActive(const CreditFrame* frame);

    // Every active frame in order, then the script global "update_Credits". Callbacks may create
    // and destroy frames on the way: frames made during the walk wait for the next one.
    static void updateAll(f32 dt);
    // Every frame with lines, then the 2D batch is flushed. The caller has set the 2D text frame.
    static void drawAll();

    // Opens a line with that alignment, the frame's left edge and width; an open line is reused.
    void beginLine(s32 alignment);
    void addItem(std::unique_ptr<CreditItem> item); // dropped without an open line
    void endLine();
    void setTimedCallback(LuaRef function, f32 period);
    void setKeyCallback(LuaRef function);
    // "bottom", "top", "left" or "right" sets the direction; then the start position of the
    // direction is set. Another word (or null) keeps the direction.
    void setDirection(const char* word);
    void setStartPosition(s32 forDirection);

    // One frame's update; false when the frame went away during it.
    bool update(f32 dt);
    // Draws the lines; true when every line has passed y 100.
    bool drawLines() const;

    s32 c1, c2, c3, c4;
    f32 x, y;                     // the scroll position; the drawing uses y only
    f32 callbackPeriod = 0.0f;    // seconds
    f32 callbackCountdown = 0.0f; // seconds
    f32 speed = 3.0f;             // units per second
    bool scrolling = true;
    bool exitRequested = false; // the next update calls "creditsExit"
    bool lineOpen = false;
    s32 direction = CREDIT_FROM_BOTTOM;
    LuaRef timedCallback; // functions only
    LuaRef keyCallback;
    LuaRef scriptObject; // the frame's own "CreditFrame" value
    std::unique_ptr<CreditLine> currentLine;
    std::vector<std::unique_ptr<CreditLine>> lines;
    u32 serial; // tells a frame from a later one at the same address

private:
    // Any key or pad button pressed this frame (player 0's menu reading) calls the key callback
    // with the lowest pad button pressed, -1 for a key; true when one did.
    bool consumeButton();
};

// "loc/eng/sounds/everyone": played once when a roll is over.
extern const char* const kCreditsEndSound;
// The font of "addText" when the script names none.
extern const char* const kCreditsDefaultFont;

// The script side of a frame, with the bindings: the protected calls of its callbacks (a script
// error is fatal), the detaching of its script object, and the registration of "cCredits_Create",
// "cCredits_Destroy" and the "CreditFrame" type.
// Without a frame object the function is called with no arguments (the timed callback), else
// with (button, frame object) (the key callback).
void callCreditCallback(const LuaRef& function, const LuaRef* frameObject = nullptr, int button = 0);
void detachCreditFrameObject(const LuaRef& frameObject);
void registerCreditScripts(lua_State* L);
