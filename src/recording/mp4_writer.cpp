/*
 * Encodes captured BGRA pictures and interleaved float audio into a fragmented MP4 through FFmpeg.
 * open() sets up encoders, conversion and file in that order, then records what the encoders
 * accepted. Each write fills a reused frame, sends it to its encoder and drains the finished
 * packets into the muxer, so both streams share one packet and one format context. finish()
 * flushes the encoders, writes the trailer, closes the file and opens it again as a check. The
 * outcome of each stage is kept in a trial record that report() merges with the settings noted at
 * opening.
 */
#include "recording/mp4_writer.hpp"

#include "recording/av_handles.hpp"
#include "recording/av_limits.hpp"
#include "recording/encoder_inspection.hpp"
#include "recording/encoding_trial.hpp"
#include "recording/frame_resize.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace brivanta::recording {
namespace {

// The library's own wording for the code is appended to both languages, so the Chinese text also
// ends with FFmpeg's message.
core::Error av_failure(const char* zh, const char* en, int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    ffmpeg().av_strerror(code, text, sizeof text);
    return core::Error::io({std::string(zh) + "：" + text, std::string(en) + ": " + text});
}


using core::json::Tree;

// Report texts are diagnostics kept in one language, as the libraries word theirs.
std::string report_text(const core::Error& error) { return error.message().en; }

// Whether the encoder took an option: what it did not take stays in the dictionary.
bool option_taken(const AVDictionary* left, const char* key) { return ffmpeg().av_dict_get(left, key, nullptr, 0) == nullptr; }

// The encoder's private option `key` as text, or why it cannot be read.
core::Result<std::string> private_option(const AVCodecContext& context, const char* key) {
    std::uint8_t* text = nullptr;
    // av_opt_get allocates the string it returns, so the text is copied into `value` before
    // av_free releases it. A null string reads as empty.
    const int r = ffmpeg().av_opt_get(context.priv_data, key, 0, &text);
    if (r < 0) return std::unexpected(av_failure("读取编码器选项失败", "Reading the encoder option failed", r));
    std::string value = text != nullptr ? reinterpret_cast<const char*>(text) : "";
    ffmpeg().av_free(text);
    return value;
}

// Opening the written file again shows whether what was finalised can be read.
core::Result<void> reopen_check(const std::filesystem::path& path) {
    AVFormatContext* raw = nullptr;
    // On failure FFmpeg leaves no context behind, so `raw` needs an owner only from the next step
    // on, when InputFormat takes it.
    if (const int r = ffmpeg().avformat_open_input(&raw, path.c_str(), nullptr, nullptr); r < 0)
        return std::unexpected(av_failure("重新打开录屏文件失败", "Reopening the recording file failed", r));
    InputFormat input(raw);
    if (const int r = ffmpeg().avformat_find_stream_info(input.get(), nullptr); r < 0)
        return std::unexpected(av_failure("读取录屏文件的流失败", "Reading the recording file's streams failed", r));
    if (ffmpeg().av_find_best_stream(input.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0) < 0)
        return std::unexpected(core::Error::io({"重新打开的录屏文件没有视频流", "The reopened recording file has no video stream"}));
    return {};
}

// The x264 preset of a quality-versus-speed value: five bands from the fastest preset (0) to the
// slowest one a real-time take can still afford (100).
const char* x264_preset_for(std::uint32_t quality_vs_speed) {
    static constexpr const char* kPresets[] = {"ultrafast", "superfast", "veryfast", "faster", "fast"};
    // 0–19 gives ultrafast, 40–59 veryfast and 80 upwards fast. The cap at 4 keeps 100 / 20 = 5
    // inside the five-entry table.
    return kPresets[std::min<std::uint32_t>(quality_vs_speed / 20, 4)];
}

// The plan's requests on the H.264 context. x264 has no rate-control switch of its own: the peak
// bitrate and the buffer become its VBV limits, and with both set the mean is peak-constrained.
core::Result<void> apply_plan(AVCodecContext& v, const QualityPlan& plan, std::uint32_t fps) {
    // Replaces the bitrate open() took from the writer parameters, so apply_plan has to run after
    // those defaults are set. A peak or buffer missing from the plan leaves the context's own
    // value in place.
    v.bit_rate = plan.bitrate_bps;
    const QualityParameters& p = plan.parameters;
    if (p.max_bitrate_bps) v.rc_max_rate = *p.max_bitrate_bps;
    if (p.buffer_bits) v.rc_buffer_size = static_cast<int>(*p.buffer_bits);
    BRIVANTA_TRY(const auto gop, resolve_gop_frames(p.gop, fps, true));
    // No count leaves the key-frame distance to the encoder.
    v.gop_size = gop ? static_cast<int>(*gop) : -1;
    return {};
}

// Where a value the plan does not carry came from: withdrawn by the user, or never asked for.
std::string_view absent_source(const std::optional<QualityRequest>& requested, ClearableRequest QualityRequest::*entry) {
    // The entry arrives as a member pointer, so one function answers for each clearable field.
    // Without a request there is nothing to withdraw, and the second text is used.
    return requested && std::holds_alternative<Clear>((*requested).*entry) ? "explicit_request_withdrawal"
                                                                            : "product_default_not_requested";
}

}  // namespace

