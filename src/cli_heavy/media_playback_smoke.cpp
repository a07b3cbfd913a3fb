/*
 * Makes three short synthetic MP4 files in a new folder, reads them back and reports as JSON
 * whether picture, sound, timestamps, seeking and player control hold up. Two cases have a
 * constant frame rate, with and without sound; the third has irregular frame starts. Each case
 * writes its file first and then opens it again for the later stages, which all share the case's
 * start time for the deadline and one JSON record. The record's stage is updated before a stage
 * begins, so a failure leaves its name there. A failed case does not stop the next one.
 */
#include "cli_heavy/media_playback_smoke.hpp"

#include <cmath>
#include <optional>
#include <vector>

#include <fmt/format.h>

#include "cli_heavy/media_player_check.hpp"
#include "cli_heavy/media_test_media.hpp"
#include "cli_heavy/video_decode_path.hpp"
#include "recording/audio_reader.hpp"
#include "recording/mp4_writer.hpp"
#include "recording/video_reader.hpp"
#include "settings/ui_language.hpp"

namespace brivanta::cli_heavy {
namespace {

using Json = nlohmann::ordered_json;
using Clock = std::chrono::steady_clock;
using std::chrono::nanoseconds;

constexpr std::uint32_t kBitrate = 1'500'000;
// Allowed error for the whole-file and seek checks. The report repeats it as the literal 250 in
// `duration_tolerance_ms`, so the two must change together.
constexpr nanoseconds kTolerance = std::chrono::milliseconds(250);
constexpr nanoseconds kLength = std::chrono::seconds(3);
// One frame at 30 fps, cut to whole nanoseconds.
constexpr nanoseconds kFrameSpan{33'333'333};
// Limits that end a reader which never reports its end; three seconds at 30 fps are about 90
// frames, so 180 leaves double that.
constexpr std::size_t kMaxVideoReads = 180, kMaxAudioReads = 4096;
// Every variable-rate start is a multiple of 20 ms, so a writer of 50 slots a second puts each
// frame exactly at its start.
constexpr std::uint32_t kVariableSlotsPerSecond = 50;

core::Error fail(std::string text) { return core::Error::untranslated(core::ErrorKind::bad_input, std::move(text)); }
std::string text_of(const core::Error& error) { return settings::pick_ui_text_pair(error.message()); }
double seconds(nanoseconds time) { return std::chrono::duration<double>(time).count(); }
// Subtracts the smaller from the larger, so the order of the two times does not matter; a
// difference equal to the tolerance passes.
bool near(nanoseconds a, nanoseconds b, nanoseconds tolerance) { return (a > b ? a - b : b - a) <= tolerance; }

// What the stages of one case share: the file, whether sound is expected in it, and the start that
// the deadline is measured from.
struct Sample {
    std::filesystem::path path;
    bool with_audio = false;
    Clock::time_point started;
};

// The writer keeps no diagnostics of its own: the report says what it was and how it ended.
Json encoder_report(const core::Result<void>& finished) {
    Json finalize = {{"state", finished ? "succeeded" : "failed"}};
    if (!finished) finalize["error"] = text_of(finished.error());
    return {{"encoder", "libx264"}, {"encoding_trial", {{"finalize", finalize}, {"reopen", {{"state", "not_attempted"}}}}}};
}

// Writes the constant-rate sample with frame i in slot i, adding one tone block per frame when
// sound is wanted. Every way out leaves an `encoder` entry in the record: null if the writer did
// not open, a short entry if a write failed, and the finalize state once finishing was tried.
core::Result<void> encode_constant(const Sample& sample, Json& record) {
    auto opened = recording::Mp4Writer::open({.path = sample.path, .width = kMediaWidth, .height = kMediaHeight, .fps = 30,
                                              .bitrate = kBitrate, .audio = sample.with_audio});
    if (!opened) {
        record["encoder"] = nullptr;
        return std::unexpected(opened.error());
    }
    auto& writer = **opened;
    for (std::uint32_t i = 0; i < kMediaConstantFrames; ++i) {
        auto written = check_media_case_deadline(sample.started);
        // The row length is in bytes, four per pixel. After an expired deadline `written` already
        // holds the error, so neither write is tried.
        if (written) written = writer.write_video(render_media_test_frame(i), kMediaWidth * 4, i);
        if (written && sample.with_audio) {
            const auto tone = media_tone_block(i);
            std::vector<float> samples(tone.size());
            // Scales integer samples to floats with 32768 as full scale: 16384 becomes 0.5 and
            // -32768 becomes -1.
            for (std::size_t s = 0; s < tone.size(); ++s) samples[s] = float(tone[s]) / 32768.0f;
            written = writer.write_audio(samples);
        }
        if (!written) {
            record["encoder"] = Json{{"encoder", "libx264"}, {"gpu_pixel_input", false}};
            return written;
        }
    }
    const auto finished = writer.finish();
    auto report = encoder_report(finished);
    report["gpu_pixel_input"] = false;
    // Stored before the result is checked, so a failed finalize still appears in the record with
    // its error text.
    record["encoder"] = std::move(report);
    BRIVANTA_TRY_VOID(finished);
    std::error_code error;
    const auto bytes = std::filesystem::file_size(sample.path, error);
    if (error) return std::unexpected(core::Error::from_errno(error.value(), {"读取合成 MP4 信息", "Reading the sample's facts"}));
    if (bytes == 0) return std::unexpected(fail("合成 MP4 为空"));
    return {};
}

// The first video stream decides; a later one is not looked at, and a file without one is not
// H.264.
bool is_h264(const recording::VideoReader& reader) {
    for (const auto& stream : reader.source_info().streams)
        if (stream.kind == recording::MediaStreamKind::Video) return stream.codec == "h264";
    return false;
}

// The source's audio format, as the file states it.
std::optional<recording::MediaStreamInfo> audio_stream(const recording::VideoReader& reader) {
    for (const auto& stream : reader.source_info().streams)
        if (stream.kind == recording::MediaStreamKind::Audio) return stream;
    return std::nullopt;
}

// Reads the file to its end and keeps just the first and last time and patch level. Size, codec
// and container duration are checked before any frame is read, and the `video` entry is written
// only after every check has passed.
core::Result<void> decode_video(const Sample& sample, Json& record) {
    BRIVANTA_TRY(auto reader, recording::open_video_reader_with_fallback(sample.path));
    if (reader->width() != kMediaWidth || reader->height() != kMediaHeight) return std::unexpected(fail("视频回读尺寸不符"));
    if (!is_h264(*reader)) return std::unexpected(fail("合成文件不是 H.264 视频"));
    if (!near(reader->duration(), kLength, kTolerance)) return std::unexpected(fail("视频容器时长不符"));
    std::uint64_t count = 0;
    nanoseconds first{0}, last{0};
    std::uint32_t first_level = 0, last_level = 0;
    for (;;) {
        BRIVANTA_TRY_VOID(check_media_case_deadline(sample.started));
        BRIVANTA_TRY(auto frame, recording::read_video_frame(*reader));
        if (!frame) break;
        // Counted before the test, so the 180th frame passes and a 181st fails.
        if (++count > kMaxVideoReads) return std::unexpected(fail("视频回读帧数超限"));
        if (frame->pixels.size() != kMediaFrameBytes) return std::unexpected(fail("视频回读像素长度不符"));
        // Equal neighbouring times pass here; only a step backwards fails.
        if (count > 1 && frame->time < last) return std::unexpected(fail("视频时间戳倒退"));
        last = frame->time;
        last_level = measure_patch_level(frame->pixels);
        if (count == 1) {
            first = last;
            first_level = last_level;
        }
    }
    if (count == 0) return std::unexpected(fail("视频没有解码帧"));
    // Three seconds at 30 fps give 90 frames, so up to three missing frames or one extra are
    // accepted.
    if (count < 87 || count > 91) return std::unexpected(fail("视频解码帧数不符"));
    // The last time is a frame's start, not its end: with 90 frames it is 89/30, about 2.967 s,
    // which is 33 ms short of three seconds and well within the tolerance.
    if (first > kTolerance || last <= first || !near(last, kLength, kTolerance)) return std::unexpected(fail("视频时间戳覆盖不足"));
    // The patch must brighten by more than 80 levels from first to last frame: from 20, a last
    // level of 100 fails and 101 passes. A picture that stays frozen is caught here although its
    // timestamps are right.
    if (last_level <= first_level + 80) return std::unexpected(fail("合成视频画面没有随时间推进"));
    const auto info = reader->source_info();
    record["video"] = {{"codec", "H.264"},
                       {"width", reader->width()},
                       {"height", reader->height()},
                       {"duration_seconds", seconds(reader->duration())},
                       {"frame_count", count},
                       {"first_seconds", seconds(first)},
                       {"last_seconds", seconds(last)},
                       {"first_patch_level", first_level},
                       {"last_patch_level", last_level},
                       {"nominal_frame_rate", info.frame_rate_den ? Json::array({info.frame_rate_num, info.frame_rate_den}) : Json()},
                       {"rotation_degrees", reader->rotation()}};
    return {};
}

struct AudioBlock {
    nanoseconds time{0}, end{0};
    std::size_t samples = 0;
};

// The end is computed from the sample count, as the samples are interleaved across channels.
// Widening to 64 bits before multiplying keeps the nanoseconds from overflowing: 1,024 frames at
// 48,000 Hz would last 21,333,333 ns.
AudioBlock block_of(const recording::AudioChunk& chunk) {
    const auto frames = chunk.samples.size() / recording::kAudioReaderChannels;
    return {chunk.time, chunk.time + nanoseconds(std::int64_t(frames) * 1'000'000'000 / recording::kAudioReaderRate), chunk.samples.size()};
}

// The video reader is opened for its list of streams, which gives the format stated in the file;
// the audio reader delivers the sound itself.
core::Result<void> decode_audio(const Sample& sample, Json& record) {
    BRIVANTA_TRY(auto video, recording::open_video_reader_with_fallback(sample.path));
    const auto stream = audio_stream(*video);
    BRIVANTA_TRY(auto reader, recording::open_audio_reader(sample.path));
    // Lacking either the reader or the listed stream counts as having no track, which is right for
    // the silent sample and an error for the other.
    if (!reader || !stream) {
        if (sample.with_audio) return std::unexpected(fail("有声 MP4 未探测到内嵌音轨"));
        record["audio"] = {{"present", false}};
        return {};
    }
    if (!sample.with_audio) return std::unexpected(fail("无声 MP4 意外出现音轨"));
    if (stream->sample_rate != 48'000u || stream->channels != 2u) return std::unexpected(fail("音轨回读格式不符"));
    const std::size_t channels = recording::kAudioReaderChannels, rate = recording::kAudioReaderRate;
    std::uint64_t blocks = 0, samples = 0;
    std::size_t largest = 0;
    double squares = 0;
    std::optional<AudioBlock> first, last;
    for (;;) {
        BRIVANTA_TRY_VOID(check_media_case_deadline(sample.started));
        BRIVANTA_TRY(auto chunk, recording::read_audio_chunk(**reader));
        if (!chunk) break;
        if (++blocks > kMaxAudioReads) return std::unexpected(fail("音频回读块数超限"));
        if (chunk->samples.empty() || chunk->samples.size() % channels != 0) return std::unexpected(fail("音频回读块无效"));
        // The limit counts samples over all channels, hence channels times rate times two seconds.
        if (chunk->samples.size() > channels * rate * 2) return std::unexpected(fail("音频单块超过两秒缓冲限制"));
        const auto block = block_of(*chunk);
        if (last && block.time < last->time) return std::unexpected(fail("音频时间戳倒退"));
        for (const auto value : chunk->samples) {
            const double level = double(value) / 32768.0;
            // Summed as fractions of full scale, so the RMS below does not depend on the integer
            // range.
            squares += level * level;
        }
        samples += chunk->samples.size();
        largest = std::max(largest, chunk->samples.size());
        if (!first) first = block;
        last = block;
    }
    if (blocks < 2 || samples == 0) return std::unexpected(fail("音轨未逐块返回有效声音"));
    // Compares the end of the last block, not its start, because a block may be long enough for
    // its start to lie outside the tolerance.
    if (first->time > kTolerance || !near(last->end, kLength, kTolerance)) return std::unexpected(fail("音频时间戳覆盖不足"));
    // `samples` counts every channel: 288,000 samples in two channels at 48,000 Hz would be 3
    // seconds. This catches gaps that the first and last timestamps alone would hide.
    const double decoded = double(samples) / double(channels) / double(rate);
    if (std::abs(decoded - 3.0) > 0.25) return std::unexpected(fail("音频解码时长不符"));
    const double rms = std::sqrt(squares / double(samples));
    // Silence gives 0 and fails, and so does a full-scale sine at about 0.707.
    if (!(rms > 0.01 && rms < 0.5)) return std::unexpected(fail("合成音轨能量不符"));
    record["audio"] = {{"present", true},          {"rate", rate},
                       {"channels", channels},     {"block_count", blocks},
                       {"sample_count", samples},  {"max_block_samples", largest},
                       {"first_seconds", seconds(first->time)}, {"last_end_seconds", seconds(last->end)},
                       {"decoded_seconds", decoded}, {"rms", rms}};
    return {};
}

// Seeks on readers that have already reached their end, first to the middle and then back to the
// start, so a seek has to revive a finished reader and also go backwards. Video and audio are
// moved separately, and each must deliver data that belongs to the target.
core::Result<void> seek_checks(const Sample& sample, Json& record) {
    BRIVANTA_TRY(auto video, recording::open_video_reader_with_fallback(sample.path));
    BRIVANTA_TRY(auto audio, recording::open_audio_reader(sample.path));
    if (audio.has_value() != sample.with_audio) return std::unexpected(fail("跳转时音轨存在状态改变"));
    // Both to their ends first; a read past the limit that still finds data fails.
    for (std::size_t reads = 0;; ++reads) {
        BRIVANTA_TRY(auto frame, recording::read_video_frame(*video));
        if (!frame) break;
        // Reached only when a frame has arrived after 180 earlier ones; a file of exactly 180
        // frames would pass.
        if (reads == kMaxVideoReads) return std::unexpected(fail("跳转预读视频未结束"));
    }
    for (std::size_t reads = 0; audio; ++reads) {
        BRIVANTA_TRY(auto chunk, recording::read_audio_chunk(**audio));
        if (!chunk) break;
        if (reads == kMaxAudioReads) return std::unexpected(fail("跳转预读音轨未结束"));
    }
    Json seeks = Json::array();
    for (const nanoseconds target : {nanoseconds(1'500'000'000), nanoseconds(0)}) {
        BRIVANTA_TRY_VOID(check_media_case_deadline(sample.started));
        BRIVANTA_TRY_VOID(recording::seek_source_reader(*video, target));
        std::optional<recording::VideoFrame> found;
        std::uint64_t preroll = 0;
        while (!found && preroll < kMaxVideoReads) {
            BRIVANTA_TRY_VOID(check_media_case_deadline(sample.started));
            BRIVANTA_TRY(auto frame, recording::read_video_frame(*video));
            if (!frame) break;
            ++preroll;
            // A seek may land before the target, so frames are read until one reaches it. For 1.5
            // s, a frame at 1.433 s ends at about 1.467 s and is passed over, while one at 1.5 s
            // is taken.
            if (frame->time + kFrameSpan >= target) found = std::move(*frame);
        }
        if (!found) return std::unexpected(fail("视频跳转后没有目标帧"));
        if (found->time > target + kTolerance) return std::unexpected(fail("视频跳转越过目标太远"));
        if (found->pixels.size() != kMediaFrameBytes) return std::unexpected(fail("跳转帧像素无效"));
        // Stays null in the report for a file without sound.
        Json audio_seconds;
        std::uint64_t blocks = 0;
        if (audio) {
            BRIVANTA_TRY_VOID(recording::seek_audio_reader(**audio, target));
            std::optional<AudioBlock> covering;
            while (!covering && blocks < kMaxAudioReads) {
                BRIVANTA_TRY_VOID(check_media_case_deadline(sample.started));
                BRIVANTA_TRY(auto chunk, recording::read_audio_chunk(**audio));
                if (!chunk) break;
                ++blocks;
                // A block that ends exactly at the target holds no sound from it, so the
                // comparison is strict.
                if (const auto block = block_of(*chunk); block.end > target) covering = block;
            }
            if (!covering) return std::unexpected(fail("音频跳转后没有目标块"));
            if (covering->time > target + kTolerance) return std::unexpected(fail("音频跳转越过目标太远"));
            audio_seconds = seconds(covering->time);
        }
        seeks.push_back({{"target_seconds", seconds(target)},
                         {"video_seconds", seconds(found->time)},
                         {"video_preroll_frames", preroll},
                         {"audio_seconds", audio_seconds},
                         {"audio_preroll_blocks", blocks}});
    }
    record["seek"] = std::move(seeks);
    return {};
}

// Each stage needs the finished file from the encoding step, and `run_case` has already set the
// first stage name.
core::Result<void> check_media_case(const Sample& sample, Json& record) {
    BRIVANTA_TRY_VOID(encode_constant(sample, record));
    record["stage"] = "decode_video";
    BRIVANTA_TRY_VOID(decode_video(sample, record));
    record["stage"] = "decode_audio";
    BRIVANTA_TRY_VOID(decode_audio(sample, record));
    record["stage"] = "seek";
    BRIVANTA_TRY_VOID(seek_checks(sample, record));
    record["stage"] = "player_control";
    BRIVANTA_TRY(auto player, run_player_control_check(sample.path));
    record["player"] = std::move(player);
    return {};
}

// Checks that irregular frame spacing survives writing and reading: the number of frames must
// match exactly and each time must lie within 1 ms of its planned start. The inner block destroys
// the writer before the file is opened for reading.
core::Result<void> check_variable_case(const Sample& sample, Json& record) {
    const auto starts = variable_rate_starts();
    {
        BRIVANTA_TRY(auto writer, recording::Mp4Writer::open({.path = sample.path, .width = kMediaWidth, .height = kMediaHeight,
                                                              .fps = kVariableSlotsPerSecond, .bitrate = kBitrate, .audio = false}));
        for (std::uint32_t k = 0; k < starts.size(); ++k) {
            BRIVANTA_TRY_VOID(check_media_case_deadline(sample.started));
            // Dividing two durations gives a whole slot number: a start at 60 ms over 20 ms is
            // slot 3. A start that is no multiple of 20 ms would be cut down to the slot before
            // it.
            const auto slot = starts[k] / std::chrono::milliseconds(1000 / kVariableSlotsPerSecond);
            BRIVANTA_TRY_VOID(writer->write_video(render_media_test_frame(variable_rate_level(k)), kMediaWidth * 4, slot));
        }
        const auto finished = writer->finish();
        record["encoder"] = encoder_report(finished);
        BRIVANTA_TRY_VOID(finished);
    }
    record["stage"] = "decode_vfr";
    BRIVANTA_TRY(auto reader, recording::open_video_reader_with_fallback(sample.path));
    std::vector<nanoseconds> decoded;
    for (;;) {
        BRIVANTA_TRY_VOID(check_media_case_deadline(sample.started));
        BRIVANTA_TRY(auto frame, recording::read_video_frame(*reader));
        if (!frame) break;
        const auto index = decoded.size();
        // Must come before `starts[index]` is read, as an extra frame would index past the end.
        if (index >= starts.size()) return std::unexpected(fail("变帧率样本生成了额外帧"));
        if (!near(frame->time, starts[index], std::chrono::milliseconds(1)))
            return std::unexpected(fail(fmt::format("变帧率样本时间戳未保留：第{}帧，期望{}ns，实际{}ns，解码路径{}", index, starts[index].count(),
                                                    frame->time.count(), video_decode_path_report(*reader).dump())));
        decoded.push_back(frame->time);
    }
    if (decoded.size() != starts.size()) return std::unexpected(fail("变帧率样本丢失帧"));
    record["frame_count"] = decoded.size();
    record["stage"] = "player_vfr_control";
    // The player is checked against the times just decoded, not the planned starts, which may
    // differ by up to 1 ms.
    BRIVANTA_TRY(auto player, check_player_controls(sample.path, decoded, std::chrono::milliseconds(95)));
    record["player"] = std::move(player);
    return {};
}

// One case: its stages in order to the first failure, which the record keeps with the stage.
Json run_case(const std::filesystem::path& path, bool with_audio, bool variable) {
    // The clock starts here, so each case has its own time allowance.
    const Sample sample{path, with_audio, Clock::now()};
    Json record = {{"ok", false}, {"path", path.string()}, {"with_audio", with_audio}, {"stage", variable ? "encode_vfr" : "encode"}};
    const auto outcome = variable ? check_variable_case(sample, record) : check_media_case(sample, record);
    if (outcome) {
        record["ok"] = true;
        record["stage"] = "complete";
    } else {
        record["error"] = text_of(outcome.error());
    }
    record["elapsed_ms"] = std::chrono::duration<double, std::milli>(Clock::now() - sample.started).count();
    return record;
}

// Creating the folder is also what claims its number, so two runs with the same output do not
// share one. An existing folder makes `create_directory` return false without an error, and the
// loop goes on to the next number; errors other than an existing name end the search.
core::Result<std::filesystem::path> make_run_folder(const std::filesystem::path& output) {
    std::error_code error;
    const auto absolute = std::filesystem::absolute(output, error);
    if (error) return std::unexpected(core::Error::from_errno(error.value(), {"解析输出目录", "Resolving the output folder"}));
    std::filesystem::create_directories(absolute, error);
    if (error) return std::unexpected(core::Error::from_errno(error.value(), {"创建输出目录", "Creating the output folder"}));
    for (int n = 1; n <= 10'000; ++n) {
        const auto folder = absolute / fmt::format("media-playback-{}", n);
        if (std::filesystem::create_directory(folder, error)) return folder;
        if (error && error != std::errc::file_exists) return std::unexpected(core::Error::from_errno(error.value(), {"创建媒体自检目录", "Creating the run folder"}));
    }
    return std::unexpected(fail("媒体自检输出目录过多，请指定其它目录"));
}

}  // namespace

// Exactly 60 seconds still passes. The stages call this between steps, so a single long call is
// not interrupted, only noticed afterwards.
core::Result<void> check_media_case_deadline(Clock::time_point started, Clock::time_point now) {
    if (now - started > std::chrono::seconds(60)) return std::unexpected(fail("媒体自检超出单样本处理时限"));
    return {};
}

// Returns an error only when the run folder cannot be made. A failed case is still a successful
// return with `ok` false, so callers must look at that key.
core::Result<Json> run_media_playback_smoke(const std::filesystem::path& output) {
    BRIVANTA_TRY(const auto folder, make_run_folder(output));
    Json cases = Json::array();
    cases.push_back(run_case(folder / "h264-aac.mp4", true, false));
    cases.push_back(run_case(folder / "h264-silent.mp4", false, false));
    cases.push_back(run_case(folder / "h264-vfr.mp4", false, true));
    bool ok = true;
    for (const auto& c : cases) ok = ok && c["ok"] == true;
    return Json{{"ok", ok},
                {"synthetic_only", true},
                {"audio_output", false},
                {"directory", folder.string()},
                {"expected", {{"width", kMediaWidth}, {"height", kMediaHeight}, {"fps", 30}, {"seconds", 3}, {"audio_rate", 48000}, {"audio_channels", 2}}},
                {"duration_tolerance_ms", 250},
                {"cases", std::move(cases)}};
}

}  // namespace brivanta::cli_heavy
