// The game library's answers to the script core's registration points: before the script state is
// created, the game installs the registrars the core calls ("gamestate", the level script
// commands) and enters the scripting modules' class records.
#pragma once

void installGameScriptRegistrars();
