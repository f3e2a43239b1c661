// What every user of a screen fader needs: fading the picture to a colour and back. The game's
// fader is the application's (app/ScreenFader.h); the scene reaches it through its context.
#pragma once

#include "core/Types.h"

class Fader {
public:
    virtual ~Fader() = default;
    // From covered (level 1) to clear (level 0) over time seconds; at once when time <= 0.
    virtual void fadeIn(f32 time, const f32 colour[4], bool fadeVolume, bool showColour) = 0;
    // From clear to covered over time seconds; at once when time <= 0.
    virtual void fadeOut(f32 time, const f32 colour[4], bool fadeVolume, bool showColour) = 0;
    // (r, g, b, level) while the colour is shown, else (r, g, b, 0).
    virtual void getColour(f32 out[4]) const = 0;
    // The bus volume in hundredths: level x -100 while the fade lowers the sound, else 0.
    virtual f32 getVolume() const = 0;
    virtual bool isDone() const = 0; // the level has reached the running fade's target
    // Shows the colour at the level colour[3] (0 clear .. 1 covered) at once, with no fade
    // running and the sound untouched: the player regions write their fade every frame.
    virtual void hold(const f32 colour[4]) = 0;
};
