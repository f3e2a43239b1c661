/*
 * Keeps one set of dialog parameters, breaks the message into lines, and draws and answers the
 * dialog that shows them. showDialog fills the globals and pushes the state; onEnter finds the art
 * and breaks the text, update waits for an answer, and renderOverlay draws the stored lines. As
 * there is a single set of globals, a second showDialog call replaces the text, mode and callbacks
 * of a dialog that is still up.
 */
#include "app/states/DialogState.h"

#include "app/Application.h"
#include "app/GameApplication.h"
#include "app/GameFlow.h"
#include "core/ResourceManager.h"
#include "input/InputManager.h"
#include "input/InputMapping.h"
#include "input/PadState.h"
#include "render/Draw2D.h"
#include "render/Frame.h"
#include "render/text/Font.h"
#include "ui/widgets/TextWidget.h"
#include "ui/widgets/UIManager.h"

#include <algorithm>

std::string dialogText;
u8 dialogVisible = 0;
s32 dialogMode = DIALOG_NO_BUTTONS;
s32 dialogLabelKind = 0;
void (*onAccept)() = nullptr;
void (*onCancel)() = nullptr;
u8 dialogInputLock = 0;
u8 dialogRewrap = 0;

namespace {

// Binding this reference calls classRecord during static initialisation, so the type record exists
// before the first getRTTI call.
[[maybe_unused]] const fw::RTTI& registered = DialogState::classRecord();

constexpr int kAcceptAction = 3;
constexpr int kCancelAction = 7;
constexpr size_t kCandidateBytes = 1023; // the measuring buffer holds 1024 bytes
constexpr f32 kTextScale = 0.75f;
const f32 kInk[3] = {0.2f, 0.1f, 0.2f};

struct LabelRow {
    const char* cancel;
    const char* accept;
    f32 acceptX;
};
// Indexed by dialogLabelKind after a clamp to 0..5, so a kind of 9 uses the last row. A row added
// here stays out of reach until the clamp in renderOverlay is widened.
const LabelRow kLabels[] = {
    {"dialogueLines.sec_menus.menus_218", "dialogueLines.sec_menus.menus_217", 0.8f},
    {"dialogueLines.sec_menus.menus_355", "dialogueLines.sec_menus.menus_356", 0.755f},
    {"dialogueLines.sec_menus.menus_428", "dialogueLines.sec_menus.menus_356", 0.755f},
    {"dialogueLines.sec_menus.menus_386", "dialogueLines.sec_menus.menus_356", 0.755f},
    {"dialogueLines.sec_menus.menus_355", "dialogueLines.sec_menus.menus_217", 0.755f},
    {"dialogueLines.sec_menus.menus_218", "dialogueLines.sec_menus.menus_217", 0.8f},
};

UIManager* uiManager()
{
    return g_app ? g_app->getUIManager() : nullptr;
}

gfx::TextureRecord* texture(const char* name, const ResourceGroup* group)
{
    return static_cast<gfx::TextureRecord*>(ResourceManager::find(name, makeResourceTag("surf"), group));
}

// Player 1's action newly pressed: down now and exactly 0 at the start of the tick. Without a
// mapping (no game application) the action's own pad slot answers.
bool actionPressed(int action)
{
    if (InputMapping* mapping = playerInputMapping(0))
        return mapping->wasPressed(action);
    InputManager* input = InputManager::instance();
    return input && padPressed(input->pad(0), action);
}

f32 measure(const Font* font, const std::string& text, size_t begin, size_t end)
{
    // The width is taken at scale 1 and not at kTextScale, so changing the drawing scale does not
    // move the line breaks. begin must not lie past the end of text, or substr throws.
    const std::string candidate = text.substr(begin, std::min(end - begin, kCandidateBytes));
    return TextWidget::measureText(font, candidate.c_str(), 1.0f).x;
}

void drawButton(const Font* font, gfx::TextureRecord* button, f32 x, const char* labelKey,
                const f32 colour[4])
{
    static const f32 kButtonSize[2] = {0.02625f, 0.035f};
    static const f32 kWhite[3] = {1.0f, 1.0f, 1.0f};
    const f32 buttonColour[4] = {kWhite[0], kWhite[1], kWhite[2], colour[3]};
    drawSprite2D(kSpriteClamp, kButtonSize, button, x, 0.845f, buttonColour);
    drawText2D(font, getTextByKey(labelKey), x + 0.03f, 0.856f, colour, kTextScale, 0);
}

} // namespace

// Keeps s as the start of the current line and b as the last separator up to which it still fits.
// With a limit of five equally wide characters, "aa bb cc" fits up to the spaces at 2 and 5 and is
// too wide at 6, which yields "aa bb"; the scan goes on at 6 and yields "cc". Empty text gives no
// lines.
std::vector<std::string> breakDialogText(const Font* font, const std::string& text, f32 limit)
{
    std::vector<std::string> lines;
    const size_t n = text.size();
    size_t s = 0;
    bool haveBreak = false; // a separator that fits has been seen since s
    size_t b = 0;
    for (size_t i = 0; i < n; ++i) {
        const bool last = n >= 2 && i == n - 2;
        if (text[i] != ' ' && text[i] != '-' && !last)
            continue;
        if (i < s)
            continue;
        if (measure(font, text, s, i) <= limit) {
            if (last) {
                lines.push_back(text.substr(s));
                return lines;
            }
            b = i;
            haveBreak = true;
            continue;
        }
        if (!haveBreak) {
            // Nothing fits before this run: it takes a line of its own.
            if (last) {
                lines.push_back(text.substr(s));
                return lines;
            }
            lines.push_back(text.substr(s, i - s));
            s = i + 1;
            continue;
        }
        // The line ends at the last separator that fitted, and what follows is scanned again as a
        // new line. s grows by at least one each time, so the loop ends.
        lines.push_back(text.substr(s, b - s));
        s = b + 1;
        i = b; // the scan resumes at b + 1
        haveBreak = false;
    }
    return lines;
}

