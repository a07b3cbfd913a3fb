/*
 * Decodes one audio stream of a media file through FFmpeg and hands it out as timed blocks of
 * interleaved samples. Both open functions share one routine that builds the demuxer, decoder and
 * resampler in a State, differing in the output form they ask for. Both read functions share one
 * loop that decodes a frame, converts it to bytes and trims what lies before a seek's target. A
 * seek moves the demuxer and leaves that target in the State for the next reads to act on.
 */
#include "recording/audio_reader.hpp"

#include <cstring>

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

// swr_free takes the address of the pointer and nulls it; here that is the deleter's own copy.
struct ResampleDeleter {
    void operator()(SwrContext* c) const { ffmpeg().swr_free(&c); }
};

constexpr std::int64_t kNanos = 1'000'000'000;

}  // namespace

// Everything one open reader owns. Members are destroyed in reverse order, so the resampler and
// codec go before the format context they were set up from.
struct AudioReader::State {
    InputFormat format;
    CodecContext codec;
    // This allocation and the packet's can yield null; the open routine checks both before it
    // hands the State out.
    Frame frame{ffmpeg().av_frame_alloc()};
    Packet packet{ffmpeg().av_packet_alloc()};
    std::unique_ptr<SwrContext, ResampleDeleter> resample;
    int stream = -1;
    AVRational time_base{1, 1};
    // Progress of decode_next_frame between calls; a seek must reset it along with the decoder.
    DecodeCursor cursor;
    std::chrono::nanoseconds skip_before{0};  // a seek lands on a packet before its target
    // The defaults here and in sample_bytes describe 48 kHz 16-bit stereo. The native form
    // replaces both together, since the byte arithmetic multiplies them.
    AudioReaderFormat output;
    std::size_t sample_bytes = sizeof(std::int16_t);
};

AudioReader::AudioReader(std::unique_ptr<State> state) : state_(std::move(state)) {}
// Defined here because unique_ptr needs the complete State to destroy it.
AudioReader::~AudioReader() = default;

