// The accepted full-screen modes: the adapter's modes that are among the five allowed ones, sorted,
// and the question of running in a window when there are none.
#include "render/Device.h"

#include "platform/gfx/Gpu.h"
#include "render/DisplayHost.h"
#include "render/DisplaySettings.h"

namespace gfx {

namespace {

// Title and body of the yes/no question that ensureDisplayModes asks.
struct NoModeTexts {
    const char* caption;
    const char* text;
};

// By language index: eng, fre, ita, ger, spa, dut, swe.
const NoModeTexts kNoModeTexts[7] = {
    {"No Supported Video Modes Found!", "We're sorry, but your video card does not support\nany resolutions "
                                        "that this game can use.\n\nWould you like "
                                        "to try running in a window?\n\nPlease be aware that this mode is "
                                        "not supported,\nso you may experience issues "
                                        "with game play."},
    {"Aucun mode vidéo compatible trouvé !",
     "Nous sommes désolés, mais votre carte graphique\nn'est pas compatible avec les résolutions proposées "
     "par ce "
     "jeu.\n\nEssayer de lancer le jeu en mode fenêtré ?\n\nAttention, ce mode n'est pas supporté par le "
     "jeu,\nil se "
     "peut donc que vous rencontriez des problèmes\nau cours du jeu."},
    {"Non è stata trovata nessuna modalità video supportata!",
     "La tua scheda video non supporta\nnessuna delle risoluzioni utilizzate da questo gioco.\n\nVuoi "
     "provare ad "
     "avviarlo in finestra?\n\nQuesta modalità non è supportata,\npertanto potrebbero verificarsi problemi "
     "con la "
     "giocabilità."},
    {"Keine unterstützte Bildschirmauflösung gefunden!",
     "Deine Grafikkarte unterstützt leider keine der für\ndieses Spiel geeigneten "
     "Bildschirmauflösungen.\n\nMöchtest "
     "du das Spiel in einem Fenster ausführen?\n\nDer Fenstermodus wird von diesem Spiel nicht "
     "unterstützt,\ndaher "
     "könnten dadurch während des Spiels Probleme auftreten."},
    {"¡No se han encontrado modos de vídeo compatibles!",
     "Lo sentimos, pero tu tarjeta de vídeo no es compatible\ncon ninguna de las resoluciones que "
     "puede\nutilizar "
     "este juego.\n\n¿Deseas probar a ejecutarlo en una ventana?\n\nRecuerda que este modo no es "
     "compatible,\nasí "
     "que podrías experimentar algunos problemas\ncon el juego."},
    {"Geen ondersteunde scherminstellingen gevonden!",
     "Het spijt ons, maar je grafische kaart ondersteunt\ngeen enkele resolutie die vereist is voor dit "
     "spel.\n\nWil "
     "je het in een venster proberen?\n\nBedenk wel dat deze optie niet wordt ondersteund,\ndus er kunnen "
     "problemen "
     "ontstaan tijdens het spelen."},
    {"Hittade inga videolägen som stöds!", "Ditt grafikkort stöder tyvärr inte någon\nav de upplösningar som "
                                           "spelet använder.\n\nVill du försöka att köra "
                                           "spelet i ett fönster?\n\nOBS! Spelet stöder inte fönsterläge och "
                                           "därför finns\ndet en risk att det inte "
                                           "fungerar korrekt."},
};

// Width and height must both match one row exactly; there is no nearest size.
bool isAllowed(u32 width, u32 height)
{
    for (const auto& mode : kAllowedDisplayModes)
        if (mode[0] == width && mode[1] == height)
            return true;
    return false;
}

// The device being made or the one made: modes are collected during construction.
Device* modeDevice()
{
    return g_device ? g_device : g_windowDevice;
}

} // namespace

// Adds a size at most once. The adapter lists the same size again for each refresh rate, and those
// repeats are dropped here.
void addDisplayMode(u32 width, u32 height)
{
    Device* device = modeDevice();
    if (!device || !isAllowed(width, height))
        return;
    for (const Device::DisplayMode& mode : device->displayModes)
        if (mode.width == width && mode.height == height)
            return;
    // The last field is 1 for ratios up to and including 1.5: 640 by 480 gives 1.33 and so 1, 1280
    // by 720 gives 1.78 and so 0.
    device->displayModes.push_back({width, height, u8(f32(width) / f32(height) <= 1.5f ? 1 : 0)});
}

// Collects, sorts and then guarantees a non-empty list, in that order. False means that a format
// check failed or that the user declined to run in a window.
bool Device::enumerateDisplayModes()
{
    const u32 count = graphics->getAdapterModeCount(gpu::FMT_X8R8G8B8);
    gpu::DisplayMode desktop = {};
    graphics->getAdapterDisplayMode(&desktop);
    // Both ways of running are checked up front: a window on the desktop's present format, and
    // full screen in X8R8G8B8, each with an A8R8G8B8 back buffer. Either failure stops before a
    // mode is collected.
    if (gpu::failed(graphics->checkDeviceType(desktop.format, gpu::FMT_A8R8G8B8, true)) ||
        gpu::failed(graphics->checkDeviceType(gpu::FMT_X8R8G8B8, gpu::FMT_A8R8G8B8, false)))
        return false;
    for (u32 i = 0; i < count; ++i) {
        gpu::DisplayMode mode = {};
        // A mode that cannot be read is skipped and the rest still count.
        if (!gpu::failed(graphics->enumAdapterModes(gpu::FMT_X8R8G8B8, i, &mode)))
            addDisplayMode(mode.width, mode.height);
    }
    sortDisplayModes();
    return ensureDisplayModes();
}

// Exchanges two modes only when the later one is smaller in both width and height. Of 1280 by 720
// and 1024 by 768 neither is smaller in both, so that pair is not exchanged. The order matters
// because getDisplayMode picks by index.
void Device::sortDisplayModes()
{
    const std::size_t count = displayModes.size();
    // Written as p + 1 < count because count is unsigned: count - 1 would wrap round for an empty
    // list.
    for (std::size_t p = 0; p + 1 < count; ++p)
        for (std::size_t j = p + 1; j < count; ++j)
            if (displayModes[j].width < displayModes[p].width &&
                displayModes[j].height < displayModes[p].height)
                std::swap(displayModes[j], displayModes[p]);
}

// Does nothing when a mode was accepted. Otherwise the user chooses between a window and giving
// up, and giving up makes enumerateDisplayModes fail.
bool Device::ensureDisplayModes()
{
    if (!displayModes.empty())
        return true;
    const s32 language = displayHost() ? displayHost()->getLanguage() : 0;
    // A language outside 1 to 6, or no registered host, falls back to the first row: 3 picks the
    // German texts, 7 the English ones.
    const NoModeTexts& texts = kNoModeTexts[language >= 1 && language <= 6 ? language : 0];
    if (win::messageBox(texts.text, texts.caption, win::MB_YESNO | win::MB_ICONERROR) != win::IDYES) {
        destroyWindow(g_windowHandle);
        return false;
    }
    // The device's own flag and the application's flag both record the choice, and have to agree.
    windowed = true;
    g_displaySettings.setAppFlag(kAppFlagWindowed, true);
    // The allowed sizes stand in for the adapter's, so that getDisplayMode still has entries to
    // return. They keep the table's order, as sorting has already run.
    for (const auto& mode : kAllowedDisplayModes)
        displayModes.push_back({mode[0], mode[1], 1});
    return true;
}

// An index out of range is clamped to the list: with three modes, -1 gives the first and 5 the
// last. Without a device or modes the result has zero width and height, which callers must expect.
Device::DisplayMode getDisplayMode(s32 index)
{
    const Device* device = modeDevice();
    if (!device || device->displayModes.empty())
        return {0, 0, 0};
    const auto& modes = device->displayModes;
    // Handled before the cast below, where -1 would turn into a huge unsigned number and select
    // the last mode.
    if (index < 0)
        return modes.front();
    return std::size_t(index) >= modes.size() ? modes.back() : modes[std::size_t(index)];
}

} // namespace gfx
