// STAND-IN for what the front-end menu state asks of the front-end mouse, which is not built yet:
// the cursor images' one load and the pointer's active flag, which follows the backdrops (shown at
// rest when the pointer is allowed, hidden while they slide). Each call only notes itself in the
// call log of app/FrameworkStandIns while that log is on; the mouse's own work replaces this
// namespace with its calls.
#pragma once

namespace menuMouseStub {
void loadCursor();
void setActive(bool on);
} // namespace menuMouseStub
