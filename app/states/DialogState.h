// The dialog game state ("dialogstate"): a modal parchment scroll over whatever is below, with a
// wrapped message and up to two button prompts, answered by player 1's accept or cancel action,
// which pops the state and calls the matching callback. While it is up the user-interface
// manager's input is suspended. Callers open it through showDialog.
#pragma once

#include "app/ZUvoGameState.h"
#include "core/Types.h"

#include <string>
#include <vector>

struct Font;
namespace gfx {
struct TextureRecord;
}

// The dialog's parameters, one set for the program. dialogVisible is 1 while the state is entered
// and is the alpha of all it draws; leaving resets it and dialogLabelKind.
enum DialogMode : s32 { DIALOG_ACCEPT = 0, DIALOG_CANCEL_ACCEPT = 1, DIALOG_NO_BUTTONS = 3 };
extern std::string dialogText;
extern u8 dialogVisible;
extern s32 dialogMode;      // 0 one accept button, 1 cancel and accept, anything else none
extern s32 dialogLabelKind; // the label pair of mode 1, 0..5
extern void (*onAccept)();
extern void (*onCancel)();
extern u8 dialogInputLock; // the next update ignores input, then clears it
extern u8 dialogRewrap;    // the next update breaks the text into lines again

constexpr const char* kDialogStateName = "dialogstate";
constexpr f32 kDialogLineLimit = 0.8f; // of the screen width

// Sets the message, the mode, the label kind and the callbacks, and pushes the dialog state.
void showDialog(const char* text, s32 mode, s32 labelKind, void (*accept)(), void (*cancel)());

// Greedy breaking at spaces and hyphens to the limit (TextWidget::measureText at scale 1); the
// separator at a break is dropped. A run wider than the limit on its own takes a line of its own.
// Candidates are measured over at most 1023 bytes.
std::vector<std::string> breakDialogText(const Font* font, const std::string& text, f32 limit);

class DialogState final : public zuvo::ZUvoGameState {
public:
    void onEnter(const char* previousState) override;
    void update(f32 frameTime, bool covered) override;
    void onExit(const char* nextState) override;
    void renderPass3(bool) override {}
    void renderOverlay(bool covered) override; // draws only when not covered
    const fw::RTTI& getRTTI() const override { return classRecord(); }
    static const fw::RTTI& classRecord();

    gfx::TextureRecord* scrollSide = nullptr;
    gfx::TextureRecord* scrollMiddle = nullptr;
    gfx::TextureRecord* titleFlourish = nullptr; // loaded, not drawn
    gfx::TextureRecord* buttonAccept = nullptr;
    gfx::TextureRecord* buttonCancel = nullptr;
    const Font* font = nullptr;
    u8 ready = 0; // input is read from the second update on
    std::vector<std::string> lines;
};
