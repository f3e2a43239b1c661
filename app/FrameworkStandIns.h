// The call log of the stand-ins the application still carries for neighbouring subsystems that
// are not built yet: each stand-in notes its call here, and tests switch the log on to check the
// order of the calls. It goes with the last of those stand-ins.
#pragma once

#include <vector>

namespace standin {

// The call log: off by default, so a long run does not grow it. Entries are the string literals
// the stand-ins pass.
void setLogging(bool on);
void note(const char* call);
const std::vector<const char*>& calls();
void clearCalls();

} // namespace standin
