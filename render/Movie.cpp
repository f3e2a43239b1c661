#include "render/Movie.h"

#include "platform/os/FileSystem.h"
#include "render/Frame.h"

namespace {

constexpr f32 kSecondsPerShownFrame = 0.0333333f;

struct MoviePlayer {
    MovieDecoderStub decoder;
    bool bufferCreated = false;
    f32 clock = 0.0f;
};

MoviePlayer& player()
{
    static MoviePlayer state;
    return state;
}

} // namespace

bool MovieDecoderStub::open(const char* path, u32)
{
    if (!os::fileExists(path))
        return false;
    width = 16;
    height = 16;
    frameCount = 0;
    currentFrame = 0;
    isOpen = true;
    return true;
}

void MovieDecoderStub::close()
{
    *this = MovieDecoderStub{};
}

void MovieDecoderStub::copyFrame(void*, s32, u32, u32)
{
    if (currentFrame < frameCount)
        ++currentFrame;
}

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
    if (!state.decoder.open(fileName(name).c_str(), settings.audioTrack))
        return false;
    if (!gfx::createMovieBuffer(state.decoder.width, state.decoder.height).created) {
        state.decoder.close();
        return false;
    }
    state.bufferCreated = true;
    // Captions come from the subtitle player, which has not landed: none are loaded.
    (void)captionName;
    state.clock = 0.0f;
    return true;
}

void Movie::update()
{
    MoviePlayer& state = player();
    if (!state.decoder.isOpen)
        return;
    if (state.decoder.nextFrameDue() && gfx::beginFrame()) {
        gfx::TextureRecord* buffer = gfx::getMovieBuffer();
        void* pixels = nullptr;
        s32 pitch = 0;
        gfx::lockColorBuffer(buffer, &pixels, &pitch);
        state.clock += kSecondsPerShownFrame;
        if (pixels)
            state.decoder.copyFrame(pixels, pitch, state.decoder.width, state.decoder.height);
        gfx::unlockColorBuffer(buffer);
        gfx::presentMovieBuffer();
        gfx::endFrame();
    }
    if (state.decoder.currentFrame >= state.decoder.frameCount || gfx::quitRequested())
        close();
}

void Movie::close()
{
    MoviePlayer& state = player();
    state.decoder.close();
    if (state.bufferCreated)
        gfx::destroyMovieBuffer();
    state.bufferCreated = false;
}

bool Movie::isPlaying()
{
    const MovieDecoderStub& decoder = player().decoder;
    return decoder.isOpen && decoder.currentFrame < decoder.frameCount;
}

f32 Movie::width()
{
    const MovieDecoderStub& decoder = player().decoder;
    return decoder.isOpen ? f32(decoder.width) : 1.0f;
}

f32 Movie::height()
{
    const MovieDecoderStub& decoder = player().decoder;
    return decoder.isOpen ? f32(decoder.height) : 1.0f;
}

f32 Movie::clock()
{
    return player().clock;
}
