// The brolkhaven executable: the single-instance lock is taken while static objects are made,
// before main, and main hands the arguments to the one application object.
#include "app/EntryPoint.h"
#include "app/GameApplication.h"

namespace {

struct LockAtStart {
    LockAtStart() { createSingleInstanceLock(); }
};

const LockAtStart lockAtStart;

} // namespace

int main(int argc, char** argv)
{
    return runEntryPoint(argc, argv, applicationTypeOf<GameApplication>());
}
