// STAND-IN for the level flow's step that runs the automatic spawns of the named generators of the
// level graphs' "gameObject" nodes. The generators spawn once as the level starts
// (Application::startLevel); until the flow's step takes that over, the step spawns nothing and,
// while the call log of app/FrameworkStandIns is on, notes the call so tests can check the order.
#pragma once

namespace levelObjectsFlowStub {
void runAutoSpawns(); // the named generators of the level graphs' "gameObject" nodes
} // namespace levelObjectsFlowStub
