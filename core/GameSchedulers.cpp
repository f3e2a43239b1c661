/*
 * Defines the two scheduler pointers, both null until code elsewhere assigns them.
 */
#include "core/GameSchedulers.h"

Scheduler* applicationScheduler = nullptr;
Scheduler* gameScheduler = nullptr;
