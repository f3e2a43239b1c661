// The framework's command line: switches compared whole and without regard to case, in table
// order; a switch that takes a value consumes the next argument.
#include "app/Application.h"
#include "app/FrameworkOptions.h"
#include "core/Language.h"
#include "core/ResourceFile.h"
#include "core/ResourceType.h"
#include "input/InputManager.h"
#include "platform/os/Os.h"
#include "platform/sound/SoundOutput.h"
#include "render/Device.h"
#include "render/DisplaySettings.h"
#include "render/Frame.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace fw {

namespace {

struct ParseState {
    Application& app;
    bool dumpVersions = false;
};

using SwitchAction = void (*)(ParseState& state, const char* value);

struct CommandLineSwitch {
    const char* name;
    bool takesValue;
    SwitchAction apply;
};

// "-resolution WIDTHxHEIGHT": one of the accepted display modes, or the program ends.
void setResolution(ParseState& state, const char* size)
{
    for (const auto& mode : gfx::kAllowedDisplayModes) {
        char name[24];
        std::snprintf(name, sizeof name, "%ux%u", mode[0], mode[1]);
        if (strcasecmp(size, name) == 0) {
            if (state.app.displaySettings)
                state.app.displaySettings->setSize(mode[0], mode[1]);
            return;
        }
    }
    std::fprintf(stderr, "-resolution takes one of");
    for (const auto& mode : gfx::kAllowedDisplayModes)
        std::fprintf(stderr, "%s %ux%u", &mode == gfx::kAllowedDisplayModes ? "" : ",", mode[0], mode[1]);
    std::fprintf(stderr, ", not \"%s\"\n", size);
    std::exit(1);
}

const CommandLineSwitch kSwitches[] = {
    {"-nosound", false, [](ParseState& s, const char*) { s.app.soundDisabled = true; }},
    {"-ignoreversion", false, [](ParseState&, const char*) { setResourceVersionCheck(false); }},
    {"-losound", false, [](ParseState&, const char*) { g_profileSound.soundQuality = 0; }},
    {"-medsound", false, [](ParseState&, const char*) { g_profileSound.soundQuality = 1; }},
    {"-hisound", false, [](ParseState&, const char*) { g_profileSound.soundQuality = 2; }},
    {"-2dsound", false, [](ParseState&, const char*) { g_profileSound.threeDSoundActive = false; }},
    {"-record", true,
     [](ParseState&, const char* file) {
         InputManager::instance()->setRecordFileName(file);
         InputManager::instance()->startRecording();
     }},
    {"-playback", true,
     [](ParseState&, const char* file) {
         InputManager::instance()->setRecordFileName(file);
         InputManager::instance()->startPlayback();
     }},
    {"-player", true, [](ParseState& s, const char* name) { s.app.setPlayerName(name, 0); }},
    {"-animpreview", true, [](ParseState& s, const char* text) { s.app.setAnimPreview(text); }},
    {"-nocheat", false, [](ParseState&, const char*) { frameworkOptions().cheatButtons->setValue(0); }},
    {"-noparticles", false, [](ParseState&, const char*) { frameworkOptions().noParticles->setValue(1); }},
    {"-clock1", false, [](ParseState&, const char*) { frameworkOptions().slowMotion->setValue(1); }},
    {"-clock2", false, [](ParseState&, const char*) { frameworkOptions().slowMotion->setValue(2); }},
    {"-particlerunup", true, [](ParseState&, const char* count) { g_particleRunUp = std::atoi(count); }},
    {"-farclip", true,
     [](ParseState& s, const char* distance) {
         g_farClipDefault = f32(std::atof(distance));
         s.app.farClip = g_farClipDefault;
     }},
    {"-movie", false, [](ParseState&, const char*) {}},
    {"-language", true, [](ParseState& s, const char* code) { s.app.language = languageFromName(code); }},
    {"-luadebug", false, [](ParseState&, const char*) { frameworkOptions().luaDebug->setValue(1); }},
    {"-dumpversions", false, [](ParseState& s, const char*) { s.dumpVersions = true; }},
    // The platform layer's own: run without a window, quit after a number of frames, write the
    // last of them to a TGA file, and write a headless run's sound mix to a WAV file.
    {"-headless", false, [](ParseState&, const char*) { os::setHeadless(true); }},
    {"-frames", true, [](ParseState&, const char* count) { gfx::setFrameLimit(u32(std::atoi(count))); }},
    {"-capture", true, [](ParseState&, const char* file) { gfx::setExitCapture(file); }},
    {"-soundcapture", true, [](ParseState&, const char* file) { sound::setTimedMixFile(file); }},
    // The picture: its size among the accepted display modes, and the whole screen instead of a
    // window of that size.
    {"-resolution", true, setResolution},
    {"-fullscreen", false,
     [](ParseState& s, const char*) {
         if (s.app.displaySettings)
             s.app.displaySettings->setAppFlag(kAppFlagWindowed, false);
     }},
    // A diagnostic of our own: every landing of a character goes to the log.
    {"-loglandings", false, [](ParseState&, const char*) { setDebugOptionValue("physics/log landings", 1); }},
};

const CommandLineSwitch* findSwitch(const char* argument)
{
    for (const CommandLineSwitch& entry : kSwitches)
        if (strcasecmp(argument, entry.name) == 0)
            return &entry;
    return nullptr;
}

// The registered resource types on standard output, in ascending tag order.
void dumpResourceTypes()
{
    for (int i = 0; const ResourceType* type = resourceTypeAt(i); ++i)
        std::printf("%.4s version %u alignment %u\n", reinterpret_cast<const char*>(&type->tag),
                    type->version, type->alignment);
}

} // namespace

void Application::parseCommandLine(s32 argc, char** argv)
{
    // The display is the 800 x 600 mode in a window unless "-resolution" and "-fullscreen" say
    // otherwise; the letterbox height follows the height.
    if (displaySettings) {
        displaySettings->setSize(800, 600);
        displaySettings->setAppFlag(kAppFlagWindowed, true);
    }
    setResourceVersionCheck(true);

    ParseState state{*this};
    bool levelNamed = false;
    for (s32 i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        if (const CommandLineSwitch* entry = findSwitch(argument)) {
            if (entry->takesValue && i + 1 >= argc)
                break;
            entry->apply(state, entry->takesValue ? argv[++i] : nullptr);
            continue;
        }
        if (std::strstr(argument, "-cindral")) {
            cindralMode = true;
        } else if (argument[0] == '-') {
            // Double-dash switches belong to the game's own pass.
            if (argument[1] != '-')
                std::exit(1);
        } else if (!levelNamed) {
            setLevelName(argument);
            levelNamed = true;
        } else if (strncasecmp(argument, "cutscene", 8) == 0) {
            setCutsceneName(argument);
        }
    }
    if (state.dumpVersions) {
        dumpResourceTypes();
        std::exit(1);
    }
}

} // namespace fw
