#include "recording/audio_reader.hpp"

#include "recording/av_decode.hpp"
#include "recording/av_handles.hpp"
#include "recording/av_limits.hpp"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

namespace brivanta::recording {

namespace {

core::Error audio_failed() { return core::Error::bad_input({"视频声音解码失败", "Decoding the video's sound failed"}); }

struct ResampleDeleter {
    void operator()(SwrContext* c) const { ffmpeg().swr_free(&c); }
};

constexpr std::int64_t kNanos = 1'000'000'000;

}  // namespace

struct AudioReader::State {
    InputFormat format;
    CodecContext codec;
    Frame frame{ffmpeg().av_frame_alloc()};
    Packet packet{ffmpeg().av_packet_alloc()};
    std::unique_ptr<SwrContext, ResampleDeleter> resample;
    int stream = -1;
    AVRational time_base{1, 1};
    DecodeCursor cursor;
    std::chrono::nanoseconds skip_before{0};  // a seek lands on a packet before its target
};

AudioReader::AudioReader(std::unique_ptr<State> state) : state_(std::move(state)) {}
AudioReader::~AudioReader() = default;

core::Result<std::optional<std::unique_ptr<AudioReader>>> open_audio_reader(const std::filesystem::path& path,
                                                                          std::optional<int> chosen) {
    ffmpeg().av_log_set_level(AV_LOG_QUIET);
    BRIVANTA_TRY_VOID(load_bounded_ffmpeg());
    auto state = std::make_unique<AudioReader::State>();
    AVFormatContext* raw = nullptr;
    if (ffmpeg().avformat_open_input(&raw, path.c_str(), nullptr, nullptr) < 0)
        return core::Error::bad_input({"无法打开视频文件", "Cannot open the video file"});
    state->format.reset(raw);
    if (ffmpeg().avformat_find_stream_info(raw, nullptr) < 0)
        return core::Error::bad_input({"无法读取视频流信息", "Cannot read the video's stream information"});
    const AVCodec* decoder = nullptr;
    if (chosen) {
        if (*chosen < 0 || static_cast<unsigned>(*chosen) >= raw->nb_streams ||
            raw->streams[*chosen]->codecpar->codec_type != AVMEDIA_TYPE_AUDIO)
            return std::optional<std::unique_ptr<AudioReader>>();
        state->stream = *chosen;
        decoder = ffmpeg().avcodec_find_decoder(raw->streams[*chosen]->codecpar->codec_id);
    } else {
        state->stream = ffmpeg().av_find_best_stream(raw, AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
    }
    if (state->stream < 0 || decoder == nullptr) return std::optional<std::unique_ptr<AudioReader>>();
    const AVStream* stream = raw->streams[state->stream];
    state->codec.reset(ffmpeg().avcodec_alloc_context3(decoder));
    if (!state->codec || ffmpeg().avcodec_parameters_to_context(state->codec.get(), stream->codecpar) < 0 ||
        ffmpeg().avcodec_open2(state->codec.get(), decoder, nullptr) < 0)
        return audio_failed();
    state->time_base = stream->time_base;
    AVChannelLayout stereo{};
    ffmpeg().av_channel_layout_default(&stereo, 2);
    SwrContext* resample = nullptr;
    if (ffmpeg().swr_alloc_set_opts2(&resample, &stereo, AV_SAMPLE_FMT_S16, kAudioReaderRate, &state->codec->ch_layout,
                            state->codec->sample_fmt, state->codec->sample_rate, 0, nullptr) < 0 ||
        resample == nullptr)
        return audio_failed();
    state->resample.reset(resample);
    if (ffmpeg().swr_init(resample) < 0 || !state->frame || !state->packet) return audio_failed();
    return std::optional(std::unique_ptr<AudioReader>(new AudioReader(std::move(state))));
}

core::Result<std::optional<AudioChunk>> read_audio_chunk(AudioReader& reader) {
    AudioReader::State& s = *reader.state_;
    for (;;) {
        BRIVANTA_TRY(const bool decoded, decode_next_frame(s.format.get(), s.codec.get(), s.packet.get(), s.frame.get(),
                                                           s.stream, s.cursor, audio_failed()));
        if (!decoded) return std::optional<AudioChunk>();
        AVFrame* f = s.frame.get();
        const std::int64_t pts = f->best_effort_timestamp != AV_NOPTS_VALUE ? f->best_effort_timestamp : f->pts;
        AudioChunk chunk;
        chunk.time = std::chrono::nanoseconds(pts == AV_NOPTS_VALUE ? 0 : ffmpeg().av_rescale_q(pts, s.time_base, AVRational{1, kNanos}));
        const int room = ffmpeg().swr_get_out_samples(s.resample.get(), f->nb_samples);
        chunk.samples.resize(static_cast<std::size_t>(std::max(room, 0)) * kAudioReaderChannels);
        auto* out = reinterpret_cast<std::uint8_t*>(chunk.samples.data());
        const int made = ffmpeg().swr_convert(s.resample.get(), &out, room, const_cast<const std::uint8_t**>(f->extended_data),
                                     f->nb_samples);
        ffmpeg().av_frame_unref(f);
        if (made < 0) return audio_failed();
        chunk.samples.resize(static_cast<std::size_t>(made) * kAudioReaderChannels);
        // Samples before a seek's target are dropped from the front of the chunk.
        if (chunk.time < s.skip_before) {
            const auto drop = static_cast<std::size_t>((s.skip_before - chunk.time).count() * kAudioReaderRate / kNanos) *
                              kAudioReaderChannels;
            if (drop >= chunk.samples.size()) continue;
            chunk.samples.erase(chunk.samples.begin(), chunk.samples.begin() + static_cast<std::ptrdiff_t>(drop));
            chunk.time = s.skip_before;
        }
        s.skip_before = std::chrono::nanoseconds(0);
        return std::optional(std::move(chunk));
    }
}

std::vector<int> audio_stream_numbers(const AudioReader& reader) {
    std::vector<int> numbers;
    const AVFormatContext* format = reader.state_->format.get();
    for (unsigned i = 0; i < format->nb_streams; ++i)
        if (format->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) numbers.push_back(static_cast<int>(i));
    return numbers;
}

core::Result<void> seek_audio_reader(AudioReader& reader, std::chrono::nanoseconds time) {
    AudioReader::State& s = *reader.state_;
    const std::int64_t target = ffmpeg().av_rescale_q(time.count(), AVRational{1, kNanos}, s.time_base);
    if (ffmpeg().av_seek_frame(s.format.get(), s.stream, target, AVSEEK_FLAG_BACKWARD) < 0)
        return core::Error::io({"视频声音定位失败", "Seeking the video's sound failed"});
    ffmpeg().avcodec_flush_buffers(s.codec.get());
    s.cursor = {};
    s.skip_before = time;
    return core::ok();
}

}  // namespace brivanta::recording
