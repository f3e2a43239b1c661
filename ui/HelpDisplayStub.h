// STAND-IN for the game's help display, until the interface's help texts are built: the
// operations the "helpnode" node and the game call on it, by text key (the scene's face). The game
// instance holds one (null when there is none). The interface's HelpDisplay replaces this header.
#pragma once

#include "scene/HelpTextDisplay.h"

class HelpDisplayStub : public HelpTextDisplay {};