// Bits per second from pixels per second. 1920×1080 at 30 fps is 62,208,000 pixels, which gives
// 9,953,280 bit/s, or 4,354,560 when compact, provided even_frame_side keeps both sides. The clamp
// to 1–80 Mbit/s is done on the double, so the cast to 32 bits cannot overflow.
std::uint32_t plain_bitrate(std::uint32_t fps, std::uint32_t width, std::uint32_t height, bool compact) {
    const double product = static_cast<double>(fps) * even_frame_side(width) * even_frame_side(height) *
                           (compact ? 0.07 : 0.16);
    return static_cast<std::uint32_t>(std::clamp(product, 1'000'000.0, 80'000'000.0));
}

// Everything one recording owns, from the libav objects to the report. The frames and the packet
// are allocated once and reused for each write, so a State serves one caller at a time.
struct Mp4Writer::State {
    Mp4WriterParams params;
    OutputFormat format;
    CodecContext video;
    CodecContext audio;
    // Both stream pointers are borrowed: the format context owns the streams and frees them with
    // itself. audio_stream stays null when no audio was asked for.
    AVStream* video_stream = nullptr;
    AVStream* audio_stream = nullptr;
    Frame picture{ffmpeg().av_frame_alloc()};
    Frame sound{ffmpeg().av_frame_alloc()};
    Packet packet{ffmpeg().av_packet_alloc()};
    Scale scale;
    std::vector<float> pending_audio;  // interleaved, less than one AAC frame
    // Starts below zero so that slot 0 passes the strictly increasing check in write_video_sample.
    std::int64_t last_slot = -1;
    std::uint64_t frames = 0;
    // Samples per channel, not floats: 960 interleaved stereo floats add 480.
    std::uint64_t samples_in = 0;
    // Samples per channel already cut into frames. With the audio time base of one sample, this is
    // directly the next frame's timestamp.
    std::int64_t audio_pts = 0;
    bool finished = false;
    EncodingTrial trial;
    Tree report = Tree::object();

