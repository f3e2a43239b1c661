/*
 * Turns audio packets into PCM and keeps a looping sound filled just ahead of its play cursor.
 * open builds the decoder, the resampler and, last, the ring; until that succeeds decode and feed
 * do nothing. decode appends converted samples to waiting, and feed moves them into the ring
 * through writeRing, so waiting absorbs the difference between the pace of the packets and that of
 * playback. writeAt, ahead and lastCursor carry the ring's state from one feed to the next.
 */
#include "platform/movie/MovieAudio.h"

#include <algorithm>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

namespace movie {

namespace {

constexpr std::uint32_t kRingMode = sound::MODE_OPENUSER | sound::MODE_2D | sound::MODE_SOFTWARE;

// The n-th audio stream of the file, counted from 1; -1 when it has fewer.
int nthAudioStream(const AVFormatContext& format, std::uint32_t track)
{
    // Counts audio streams only: with video, audio, audio, track 2 gives index 2.
    std::uint32_t seen = 0;
    for (unsigned index = 0; index < format.nb_streams; ++index)
        if (format.streams[index]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO && ++seen == track)
            return int(index);
    return -1;
}

} // namespace

MovieAudio::~MovieAudio()
{
    // The channel plays from the ring, so it stops before the ring goes. After forgetOutput both
    // are empty and skipped; the FFmpeg calls accept null, which covers an open that failed
    // halfway.
    if (channel)
        channel.stop();
    if (ring)
        ring->release();
    swr_free(&resampler);
    av_frame_free(&frame);
    avcodec_free_context(&decoder);
}

bool MovieAudio::open(AVFormatContext& format, int videoStream, std::uint32_t track, sound::System& output)
{
    streamIndex = track == 0 ? av_find_best_stream(&format, AVMEDIA_TYPE_AUDIO, -1, videoStream, nullptr, 0)
                             : nthAudioStream(format, track);
    if (streamIndex < 0)
        return false;
    const AVCodecParameters& parameters = *format.streams[streamIndex]->codecpar;
    const AVCodec* codec = avcodec_find_decoder(parameters.codec_id);
    decoder = codec ? avcodec_alloc_context3(codec) : nullptr;
    frame = av_frame_alloc();
    if (!decoder || !frame || avcodec_parameters_to_context(decoder, &parameters) < 0 ||
        avcodec_open2(decoder, codec, nullptr) < 0 || decoder->sample_rate <= 0)
        return false;
    AVChannelLayout inputLayout = {};
    // A stream may give only a channel count, and the resampler needs positions to mix to stereo:
    // 2 unspecified channels become left and right.
    if (decoder->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
        av_channel_layout_default(&inputLayout, decoder->ch_layout.nb_channels);
    else
        av_channel_layout_copy(&inputLayout, &decoder->ch_layout);
    AVChannelLayout outputLayout = {};
    av_channel_layout_default(&outputLayout, kChannels);
    const int made = swr_alloc_set_opts2(&resampler, &outputLayout, AV_SAMPLE_FMT_S16, kRate, &inputLayout,
                                         decoder->sample_fmt, decoder->sample_rate, 0, nullptr);
    av_channel_layout_uninit(&inputLayout);
    av_channel_layout_uninit(&outputLayout);
    if (made < 0 || swr_init(resampler) < 0)
        return false;
    const sound::SoundInfo info{kRingBytes, kChannels, kRate, sound::FORMAT_PCM16};
    // Made last, so a non-null ring implies a working decoder, frame and resampler.
    if (output.createRingSound(kRingMode, info, &ring) != sound::RESULT_OK) {
        ring = nullptr;
        return false;
    }
    this->output = &output;
    return true;
}

void MovieAudio::decode(const AVPacket& packet)
{
    if (!ring || avcodec_send_packet(decoder, &packet) < 0)
        return;
    while (avcodec_receive_frame(decoder, frame) == 0) {
        // An upper bound that includes samples the resampler still holds; waiting grows by it and
        // is then cut to what was really converted.
        const int room = swr_get_out_samples(resampler, frame->nb_samples);
        // Skips the frame but keeps receiving, so the decoder is drained and can take the next
        // packet.
        if (room <= 0 || waiting.size() + std::size_t(room) * kChannels > kMaxWaitingSamples)
            continue;
        const std::size_t start = waiting.size();
        waiting.resize(start + std::size_t(room) * kChannels);
        auto* target = reinterpret_cast<std::uint8_t*>(waiting.data() + start);
        const int converted =
            swr_convert(resampler, &target, room, const_cast<const std::uint8_t**>(frame->extended_data),
                        frame->nb_samples);
        waiting.resize(start + std::size_t(std::max(converted, 0)) * kChannels);
    }
}

void MovieAudio::feed()
{
    if (!ring)
        return;
    // Without a channel the cursor stays put and nothing counts as played.
    std::uint32_t cursor = lastCursor;
    if (channel)
        channel.getPosition(&cursor);
    cursor %= kRingBytes;
    // Adding kRingBytes handles a wrap: from 100 bytes before the end to offset 50 is 150 played.
    // A full lap would read as 0, so calls must come less than a ring apart.
    const std::uint32_t played = (cursor + kRingBytes - lastCursor) % kRingBytes;
    lastCursor = cursor;
    ahead = played < ahead ? ahead - played : 0;
    // Run dry (or just started): what the output holds past the cursor is silence already, so
    // valid data resumes beyond it.
    if (ahead < kSafeBytes) {
        writeAt = (cursor + kSafeBytes) % kRingBytes;
        ahead = kSafeBytes;
    }
    // Cannot underflow: ahead is at least kSafeBytes here and never ends a call above kRingBytes -
    // kSafeBytes.
    const std::uint32_t room = kRingBytes - kSafeBytes - ahead;
    // Whole stereo frames only, so left and right never swap: 10 bytes become 8.
    const std::uint32_t bytes =
        std::min<std::uint32_t>(room, std::uint32_t(waiting.size() * 2)) / kFrameBytes * kFrameBytes;
    writeRing(writeAt, waiting.data(), bytes);
    waiting.erase(waiting.begin(), waiting.begin() + bytes / 2);
    writeAt = (writeAt + bytes) % kRingBytes;
    ahead += bytes;
    // Neither writeAt nor ahead moves past this silence, so the next call overwrites it with
    // sound.
    writeRing(writeAt, nullptr, room - bytes);
    if (!channel)
        output->playSound(ring, false, &channel);
}

void MovieAudio::forgetOutput()
{
    output = nullptr;
    ring = nullptr;
    channel = sound::Channel{};
}

void MovieAudio::writeRing(std::uint32_t offset, const void* data, std::uint32_t length)
{
    if (length == 0)
        return;
    void* first = nullptr;
    void* second = nullptr;
    std::uint32_t firstLength = 0, secondLength = 0;
    // A range crossing the ring's end comes back in two parts: 300 bytes from 100 before the end
    // give 100 and 200.
    if (ring->lock(offset, length, &first, &second, &firstLength, &secondLength) != sound::RESULT_OK)
        return;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    if (bytes) {
        std::copy(bytes, bytes + firstLength, static_cast<std::uint8_t*>(first));
        if (second)
            std::copy(bytes + firstLength, bytes + firstLength + secondLength,
                      static_cast<std::uint8_t*>(second));
    } else {
        std::fill_n(static_cast<std::uint8_t*>(first), firstLength, 0);
        if (second)
            std::fill_n(static_cast<std::uint8_t*>(second), secondLength, 0);
    }
    ring->unlock(first, second, firstLength, secondLength);
}

} // namespace movie
