/*
 * Logs each cursor request by name through standin::note; no real pointer changes.
 */
#include "app/states/MenuMouseStandIns.h"

#include "app/FrameworkStandIns.h"

namespace menuMouseStub {
void loadCursor()
{
    standin::note("mouse.loadCursor");
}
void setActive(bool on)
{
    standin::note(on ? "mouse.show" : "mouse.hide");
}
} // namespace menuMouseStub