    // Moves every packet the encoder has ready into the file. EAGAIN means it wants more input and
    // EOF that a flush is complete, so both end the loop as success.
    core::Result<void> drain(AVCodecContext* codec, AVStream* stream) {
        for (;;) {
            const int got = ffmpeg().avcodec_receive_packet(codec, packet.get());
            if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return {};
            if (got < 0) return std::unexpected(av_failure("读取编码数据失败", "Reading encoded data failed", got));
            // Fragments carry no edit list to hide the AAC priming samples: their negative time
            // would move the video's start instead, so the audio starts at zero.
            if (codec->codec_type == AVMEDIA_TYPE_AUDIO) {
                // The padding is counted in samples, which are also the ticks of the audio codec's
                // time base, so this must happen before the rescale. With 1024 priming samples, a
                // packet at -1024 lands at 0.
                packet->pts += codec->initial_padding;
                packet->dts += codec->initial_padding;
            }
            // One tick of the video time base is one frame slot. Set before the rescale, the 1 is
            // converted together with the timestamps.
            if (packet->duration == 0 && codec->codec_type == AVMEDIA_TYPE_VIDEO) packet->duration = 1;
            // The stream's time base is read here for each packet because writing the header may
            // have replaced the one set in open().
            ffmpeg().av_packet_rescale_ts(packet.get(), codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            // The muxer takes over the packet's data and leaves the packet blank, so the next
            // round can receive into it without an unref.
            const int written = ffmpeg().av_interleaved_write_frame(format.get(), packet.get());
            if (written < 0) return std::unexpected(av_failure("写入录屏文件失败", "Writing the recording file failed", written));
        }
    }

    // A null frame tells the encoder to flush. Draining after every send keeps the encoder's
    // output empty, so it has room for the next frame instead of answering EAGAIN. EOF from the
    // send means a flush was already started and is not treated as a failure.
    core::Result<void> send(AVCodecContext* codec, AVStream* stream, AVFrame* frame) {
        const int sent = ffmpeg().avcodec_send_frame(codec, frame);
        if (sent < 0 && sent != AVERROR_EOF) return std::unexpected(av_failure("编码失败", "Encoding failed", sent));
        return drain(codec, stream);
    }

    // No plan, or a plan silent on latency, counts as a request for low latency. open() applies
    // the same rule when it chooses the tune; the two must agree, or the report compares against a
    // request that was not made.
    bool low_latency_requested() const { return !params.plan || params.plan->parameters.low_latency.value_or(true); }

    // Builds a comparison without a requested value: it carries what the encoder shows and why
    // nothing was asked for. Only a plan can hold a withdrawn request, so without one the source
    // is the product default.
    ParameterCheck absent_check(std::string_view key, ClearableRequest QualityRequest::*entry, std::optional<std::uint32_t> observed) const {
        return {key, {}, params.plan ? absent_source(params.requested, entry) : "product_default_not_requested", {}, observed, {}};
    }

    Tree peak_check(const AVCodecContext& v) const {
        if (params.plan && params.plan->parameters.max_bitrate_bps)
            return parameter_comparison_json(
                {"max_bitrate", *params.plan->parameters.max_bitrate_bps, "encoding_parameters", true, fits_u32(v.rc_max_rate), {}});
        return parameter_comparison_json(absent_check("max_bitrate", &QualityRequest::peak_bitrate_bps, fits_u32(v.rc_max_rate)));
    }

    Tree gop_check(const AVCodecContext& v) const {
        // Without a plan, open() sets the key-frame distance to the frame rate, one per second, so
        // that is the value to compare with.
        if (!params.plan) return parameter_comparison_json({"gop_frames", params.fps, "encoding_parameters", true, fits_u32(v.gop_size), {}});
        // The request resolved when the encoder was opened, so it resolves again.
        const auto requested = resolve_gop_frames(params.plan->parameters.gop, params.fps, true).value_or(std::nullopt);
        if (!requested) return parameter_comparison_json(absent_check("gop_frames", &QualityRequest::gop_frames, fits_u32(v.gop_size)));
        return parameter_comparison_json({"gop_frames", *requested, "encoding_parameters", true, fits_u32(v.gop_size), {}});
    }

    Tree buffer_check(const AVCodecContext& v) const {
        const auto requested = params.plan ? params.plan->parameters.buffer_bits : std::nullopt;
        // A bit count that is not a multiple of 8 has no exact byte size: 1001 bits would show as
        // 125 bytes and hide the odd bit. Such a value is reported in bits under its own key
        // instead.
        if (v.rc_buffer_size % 8 != 0)
            return parameter_comparison_json(
                {"buffer_size_native", requested, requested ? "encoding_parameters" : "product_default_not_requested", {},
                 fits_u32(v.rc_buffer_size), {}});
        if (requested)
            return parameter_comparison_json({"buffer_bytes", *requested / 8, "encoding_parameters", true, fits_u32(v.rc_buffer_size / 8), {}});
        return parameter_comparison_json(absent_check("buffer_bytes", &QualityRequest::buffer_bits, fits_u32(v.rc_buffer_size / 8)));
    }

    // The writer report of the opened encoders; `tuned`: the preset and tune were taken,
    // `latency_set`: the latency choice was, `preset_set`: the preset was.
    void build_report(bool tuned, bool latency_set, bool preset_set) {
        const AVCodecContext& v = *video;
        const auto tune = private_option(v, "tune");
        // Left empty when the tune cannot be read. The report then shows null with the reason in
        // latency_error, so an unreadable setting is not mistaken for low latency being off.
        std::optional<std::uint32_t> low_latency;
        std::optional<std::string> latency_error;
        if (tune) low_latency = tune->find("zerolatency") != std::string::npos ? 1 : 0;
        else latency_error = report_text(tune.error());
        const bool hardware = v.codec != nullptr && (v.codec->capabilities & AV_CODEC_CAP_HARDWARE) != 0;
        report["hardware"] = hardware;
        report["tuned"] = tuned;
        report["clsid"] = nullptr;
        report["name"] = v.codec != nullptr ? Tree(v.codec->name) : Tree(nullptr);
        report["b_frames"] = v.max_b_frames;
        report["gop"] = v.gop_size;
        report["low_latency"] = low_latency ? Tree(*low_latency == 1) : Tree(nullptr);
        report["read_mean_bitrate"] = fits_u32(v.bit_rate) ? Tree(*fits_u32(v.bit_rate)) : Tree(nullptr);
        report["input"] = video_input_text(VideoInput::cpu_rgb32);
        report["observed_video_codec_matches_request"] = v.codec_id == AV_CODEC_ID_H264;
        if (const auto preset = private_option(v, "preset")) report["preset"] = *preset;

        Tree parameters = Tree::array({parameter_readback_json("mean_bitrate", fits_u32(v.bit_rate)),
                                       parameter_readback_json("max_bitrate", fits_u32(v.rc_max_rate)),
                                       parameter_readback_json("gop_frames", fits_u32(v.gop_size)),
                                       parameter_readback_json("b_frames", fits_u32(v.max_b_frames)),
                                       parameter_readback_json("low_latency", low_latency, latency_error)});
        const auto& plan = params.plan;
        // The same choice open() makes: the plan's bitrate replaces the plain one whenever there
        // is a plan.
        const std::uint32_t mean = plan ? plan->bitrate_bps : params.bitrate;
        const std::uint32_t latency_request = low_latency_requested() ? 1 : 0;
        Tree checks = Tree::array({
            parameter_comparison_json({"mean_bitrate", mean, "encoding_parameters", true, fits_u32(v.bit_rate), {}}),
            peak_check(v),
            gop_check(v),
            parameter_comparison_json({"low_latency", latency_request, "encoding_parameters", latency_set, low_latency, latency_error}),
            parameter_comparison_json({"b_frames", 0, "encoding_parameters", true, fits_u32(v.max_b_frames), {}}),
        });
        // Rate control and quality versus speed exist only in a plan, so without one these two
        // checks are absent from the list.
        if (plan) {
            // x264 limits the rate by its peak only with a buffer to measure it against.
            const std::uint32_t vbv = v.rc_max_rate > 0 && v.rc_buffer_size > 0 ? 1 : 0;
            checks.push_back(parameter_comparison_json(
                {"rate_control", static_cast<std::uint32_t>(plan->parameters.rate_control), "encoding_parameters", true, vbv, {}}));
            // The value becomes a preset, which has no number to read back.
            if (const auto speed = plan->parameters.quality_vs_speed)
                checks.push_back(parameter_comparison_json({"quality_vs_speed", *speed, "encoding_parameters", preset_set, {}, {}}));
        }
        checks.push_back(buffer_check(v));
        report["parameter_checks"] = std::move(checks);

        Tree inspection = Tree::object();
        inspection["input"] = video_input_text(VideoInput::cpu_rgb32);
        inspection["input_adapter"] = nullptr;
        // The encoder is fed the planar 4:2:0 pictures the conversion makes.
        inspection["video"] = stream_inspection_json(v, StreamCodec::h264, fourcc_guid_text("I420"), std::move(parameters));
        inspection["audio"] = audio ? stream_inspection_json(*audio, StreamCodec::aac, format_tag_guid_text(3), Tree::array())
                                    : Tree(nullptr);
        trial.inspection = std::move(inspection);
        // A snapshot taken at opening, before any sample is written. Mp4Writer::report() builds
        // this entry anew from the current trial.
        report["encoding_trial"] = encoding_trial_json(trial);
    }

    // Notes the outcome of a step that happens once (the first sample of a stream).
    static core::Result<void> once(TrialStep& step, core::Result<void> outcome) {
        if (step.state == TrialStepState::not_attempted)
            step = outcome ? TrialStep{TrialStepState::succeeded, {}} : TrialStep::failed_with(report_text(outcome.error()));
        return outcome;
    }

    // Cuts the queue into frames of the size the encoder demands; a shorter one is allowed only as
    // the last, which is what flush_partial is for. With 1024-sample frames and 5000 stereo floats
    // queued, two frames use 4096 and 904 floats wait; a flush sends them as a 452-sample frame.
    core::Result<void> encode_audio_frames(bool flush_partial) {
        const auto frame_size = static_cast<std::size_t>(audio->frame_size);
        while (pending_audio.size() >= frame_size * kAudioChannels ||
               (flush_partial && !pending_audio.empty())) {
            const std::size_t n = std::min(frame_size, pending_audio.size() / kAudioChannels);
            sound->nb_samples = static_cast<int>(n);
            // The encoder may still hold a reference to the buffer sent last time. This gives the
            // frame a buffer of its own in that case, so filling it cannot alter audio still being
            // encoded.
            if (const int w = ffmpeg().av_frame_make_writable(sound.get()); w < 0)
                return std::unexpected(av_failure("音频帧不可写", "The audio frame is not writable", w));
            auto* left = reinterpret_cast<float*>(sound->data[0]);
            auto* right = reinterpret_cast<float*>(sound->data[1]);
            // The encoder takes planar float, one plane per channel, so the interleaved pairs are
            // split. The factor 2 ties this loop to stereo.
            for (std::size_t i = 0; i < n; ++i) {
                left[i] = pending_audio[i * 2];
                right[i] = pending_audio[i * 2 + 1];
            }
            // Samples leave the queue and the timestamp advances before the send, so a failed send
            // does not queue the same audio twice.
            pending_audio.erase(pending_audio.begin(), pending_audio.begin() + static_cast<std::ptrdiff_t>(n * kAudioChannels));
            sound->pts = audio_pts;
            audio_pts += static_cast<std::int64_t>(n);
            BRIVANTA_TRY_VOID(send(audio.get(), audio_stream, sound.get()));
        }
        return {};
    }
};

Mp4Writer::Mp4Writer(std::unique_ptr<State> state) : state_(std::move(state)) {}
// Defined here because destroying the unique_ptr needs the complete State. No flush or trailer
// happens on destruction; that takes a call to finish().
Mp4Writer::~Mp4Writer() = default;

core::Result<std::unique_ptr<Mp4Writer>> Mp4Writer::open(const Mp4WriterParams& params) {
    // Both sides must be even because 4:2:0 chroma has half the width and half the height of the
    // picture.
    if (params.width < 2 || params.height < 2 || params.width % 2 != 0 || params.height % 2 != 0 || params.fps == 0 ||
        params.fps > 240)
        return std::unexpected(core::Error::bad_input({"录屏尺寸或帧率无效", "The recording size or frame rate is invalid"}));
    // Zero for both source sides means the pictures already have the encode size. Giving only one
    // leaves the other at 0, below the target, so that is refused too.
    if ((params.source_width != 0 || params.source_height != 0) &&
        (params.source_width < params.width || params.source_height < params.height))
        return std::unexpected(core::Error::bad_input({"录屏缩放暂只支持逐轴降采样，未自动调整目标尺寸",
                                                       "Recording resize supports downsampling on each axis only; the target was not adjusted"}));
    // Failures come back as errors; the encoders' own chatter would only reach the terminal.
    ffmpeg().av_log_set_level(AV_LOG_QUIET);
    BRIVANTA_TRY_VOID(load_bounded_ffmpeg());
    auto s = std::make_unique<State>();
    s->params = params;
    AVFormatContext* raw = nullptr;
    // The container is named explicitly, so the path's extension plays no part in choosing it.
    if (const int r = ffmpeg().avformat_alloc_output_context2(&raw, nullptr, "mp4", params.path.c_str()); r < 0)
        return std::unexpected(av_failure("创建 MP4 失败", "Creating the MP4 failed", r));
    s->format.reset(raw);
    // Every packet reaches the file at once, so a killed process loses only the open fragment.
    s->format->flags |= AVFMT_FLAG_FLUSH_PACKETS;

    const AVCodec* h264 = ffmpeg().avcodec_find_encoder_by_name(params.video_encoder.c_str());
    if (h264 == nullptr)
        return std::unexpected(core::Error::unavailable({"没有视频编码器 " + params.video_encoder,
                                                         "No video encoder " + params.video_encoder}));
    s->video.reset(ffmpeg().avcodec_alloc_context3(h264));
    AVCodecContext* v = s->video.get();
    v->width = static_cast<int>(params.width);
    v->height = static_cast<int>(params.height);
    // One tick per frame slot, which lets write_video_sample use the slot number itself as the
    // timestamp.
    v->time_base = AVRational{1, static_cast<int>(params.fps)};
    v->framerate = AVRational{static_cast<int>(params.fps), 1};
    v->pix_fmt = AV_PIX_FMT_YUV420P;
    v->bit_rate = params.bitrate;
    // One key frame per second by default. The plan is applied after these defaults so that its
    // values win.
    v->gop_size = static_cast<int>(params.fps);
    if (params.plan) BRIVANTA_TRY_VOID(apply_plan(*v, *params.plan, params.fps));
    // Set after the plan, so the value is 0 whatever the plan holds. Without B-frames, packets
    // come out in display order and no picture waits for a later one.
    v->max_b_frames = 0;
    // MP4 keeps the codec's parameter sets in the header rather than in the packets. The flag
    // makes the encoder supply them when it opens, in time for the stream parameters to be copied.
    v->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    // The tags of what the conversion below makes: libswscale's default BT.601 matrix at limited
    // range, MPEG-2 chroma siting, from a screen's sRGB pixels.
    v->color_range = AVCOL_RANGE_MPEG;
    v->colorspace = AVCOL_SPC_SMPTE170M;
    v->color_primaries = AVCOL_PRI_BT709;
    v->color_trc = AVCOL_TRC_IEC61966_2_1;
    v->chroma_sample_location = AVCHROMA_LOC_LEFT;
    AVDictionary* options = nullptr;
    // A recording is encoded while it is captured: no look-ahead that would hold frames back,
    // unless the plan asks for none of that.
    const bool zero_latency = !params.plan || params.plan->parameters.low_latency.value_or(true);
    const std::optional<std::uint32_t> speed = params.plan ? params.plan->parameters.quality_vs_speed : std::nullopt;
    ffmpeg().av_dict_set(&options, "preset", speed ? x264_preset_for(*speed) : "veryfast", 0);
    if (zero_latency) ffmpeg().av_dict_set(&options, "tune", "zerolatency", 0);
    // avcodec_open2 replaces the dictionary with the entries it did not use. The checks for taken
    // options therefore come after it and before the dictionary is freed.
    const int opened = ffmpeg().avcodec_open2(v, h264, &options);
    const bool preset_set = opened >= 0 && option_taken(options, "preset");
    // With no latency tune requested there is nothing to be refused, so a taken preset alone
    // counts as tuned.
    const bool tuned = preset_set && (!zero_latency || option_taken(options, "tune"));
    const bool latency_set = opened >= 0 && (!zero_latency || option_taken(options, "tune"));
    ffmpeg().av_dict_free(&options);
    if (opened < 0) return std::unexpected(av_failure("打开视频编码器失败", "Opening the video encoder failed", opened));
    s->video_stream = ffmpeg().avformat_new_stream(s->format.get(), nullptr);
    if (s->video_stream == nullptr) return std::unexpected(core::Error::internal("无法创建视频流"));
    // Copied only after the encoder is open, since the parameter sets are not there earlier.
    ffmpeg().avcodec_parameters_from_context(s->video_stream->codecpar, v);
    s->video_stream->time_base = v->time_base;

    if (params.audio) {
        const AVCodec* aac = ffmpeg().avcodec_find_encoder(AV_CODEC_ID_AAC);
        if (aac == nullptr) return std::unexpected(core::Error::unavailable({"没有 AAC 编码器", "No AAC encoder"}));
        s->audio.reset(ffmpeg().avcodec_alloc_context3(aac));
        AVCodecContext* a = s->audio.get();
        a->sample_fmt = AV_SAMPLE_FMT_FLTP;
        a->sample_rate = kAudioSampleRate;
        ffmpeg().av_channel_layout_default(&a->ch_layout, kAudioChannels);
        a->bit_rate = 192000;
        a->time_base = AVRational{1, static_cast<int>(kAudioSampleRate)};
        a->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if (const int r = ffmpeg().avcodec_open2(a, aac, nullptr); r < 0)
            return std::unexpected(av_failure("打开音频编码器失败", "Opening the audio encoder failed", r));
        s->audio_stream = ffmpeg().avformat_new_stream(s->format.get(), nullptr);
        if (s->audio_stream == nullptr) return std::unexpected(core::Error::internal("无法创建音频流"));
        ffmpeg().avcodec_parameters_from_context(s->audio_stream->codecpar, a);
        s->audio_stream->time_base = a->time_base;
        s->sound->format = AV_SAMPLE_FMT_FLTP;
        s->sound->sample_rate = kAudioSampleRate;
        ffmpeg().av_channel_layout_copy(&s->sound->ch_layout, &a->ch_layout);
        // The encoder fixes its frame size when it opens, so the audio buffer can be allocated
        // only now. It holds one full frame, the most encode_audio_frames puts in it.
        s->sound->nb_samples = a->frame_size;
        if (const int r = ffmpeg().av_frame_get_buffer(s->sound.get(), 0); r < 0)
            return std::unexpected(av_failure("分配音频帧失败", "Allocating the audio frame failed", r));
    }

    s->picture->format = AV_PIX_FMT_YUV420P;
    s->picture->width = v->width;
    s->picture->height = v->height;
    if (const int r = ffmpeg().av_frame_get_buffer(s->picture.get(), 0); r < 0)
        return std::unexpected(av_failure("分配视频帧失败", "Allocating the video frame failed", r));
    // A smaller encode size than the pictures is a resize request: the conversion scales down.
    const int source_width = params.source_width != 0 ? static_cast<int>(params.source_width) : v->width;
    const int source_height = params.source_height != 0 ? static_cast<int>(params.source_height) : v->height;
    // Colour conversion and scaling are one pass, fixed to these sizes for the whole recording.
    // Each picture must therefore have the source size, which write_video_sample uses for its
    // bounds check.
    s->scale.reset(ffmpeg().sws_getContext(source_width, source_height, AV_PIX_FMT_BGRA, v->width, v->height, AV_PIX_FMT_YUV420P,
                                  SWS_BILINEAR, nullptr, nullptr, nullptr));
    if (!s->scale) return std::unexpected(core::Error::internal("无法创建颜色转换"));

    // The path is not touched until the encoders and the conversion are ready, so a failure above
    // leaves no empty file behind.
    if (const int r = ffmpeg().avio_open(&s->format->pb, params.path.c_str(), AVIO_FLAG_WRITE); r < 0)
        return std::unexpected(av_failure("打开录屏文件失败", "Opening the recording file failed", r));
    AVDictionary* mux = nullptr;
    // Short fragments after an empty header: what was flushed stays playable without a trailer.
    ffmpeg().av_dict_set(&mux, "movflags", "empty_moov+default_base_moof+frag_discont", 0);
    // In microseconds: 250,000 makes fragments of about a quarter of a second, which bounds what
    // an abrupt end can lose.
    ffmpeg().av_dict_set(&mux, "frag_duration", "250000", 0);
    const int header = ffmpeg().avformat_write_header(s->format.get(), &mux);
    ffmpeg().av_dict_free(&mux);
    if (header < 0) return std::unexpected(av_failure("写入 MP4 头失败", "Writing the MP4 header failed", header));
    // Neither step has a call of its own to watch here. Reaching this line means the encoders were
    // opened and the header was written, so both are marked as done.
    s->trial.media_types.state = TrialStepState::succeeded;
    s->trial.begin_writing.state = TrialStepState::succeeded;
    s->build_report(tuned, latency_set, preset_set);
    return std::unique_ptr<Mp4Writer>(new Mp4Writer(std::move(s)));
}

// The trial follows the first sample only. `frames` counts successes, so attempts go through
// once() until one succeeds, and once() still keeps just the first result.
core::Result<void> Mp4Writer::write_video(std::span<const std::uint8_t> bgra, std::uint32_t stride, std::int64_t slot) {
    if (state_->frames > 0) return write_video_sample(bgra, stride, slot);
    return State::once(state_->trial.first_video_sample, write_video_sample(bgra, stride, slot));
}

core::Result<void> Mp4Writer::write_video_sample(std::span<const std::uint8_t> bgra, std::uint32_t stride, std::int64_t slot) {
    State& s = *state_;
    if (s.finished) return std::unexpected(core::Error::internal("录屏文件已经收尾"));
    // Slots may skip but not repeat or go back: 0, 1, 5 is accepted, while a second 5 is an error.
    // The encoder needs strictly rising timestamps.
    if (slot <= s.last_slot) return std::unexpected(core::Error::internal("视频帧时间没有前进"));
    const std::uint32_t width = s.params.source_width != 0 ? s.params.source_width : s.params.width;
    const std::uint32_t height = s.params.source_height != 0 ? s.params.source_height : s.params.height;
    // The last row needs only its pixels, not its padding. For 1920×1080 with a stride of 7936,
    // the minimum is 7936 × 1079 + 7680 = 8,570,624 bytes.
    if (stride < width * 4 || bgra.size() < static_cast<std::size_t>(stride) * (height - 1) + width * 4)
        return std::unexpected(core::Error::internal("视频帧尺寸不符"));
    // As with audio, the encoder may still be reading the previous picture's buffer, and the
    // conversion below would overwrite it.
    if (const int w = ffmpeg().av_frame_make_writable(s.picture.get()); w < 0)
        return std::unexpected(av_failure("视频帧不可写", "The video frame is not writable", w));
    const std::uint8_t* planes[1] = {bgra.data()};
    const int strides[1] = {static_cast<int>(stride)};
    ffmpeg().sws_scale(s.scale.get(), planes, strides, 0, static_cast<int>(height), s.picture->data, s.picture->linesize);
    s.picture->pts = slot;
    // Taken before the send, so a slot whose encoding failed cannot be written again.
    s.last_slot = slot;
    BRIVANTA_TRY_VOID(s.send(s.video.get(), s.video_stream, s.picture.get()));
    ++s.frames;
    return {};
}

core::Result<void> Mp4Writer::write_audio(std::span<const float> interleaved) {
    State& s = *state_;
    // Read before the lambda runs, because the lambda raises samples_in.
    const bool first = s.samples_in == 0;
    auto written = [&]() -> core::Result<void> {
        if (!s.audio || s.finished) return std::unexpected(core::Error::internal("录屏没有可写的音轨"));
        // Input of any length is accepted: whatever does not fill an encoder frame waits in the
        // queue for the next call or for finalize().
        s.pending_audio.insert(s.pending_audio.end(), interleaved.begin(), interleaved.end());
        s.samples_in += interleaved.size() / kAudioChannels;
        return s.encode_audio_frames(false);
    }();
    return first ? State::once(s.trial.first_audio_sample, std::move(written)) : written;
}

core::Result<void> Mp4Writer::finish() {
    State& s = *state_;
    // Repeated calls do nothing, so the trailer is not written twice.
    if (s.finished) return {};
    auto finalized = State::once(s.trial.finalize, finalize());
    // A failed reopen is only noted in the trial and does not fail finish(), since the file has
    // already been written and closed. After a failed finalize() the check is skipped and its step
    // stays unattempted.
    if (finalized) (void)State::once(s.trial.reopen, reopen_check(s.params.path));
    return finalized;
}

core::Result<void> Mp4Writer::finalize() {
    State& s = *state_;
    // Set before anything can fail, so no sample is accepted by an encoder that is already
    // flushing, and a failed finalize() is not run again.
    s.finished = true;
    BRIVANTA_TRY_VOID(s.send(s.video.get(), s.video_stream, nullptr));
    if (s.audio) {
        // The short last frame has to go in before the null frame, because an encoder takes no
        // more input once its flush has begun.
        BRIVANTA_TRY_VOID(s.encode_audio_frames(true));
        BRIVANTA_TRY_VOID(s.send(s.audio.get(), s.audio_stream, nullptr));
    }
    // Comes after both flushes: the trailer call writes out packets still held for interleaving
    // and the last open fragment.
    if (const int r = ffmpeg().av_write_trailer(s.format.get()); r < 0)
        return std::unexpected(av_failure("写入 MP4 尾失败", "Finishing the MP4 failed", r));
    // Closing pushes out buffered bytes, so a late write error can surface here. It must also
    // precede the reopen check, which reads the file by its path.
    if (const int r = ffmpeg().avio_closep(&s.format->pb); r < 0)
        return std::unexpected(av_failure("关闭录屏文件失败", "Closing the recording file failed", r));
    return {};
}

std::uint64_t Mp4Writer::video_frames() const { return state_->frames; }
// Counts audio as it arrives, including samples still queued for the encoder.
std::uint64_t Mp4Writer::audio_samples() const { return state_->samples_in; }

// Works on a copy, with the trial rendered again because its sample, finalize and reopen steps
// change after opening. It can be called at any stage.
Tree Mp4Writer::report() const {
    Tree out = state_->report;
    out["encoding_trial"] = encoding_trial_json(state_->trial);
    return out;
}

// An existing key is overwritten. A value stored under "encoding_trial" would not show, since
// report() fills that entry itself.
void Mp4Writer::add_report_value(const std::string& key, Tree value) { state_->report[key] = std::move(value); }

}  // namespace brivanta::recording