void showDialog(const char* text, s32 mode, s32 labelKind, void (*accept)(), void (*cancel)())
{
    dialogText = text ? text : "";
    dialogMode = mode;
    dialogLabelKind = labelKind;
    onAccept = accept;
    onCancel = cancel;
    // onEnter breaks the text itself and clears this flag. It matters when the text changes under
    // a dialog already entered, whose next uncovered update then breaks it.
    dialogRewrap = 1;
    if (g_gameFlow)
        g_gameFlow->pushState(kDialogStateName, 0.0f, false);
}

const fw::RTTI& DialogState::classRecord()
{
    static const fw::RTTI record("DialogState", "zuvo::ZUvoGameState");
    return record;
}

void DialogState::onEnter(const char*)
{
    if (UIManager* manager = uiManager()) {
        manager->disabled = 0;
        manager->inputSuspended = 1;
    }
    dialogVisible = 1;
    // Reset on each entry, so the first uncovered update ignores input and a press still new at
    // that moment cannot answer the dialog.
    ready = 0;
    const ResourceGroup* art = g_app ? g_app->getResourceGroup(0) : nullptr;
    scrollSide = texture("interface/menu_scroll_side.tif", art);
    scrollMiddle = texture("interface/menu_scroll_middle.tif", art);
    titleFlourish = texture("interface/title_flourish_01.tif", art);
    buttonAccept = texture("interface/button_x.tif", art);
    buttonCancel = texture("interface/button_circle.tif", art);
    font = static_cast<const Font*>(
        ResourceManager::find("interface/tessmoor handsc bold24", makeResourceTag("font")));
    lines = breakDialogText(font ? font : Font::getDefault(), dialogText, kDialogLineLimit);
    dialogRewrap = 0;
}

void DialogState::update(f32, bool covered)
{
    // Returning here leaves dialogRewrap and dialogInputLock pending until the dialog is uncovered
    // again.
    if (covered)
        return;
    if (dialogRewrap) {
        lines = breakDialogText(font ? font : Font::getDefault(), dialogText, kDialogLineLimit);
        dialogRewrap = 0;
    }
    if (!dialogInputLock && ready) {
        // Accept is tested in every mode, even one that draws no button, and before cancel, so
        // pressing both in one tick accepts. The pop is requested before the callback runs, so a
        // state the callback pushes is asked for after the dialog's own removal.
        if (actionPressed(kAcceptAction)) {
            if (g_gameFlow)
                g_gameFlow->popState(1, 0.0f, false);
            if (onAccept)
                onAccept();
            return;
        }
        if (dialogMode == DIALOG_CANCEL_ACCEPT && actionPressed(kCancelAction)) {
            if (g_gameFlow)
                g_gameFlow->popState(1, 0.0f, false);
            if (onCancel)
                onCancel();
            return;
        }
    }
    dialogInputLock = 0;
    ready = 1;
}

void DialogState::onExit(const char*)
{
    if (UIManager* manager = uiManager())
        manager->inputSuspended = 0;
    gfx::releaseAllRenderTargets();
    dialogLabelKind = 0;
    dialogVisible = 0;
}

void DialogState::renderOverlay(bool covered)
{
    if (covered)
        return;
    const f32 alpha = f32(dialogVisible);
    const f32 white[4] = {1.0f, 1.0f, 1.0f, alpha};
    static const f32 kEndSize[2] = {0.06f, 0.31f};
    static const f32 kMiddleSize[2] = {0.12f, 0.31f};
    // Sizes are half extents, so the five pieces meet edge to edge across the screen: 0.02 to
    // 0.14, 0.14 to 0.38, 0.38 to 0.62, 0.62 to 0.86 and 0.86 to 0.98.
    drawSprite2D(kSpriteMirrorX | kSpriteClamp, kEndSize, scrollSide, 0.08f, 0.68f, white);
    drawSprite2D(kSpriteClamp, kEndSize, scrollSide, 0.92f, 0.68f, white);
    for (f32 x : {0.26f, 0.5f, 0.74f})
        drawSprite2D(kSpriteClamp, kMiddleSize, scrollMiddle, x, 0.68f, white);
    const f32 ink[4] = {kInk[0], kInk[1], kInk[2], alpha};
    f32 y = 0.5f;
    for (const std::string& line : lines) {
        drawText2D(font, line.c_str(), 0.5f, y, ink, kTextScale, kTextCentre);
        y += 0.06f;
    }
    if (dialogMode == DIALOG_ACCEPT) {
        drawButton(font, buttonAccept, 0.5f, "dialogueLines.sec_menus.menus_219", ink);
    } else if (dialogMode == DIALOG_CANCEL_ACCEPT) {
        const LabelRow& row = kLabels[std::clamp(dialogLabelKind, 0, 5)];
        drawButton(font, buttonCancel, 0.15f, row.cancel, ink);
        drawButton(font, buttonAccept, row.acceptX, row.accept, ink);
    }
    flush2D();
}
