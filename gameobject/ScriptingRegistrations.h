// What the scripting modules enter in the registries of other parts of the game before the game
// runs: the class records of their classes. The option variables they use ("shell/debug/lua",
// "control/biped/show current anim") are among the registry's own defaults. Registering is
// explicit and idempotent, so the result does not hang on which object files the linker keeps.
#pragma once

namespace fw {
class RTTI;
}

void registerScriptingClassRecords();

// The records of the level clocks (registered first when needed).
const fw::RTTI& timerClassRecord();
const fw::RTTI& timeclockClassRecord();
// The older plane trigger's record ("ZUvoGOBTriggerPlane_Legacy"), made here.
const fw::RTTI& legacyTriggerPlaneClassRecord();
