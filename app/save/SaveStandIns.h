// STAND-INS for what a language switch refreshes beyond the script texts, in subsystems not built
// yet: the front end's backdrops and two localised pictures. Each keeps
// its owner's interface and the simplest behaviour that owner gives; the owners' own work replaces
// them.
#pragma once

// What a language switch refreshes beyond the script texts.
namespace languageStub {
void refreshFrontEndBackdrops();
// The two pictures the loading screen and the quest notice show, found again by name ('surf').
extern void* loadingScrollImage;
extern void* questCompleteImage;
} // namespace languageStub
