// Typewriter text boxes: framed panels of script-table text over the game view, laid out in lines
// of a fixed width with inline tags (colour, icon, line break, selectable option), typed out a
// character at a time, paged by time and removed after their display time or by their owner. One
// manager per game holds every box, updates them as a task of the game scheduler (group 3) and
// draws them each frame; every setting defaults to the script table "textdefaults". It is the
// game's help display: scene nodes and prompts show boxes keyed by their own name buffers.
#pragma once

#include "core/Scheduler.h"
#include "core/Types.h"
#include "scene/HelpTextDisplay.h"

#include <memory>
#include <string>
#include <vector>

struct Font;
class LuaRef;
class RenderItem;

namespace gfx {
struct TextureRecord;
}

enum TextAlign : s32 { TEXT_ALIGN_LEFT, TEXT_ALIGN_CENTER, TEXT_ALIGN_RIGHT };

struct TextBoxSettings {
    f32 displayTime = 0.0f; // 0: until removed
    f32 typeTime = 0.0f;    // seconds per character; 0: all at once
    f32 lineWidth = 580.0f;
    s32 pageSize = 0; // 0: one page
    bool dropShadow = false;
    f32 iconWidth = 20.0f;
    f32 iconHeight = 20.0f;
    f32 iconOffset[2] = {0.0f, 0.0f};
    f32 origin[2] = {-290.0f, -140.0f}; // the first line's top, pixels from the centre, y up
    f32 shadowOffset[2] = {2.0f, -2.0f};
    f32 color[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    f32 borderSize[2] = {10.0f, 10.0f}; // top and bottom, then left and right
    f32 borderScale[2] = {1.0f, 1.0f};
    f32 backgroundScale[2] = {1.0f, 1.0f};
    f32 backgroundTexSize[2] = {32.0f, 32.0f};
    f32 borderTexSize[2] = {32.0f, 32.0f};
    f32 cornerTexSize[2] = {32.0f, 32.0f}; // kept; the drawing does not use it
    s32 wordAlign = TEXT_ALIGN_LEFT;
    f32 spaceWidth = 0.0f;
};

// One frame part: a render item bound to the material of the first "platform" record of a 'node'
// resource. Drawing takes the material's first texture stage.
struct TextBoxFrameMaterial {
    explicit TextBoxFrameMaterial(const char* nodeResourceName);
    ~TextBoxFrameMaterial();
    gfx::TextureRecord* texture() const;
    RenderItem* item = nullptr; // owned; null when the resource or its record is missing
};

enum TextElementKind : s32 {
    TEXT_COLOR = 0,
    TEXT_ICON = 1,
    TEXT_LINE_START = 2,
    TEXT_WORD = 3,
    TEXT_OPTION_START = 4,
    TEXT_OPTION_END = 5,
};

struct TextElement {
    std::string word;
    u8 spaceAfter = 0;
    s32 width = 0; // whole pixels
    s32 kind = TEXT_WORD;
    f32 color[4] = {};
    gfx::TextureRecord* icon = nullptr;
    f32 lineX = 0.0f; // line starts: x of the line's first pen position
};

struct TextBox {
    const void* key = nullptr; // the identity of the owner's name buffer
    std::string text;
    s32 typed = 1; // bytes of the current page shown
    f32 typeTimer = 0.0f;
    f32 displayTimer = 0.0f;
    s32 firstLine = 0;
    s32 firstElement = 0;
    s32 lineCount = 0;
    s32 defaultOption = 0;
    s32 selectedOption = 0;
    s32 optionCount = 0;
    TextBoxSettings settings; // pageSize is the box's own: its line count when it has one page
    std::shared_ptr<TextBoxFrameMaterial> borderMaterial, cornerMaterial, backgroundMaterial;
    std::vector<TextElement> elements;
};

class TextBoxManager final : public Task, public HelpTextDisplay {
public:
    // A task of the scheduler in group 3, queued for the next tick; the font falls back to the
    // default font, the settings to "textdefaults".
    TextBoxManager(Scheduler* scheduler, const char* fontName);
    ~TextBoxManager() override;

    // A box from the script table at the dotted global path name, keyed by the name's address;
    // a key in use keeps its first box.
    void show(const char* name) override;
    void remove(const void* key);
    bool exists(const void* key) const;
    void drawAll();
    void cycleOption(const void* key, bool forward);
    s32 getOption(const void* key) const; // -1 without a box
    // The path's part after its last '\' and before the first '.' that follows.
    static std::string baseName(const char* path);
    void advancePage() {} // the boxes page by time

    // The help display of the scene's nodes and prompts.
    void hide(const char* text) override { remove(text); }
    bool isShowing(const char* text) override { return exists(text); }
    void moveSelection(const char* text, s32 direction) override { cycleOption(text, direction == 1); }
    s32 selectedAnswer(const char* text) override { return getOption(text); }

    void run() override;
    // The game scheduler is cleared on every level load: the manager is queued again by its next
    // show or drawing, so its boxes keep running.
    void cancel() override {}

    TextBox* find(const void* key);
    // The text laid out into elements with the box's settings.
    void layOut(TextBox& box) const;
    // The page the display time has reached (never past the last one); a new page types again.
    void turnPage(TextBox& box) const;

    const Font* font = nullptr;
    f32 lineHeight = 0.0f;
    std::string missingText = "Missing String";
    TextBoxSettings defaults;
    std::shared_ptr<TextBoxFrameMaterial> borderMaterial, cornerMaterial, backgroundMaterial;
    std::vector<TextBox> boxes; // in the order they were shown: updated and drawn in that order

private:
    void requeue();
    void drawFrame(const TextBox& box) const;
    void drawText(TextBox& box, bool shadow) const;
};

// Reads the settings of a script table over the given defaults; the shadow offset's key is
// "shadowoffset" in "textdefaults" and "shadowOffset" in a box table.
void readTextBoxSettings(const LuaRef& table, TextBoxSettings& settings, bool defaultsTable);
// A colour tag's text after its first character: four pairs of lower-case hex digits after '='; a
// digit that is not 0-9 or a-f counts 0, as does a digit past the tag's end; no '=' gives 0, 0, 0, 0.
void parseTextColour(const char* tag, size_t length, f32 out[4]);
