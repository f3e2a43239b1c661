#include "render/Movie.h"

#include "audio/SoundSystem.h"
#include "core/StepClock.h"
#include "core/Timer.h"
#include "platform/movie/MovieFile.h"
#include "render/Frame.h"
#include "render/Texture.h"
#include "render/text/Subtitles.h"

namespace {

constexpr f32 kSecondsPerShownFrame = 0.0333333f;

// The step clock in microseconds: the system's counter, or the frame loop's fixed steps in a
// headless run, so that a movie shows the same frames on every run there.
class StepPaceClock : public movie::Clock {
public:
    std::int64_t microseconds() const override
    {
        const u64 counts = stepClockNow();
        const u64 frequency = performanceFrequency();
        return std::int64_t(counts / frequency * 1000000 + counts % frequency * 1000000 / frequency);
    }
};

const StepPaceClock kStepPaceClock;

struct MoviePlayer {
    movie::MovieFile file;
    const movie::Clock* paceClock = &kStepPaceClock; // not owned
    sound::System* soundOutput = nullptr;            // not owned: the sound system's at the open, or none
    bool bufferCreated = false;
    f32 clock = 0.0f;
    SubtitleSet* subtitles = nullptr; // owned while the movie is open with loaded subtitles
};

MoviePlayer& player()
{
    static MoviePlayer state;
    return state;
}

// The current frame into the movie buffer's own pixels, a row length of pixels apart; a buffer
// whose allocation failed has none, and the frame is passed over.
void decodeIntoBuffer(movie::MovieFile& file, gfx::TextureRecord& buffer)
{
    if (buffer.level0.isNone())
        return;
    file.decodeFrame(buffer.level0.get(), s32(buffer.rowLength * 4), buffer.width, buffer.height);
}

// The sound system may be shut down while a movie plays; its voice went with it.
void forgetSoundOutputWhenGone(MoviePlayer& state)
{
    if (state.soundOutput && SoundSystem::system() != state.soundOutput) {
        state.file.forgetSoundOutput();
        state.soundOutput = nullptr;
    }
}

} // namespace

FixedString<260> Movie::fileName(const char* name)
{
    FixedString<260> file;
    file.format("%s.bik", name);
    for (char* c = file.data(); *c; ++c)
        if (*c == '/')
            *c = '\\';
    return file;
}

bool Movie::open(const MovieSettings& settings, const char* name, const char* captionName)
{
    MoviePlayer& state = player();
    sound::System* output = SoundSystem::system();
    if (state.file.open(fileName(name).c_str(), settings.audioTrack, state.paceClock, output) !=
        movie::RESULT_OK)
        return false;
    state.soundOutput = output;
    if (!gfx::createMovieBuffer(state.file.width(), state.file.height()).created) {
        state.file.close();
        return false;
    }
    state.bufferCreated = true;
    state.clock = 0.0f;
    // A caption name without a script, a table or a font plays the movie without subtitles.
    if (captionName && *captionName) {
        delete state.subtitles;
        state.subtitles = new SubtitleSet;
        if (state.subtitles->load(captionName)) {
            state.subtitles->lastTime = 0.0f;
        } else {
            delete state.subtitles;
            state.subtitles = nullptr;
        }
    }
    return true;
}

bool Movie::update()
{
    MoviePlayer& state = player();
    if (!state.file.isOpen())
        return false;
    forgetSoundOutputWhenGone(state);
    state.file.feedAudio();
    if (state.file.lastFrameOver()) {
        close();
        return false;
    }
    if (state.file.nextFrameDue()) {
        state.clock += kSecondsPerShownFrame;
        if (gfx::TextureRecord* buffer = gfx::getMovieBuffer())
            decodeIntoBuffer(state.file, *buffer);
        state.file.nextFrame();
    }
    // Every pass shows a frame, a new one or the one still on show: a pass is a frame on screen
    // and in the frame count, and a headless run's fixed steps meet the movie's own clock.
    const bool shown = gfx::beginFrame();
    if (shown) {
        gfx::presentMovieBuffer();
        if (state.subtitles && state.subtitles->loaded)
            state.subtitles->draw(state.clock);
        gfx::endFrame();
    }
    if (gfx::quitRequested())
        close();
    return shown;
}

void Movie::close()
{
    MoviePlayer& state = player();
    forgetSoundOutputWhenGone(state);
    state.file.close();
    state.soundOutput = nullptr;
    if (state.bufferCreated)
        gfx::destroyMovieBuffer();
    state.bufferCreated = false;
    delete state.subtitles;
    state.subtitles = nullptr;
}

bool Movie::isPlaying()
{
    const movie::MovieFile& file = player().file;
    return file.isOpen() && !file.lastFrameOver();
}

f32 Movie::width()
{
    const movie::MovieFile& file = player().file;
    return file.isOpen() ? f32(file.width()) : 1.0f;
}

f32 Movie::height()
{
    const movie::MovieFile& file = player().file;
    return file.isOpen() ? f32(file.height()) : 1.0f;
}

f32 Movie::clock()
{
    return player().clock;
}

void Movie::setPaceClock(const movie::Clock* clock)
{
    player().paceClock = clock ? clock : &kStepPaceClock;
}
