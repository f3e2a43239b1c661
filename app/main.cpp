// The brolkhaven executable: the single-instance lock is taken while static objects are made,
// before main, and main hands the arguments to the one application object.
#include "app/Application.h"
#include "app/EntryPoint.h"

namespace {

struct LockAtStart {
    LockAtStart() { createSingleInstanceLock(); }
};

const LockAtStart lockAtStart;

} // namespace

int main(int argc, char** argv)
{
    // The framework's own application until the game's application class exists.
    return runEntryPoint(argc, argv, applicationTypeOf<fw::Application>());
}
