// STAND-IN for what a language switch refreshes beyond the script texts in the HUD, which is not
// built yet: the quest notice's localised picture. It keeps its owner's interface and the simplest
// behaviour that owner gives; the HUD's own work replaces it.
#pragma once

namespace languageStub {
// The picture the quest notice shows, found again by name ('surf').
extern void* questCompleteImage;
} // namespace languageStub