namespace {

// Opens the stream and its converter to `native` form or to 48 kHz 16-bit stereo.
core::Result<std::optional<std::unique_ptr<AudioReader::State>>> open_reader_state(const std::filesystem::path& path,
                                                                                  std::optional<int> chosen, bool native) {
    using Opened = std::optional<std::unique_ptr<AudioReader::State>>;
    ffmpeg().av_log_set_level(AV_LOG_QUIET);
    BRIVANTA_TRY_VOID(load_bounded_ffmpeg());
    auto state = std::make_unique<AudioReader::State>();
    AVFormatContext* raw = nullptr;
    // On failure avformat_open_input frees the context itself, so the State takes ownership after
    // success.
    if (ffmpeg().avformat_open_input(&raw, path.c_str(), nullptr, nullptr) < 0)
        return core::Error::bad_input({"无法打开视频文件", "Cannot open the video file"});
    state->format.reset(raw);
    if (ffmpeg().avformat_find_stream_info(raw, nullptr) < 0)
        return core::Error::bad_input({"无法读取视频流信息", "Cannot read the video's stream information"});
    const AVCodec* decoder = nullptr;
    if (chosen) {
        // A number that is out of range or names a stream of another kind is an empty result, not
        // an error. The range test must come first, as it guards the array access.
        if (*chosen < 0 || static_cast<unsigned>(*chosen) >= raw->nb_streams ||
            raw->streams[*chosen]->codecpar->codec_type != AVMEDIA_TYPE_AUDIO)
            return Opened();
        state->stream = *chosen;
        decoder = ffmpeg().avcodec_find_decoder(raw->streams[*chosen]->codecpar->codec_id);
    } else {
        // Gives a negative number when there is no usable audio stream, and fills in the decoder
        // when there is one.
        state->stream = ffmpeg().av_find_best_stream(raw, AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
    }
    // A chosen stream whose codec has no decoder also ends here, as an empty result.
    if (state->stream < 0 || decoder == nullptr) return Opened();
    const AVStream* stream = raw->streams[state->stream];
    state->codec.reset(ffmpeg().avcodec_alloc_context3(decoder));
    if (!state->codec || ffmpeg().avcodec_parameters_to_context(state->codec.get(), stream->codecpar) < 0 ||
        ffmpeg().avcodec_open2(state->codec.get(), decoder, nullptr) < 0)
        return audio_failed();
    state->time_base = stream->time_base;
    if (native) {
        // The stream's own rate becomes the output rate, so it has to be positive.
        if (state->codec->sample_rate <= 0) return audio_failed();
        // One channel stays one and any other count becomes two: a six-channel stream is folded to
        // stereo.
        state->output = {static_cast<std::uint32_t>(state->codec->sample_rate), state->codec->ch_layout.nb_channels == 1 ? 1u : 2u};
        state->sample_bytes = sizeof(float);
    }
    AVChannelLayout layout{};
    ffmpeg().av_channel_layout_default(&layout, static_cast<int>(state->output.channels));
    SwrContext* resample = nullptr;
    // Sample format and channel layout are converted in both forms; in the native form input and
    // output rates are equal, so no rate change takes place.
    if (ffmpeg().swr_alloc_set_opts2(&resample, &layout, native ? AV_SAMPLE_FMT_FLT : AV_SAMPLE_FMT_S16,
                                     static_cast<int>(state->output.rate), &state->codec->ch_layout, state->codec->sample_fmt,
                                     state->codec->sample_rate, 0, nullptr) < 0 ||
        resample == nullptr)
        return audio_failed();
    state->resample.reset(resample);
    // The resampler has to be initialised before its first conversion. Returning an error here
    // releases everything through the State's handles.
    if (ffmpeg().swr_init(resample) < 0 || !state->frame || !state->packet) return audio_failed();
    return Opened(std::move(state));
}

// The next converted samples as bytes, at least one frame; false at the end of the stream.
core::Result<bool> read_converted(AudioReader::State& s, std::vector<std::uint8_t>& bytes, std::chrono::nanoseconds& time) {
    // Bytes of one interleaved frame: 4 for 16-bit stereo or float mono, 8 for float stereo.
    const std::size_t frame_bytes = s.sample_bytes * s.output.channels;
    // Repeats until a block has something to return, passing over frames that convert to nothing
    // or end before the seek target.
    for (;;) {
        BRIVANTA_TRY(const bool decoded, decode_next_frame(s.format.get(), s.codec.get(), s.packet.get(), s.frame.get(),
                                                           s.stream, s.cursor, audio_failed()));
        if (!decoded) return false;
        AVFrame* f = s.frame.get();
        // A frame without either timestamp is given time 0.
        const std::int64_t pts = f->best_effort_timestamp != AV_NOPTS_VALUE ? f->best_effort_timestamp : f->pts;
        // With a time base of 1/48000, a timestamp of 1024 becomes 21,333,333 ns.
        time = std::chrono::nanoseconds(pts == AV_NOPTS_VALUE ? 0 : ffmpeg().av_rescale_q(pts, s.time_base, AVRational{1, kNanos}));
        // An upper bound that includes samples the resampler still holds, so the buffer is sized
        // to it first and cut to the real count after converting.
        const int room = ffmpeg().swr_get_out_samples(s.resample.get(), f->nb_samples);
        bytes.resize(static_cast<std::size_t>(std::max(room, 0)) * frame_bytes);
        auto* out = bytes.data();
        // The output is interleaved, so a single plane pointer is enough; the input may be planar,
        // with one pointer a channel in extended_data.
        const int made = ffmpeg().swr_convert(s.resample.get(), &out, room, const_cast<const std::uint8_t**>(f->extended_data),
                                              f->nb_samples);
        // Released before the result is checked, so the error path lets go of the frame data too.
        ffmpeg().av_frame_unref(f);
        if (made < 0) return audio_failed();
        bytes.resize(static_cast<std::size_t>(made) * frame_bytes);
        // Samples before a seek's target are dropped from the front of the block.
        if (time < s.skip_before) {
            // Nanoseconds times rate over 10^9 gives whole frames, rounded down: 10 ms at 48 kHz
            // is 480 frames, or 1,920 bytes of 16-bit stereo. Multiplying by the frame size last
            // keeps the cut on a frame boundary.
            const auto drop = static_cast<std::size_t>((s.skip_before - time).count() * s.output.rate / kNanos) * frame_bytes;
            // The whole block precedes the target, so skip_before stays set for the next one.
            if (drop >= bytes.size()) continue;
            bytes.erase(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(drop));
            time = s.skip_before;
        }
        // The resampler may keep its input back and make nothing yet; callers thus never receive
        // an empty block.
        if (bytes.empty()) continue;
        // The target has been reached, so later blocks pass untrimmed.
        s.skip_before = std::chrono::nanoseconds(0);
        return true;
    }
}

}  // namespace

core::Result<std::optional<std::unique_ptr<AudioReader>>> open_audio_reader(const std::filesystem::path& path,
                                                                          std::optional<int> chosen) {
    BRIVANTA_TRY(auto state, open_reader_state(path, chosen, false));
    if (!state) return std::optional<std::unique_ptr<AudioReader>>();
    // Plain new, because make_unique cannot reach the private constructor.
    return std::optional(std::unique_ptr<AudioReader>(new AudioReader(std::move(*state))));
}

core::Result<std::optional<std::unique_ptr<AudioReader>>> open_native_audio_reader(const std::filesystem::path& path,
                                                                                 std::optional<int> chosen) {
    BRIVANTA_TRY(auto state, open_reader_state(path, chosen, true));
    if (!state) return std::optional<std::unique_ptr<AudioReader>>();
    return std::optional(std::unique_ptr<AudioReader>(new AudioReader(std::move(*state))));
}

AudioReaderFormat audio_reader_format(const AudioReader& reader) { return reader.state_->output; }

// Expects a reader from open_audio_reader: the bytes are taken as 16-bit samples without checking
// the reader's form.
core::Result<std::optional<AudioChunk>> read_audio_chunk(AudioReader& reader) {
    std::vector<std::uint8_t> bytes;
    AudioChunk chunk;
    BRIVANTA_TRY(const bool read, read_converted(*reader.state_, bytes, chunk.time));
    if (!read) return std::optional<AudioChunk>();
    chunk.samples.resize(bytes.size() / sizeof(std::int16_t));
    std::memcpy(chunk.samples.data(), bytes.data(), bytes.size());
    return std::optional(std::move(chunk));
}

// Counterpart for readers from open_native_audio_reader, whose bytes are floats.
core::Result<std::optional<FloatAudioChunk>> read_audio_floats(AudioReader& reader) {
    std::vector<std::uint8_t> bytes;
    FloatAudioChunk chunk;
    BRIVANTA_TRY(const bool read, read_converted(*reader.state_, bytes, chunk.time));
    if (!read) return std::optional<FloatAudioChunk>();
    chunk.samples.resize(bytes.size() / sizeof(float));
    std::memcpy(chunk.samples.data(), bytes.data(), bytes.size());
    return std::optional(std::move(chunk));
}

std::vector<int> audio_stream_numbers(const AudioReader& reader) {
    std::vector<int> numbers;
    const AVFormatContext* format = reader.state_->format.get();
    for (unsigned i = 0; i < format->nb_streams; ++i)
        if (format->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) numbers.push_back(static_cast<int>(i));
    return numbers;
}

// If the demuxer cannot seek, the function returns before the decoder, cursor and skip target are
// touched.
core::Result<void> seek_audio_reader(AudioReader& reader, std::chrono::nanoseconds time) {
    AudioReader::State& s = *reader.state_;
    const std::int64_t target = ffmpeg().av_rescale_q(time.count(), AVRational{1, kNanos}, s.time_base);
    // Backward lands at or before the target, so the decoder has what it needs and the surplus is
    // trimmed while reading.
    if (ffmpeg().av_seek_frame(s.format.get(), s.stream, target, AVSEEK_FLAG_BACKWARD) < 0)
        return core::Error::io({"视频声音定位失败", "Seeking the video's sound failed"});
    // Frames buffered from the old position would otherwise come out after the seek.
    ffmpeg().avcodec_flush_buffers(s.codec.get());
    s.cursor = {};
    s.skip_before = time;
    return core::ok();
}

}  // namespace brivanta::recording
