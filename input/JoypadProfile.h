// Joypad profiles: for one controller model, identified by its USB vendor and product ids, which
// controller buttons fill which pad slots and where the direction pad comes from. Profiles are
// XML files in the "joypads" folder of the working directory; a built-in profile, always the last
// record, serves every other controller. A folder without any profile gets the template
// "default.xml".
//
// Button and axis numbers are those the input layer reports: for a controller whose model SDL's
// controller database knows, its standard layout (platform/input/InputKit.h), which the built-in
// profile follows; for any other, the controller's own numbering.
#pragma once

#include "core/Types.h"
#include "platform/input/InputKit.h"

#include <string>
#include <vector>

constexpr s32 kDpadFromHat = s32(inputkit::OFFSET_POV0);             // the first hat
constexpr s32 kDpadFromButtons = s32(inputkit::OFFSET_BUTTON0 + 12); // buttons 12..15
constexpr s32 kNoButton = -1;                                        // a slot no controller button fills

struct JoypadProfile {
    std::string description;
    inputkit::Guid productGuid; // first word 0: matches every controller (see find)
    s32 button[17];             // 0-based controller button per pad slot; slots 0..11 are read
    s32 axisOffset[4];          // data-format offsets of left x, left y, right x, right y
    s32 dpadSource;             // kDpadFromHat or kDpadFromButtons
    bool forceFeedback;         // never set: no profile plays force feedback
    u32 cooperativeLevel;       // the input layer's flags for the device
};

// The built-in profile, "unknown".
const JoypadProfile& builtInJoypadProfile();

class JoypadProfiles {
public:
    // Reads every profile of directory's "joypads" folder (created when missing; the path may use
    // backslashes) in name order and appends the built-in profile; writes the template first when
    // the folder holds none. A file that cannot be read, or is not well-formed, is skipped; after a
    // quit signal (os::quitSignal) the files left are. Replaces what was loaded before.
    void load(const char* directory);
    // The index of the first record whose product identifier equals product, stopping at the first
    // record whose identifier's first word is 0: the built-in profile at the latest.
    int find(const inputkit::Guid& product) const;
    const JoypadProfile& at(int index) const; // index from find; out of range: the built-in one
    int count() const { return int(records.size()); }

    // The process-wide array, filled by loadJoypadProfiles and kept until exit.
    static JoypadProfiles& instance();

    std::vector<JoypadProfile> records;
};

// Loads the process-wide array from the working directory.
void loadJoypadProfiles();
// Writes the template into folder + "\\default.xml"; false when the file cannot be written.
bool writeDefaultJoypadProfile(const char* folder);
