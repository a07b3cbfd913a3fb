/*
 * Encodes generated frames to MP4, decodes the files again and turns timings and checks into a
 * JSON report. One ordered_json value carries the state of the run: it starts as a header, gains
 * an entry per trial and is rewritten on disk after each. A trial opens a writer, writes the
 * frames, finishes the file and then decodes it. Encoder errors become data in the trial's entry
 * and the run goes on, while a failed folder, source or report write ends it. The verdict is
 * collected from the JSON itself.
 */
#include "cli_heavy/recording_codec_benchmark.hpp"

#include <unistd.h>

#include <array>
#include <chrono>
#include <optional>

#include <fmt/format.h>

#include "cli_heavy/codec_decode_check.hpp"
#include "cli_heavy/synthetic_codec_frames.hpp"
#include "core/file_io/atomic_write.hpp"
#include "recording/encoder_policy.hpp"
#include "recording/mp4_writer.hpp"
#include "settings/ui_language.hpp"

namespace brivanta::cli_heavy {
namespace {

using Clock = std::chrono::steady_clock;
using Json = nlohmann::ordered_json;

// The trial number indexes this list. Both modes have the mean position 1.5 (0 and 3, 1 and 2), so
// a steady drift, such as a warming processor, weighs on them alike.
constexpr std::array<const char*, 4> kEncoderOrder = {"legacy", "auto", "auto", "legacy"};
constexpr std::uint32_t kFps = 30;

const std::array<SyntheticCodecCase, 2>& codec_cases() {
    // The second case draws 797 x 531 but encodes 796 x 530, so its rows are 3188 bytes long where
    // the encoded width would give 3184. A new case must pass the limits of
    // SyntheticCodecSource::build, or the run ends there.
    static const std::array<SyntheticCodecCase, 2> cases = {
        SyntheticCodecCase{"1080p", 1920, 1080, 1920, 1080, 90, 12'000'000},
        SyntheticCodecCase{"odd-source-non16", 796, 530, 797, 531, 15, 8'000'000},
    };
    return cases;
}

core::Error fail(std::string text) { return core::Error::untranslated(core::ErrorKind::bad_input, std::move(text)); }
std::string text_of(const core::Error& error) { return settings::pick_ui_text_pair(error.message()); }
double ms_since(Clock::time_point start) { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); }
Json rate(std::uint64_t frames, double divisor) { return divisor > 0 ? Json(double(frames) * 1000.0 / divisor) : Json(); }

Json describe_codec_case(const SyntheticCodecCase& c) {
    return {{"name", c.name},
            {"encoded_size", {c.encoded_width, c.encoded_height}},
            {"source_size", {c.source_width, c.source_height}},
            {"fps", kFps},
            {"frames", c.frame_count},
            {"bitrate", c.average_bitrate},
            {"expected_duration_ms", double(c.frame_count) / kFps * 1000.0}};
}

Json report_header() {
    return {{"test", "recording_codec_synthetic_media_foundation"},
            {"scope", "本机合成素材实际 MP4 编码、Finalize 与连续解码；不等于真实录屏 FPS，不含桌面采集、GUI、音频或交互验收"},
            {"desktop_read", false},
            {"window_created", false},
            {"global_input_injected", false},
            {"cpu_synthetic_frame_budget_bytes", 1920ull * 1080 * 16},
            {"cpu_synthetic_frame_budget_limit_bytes", kSyntheticFrameBudgetBytes},
            {"retained_source_frames", 2},
            {"note", "底图预生成，帧编号更新完全确定；不保存全部90帧；生成和像素验证均排除处理计时；codec/driver内部内存不在素材预算内"},
            {"encoder_order", kEncoderOrder},
            {"cases", Json::array()}};
}

core::Result<void> write_report(const Json& report, const std::filesystem::path& file) {
    const auto text = report.dump(2) + "\n";
    // The span borrows `text`, which has to live until the call returns. Replacing is allowed
    // because one full run writes the same report.json ten times: the header, eight trials and the
    // final state.
    return core::write_file_atomically(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), file,
                                       {.replace = core::ReplaceExisting::Allow});
}

// "recording-codec-benchmark-<ns since 1970>-<pid>-<attempt>", the first of 100 that is free.
core::Result<std::filesystem::path> make_run_folder() {
    const auto qa = std::filesystem::current_path() / "target/qa";
    std::error_code error;
    std::filesystem::create_directories(qa, error);
    if (error) return std::unexpected(core::Error::from_errno(error.value(), {"创建 target/qa", "Creating target/qa"}));
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    if (since.count() < 0) return std::unexpected(fail("系统时间早于 1970 年"));
    const auto stamp = std::chrono::duration_cast<std::chrono::nanoseconds>(since).count();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const auto folder = qa / fmt::format("recording-codec-benchmark-{}-{}-{}", stamp, ::getpid(), attempt);
        // Creating the folder is itself the test for a free name, so two processes cannot both
        // claim one. An existing folder gives false without an error, a plain file gives
        // file_exists; both lead to the next attempt.
        if (std::filesystem::create_directory(folder, error)) return folder;
        if (error && error != std::errc::file_exists) return std::unexpected(core::Error::from_errno(error.value(), {"创建测量目录", "Creating the run folder"}));
    }
    return std::unexpected(fail("无法创建唯一编解码测量目录"));
}

struct OpenedTrial {
    std::unique_ptr<recording::Mp4Writer> writer;
    Json diagnostics;
};

// "legacy": one direct attempt of the software encoder; "auto": the recorder's own choice, which
// falls back from the video device to software and says why under `gpu_fallback`.
core::Result<OpenedTrial> open_trial(bool automatic, const recording::Mp4WriterParams& params) {
    if (!automatic) {
        BRIVANTA_TRY(auto writer, recording::Mp4Writer::open(params));
        return OpenedTrial{std::move(writer), {{"encoder", params.video_encoder}, {"kind", "software"}}};
    }
    BRIVANTA_TRY(auto choice, recording::run_encoder_attempts(recording::EncoderPolicy::automatic, recording::system_encoder_opener(params)));
    Json fallback = Json::array();
    for (const auto& failure : choice.failures) fallback.push_back(text_of(failure.cause));
    Json diagnostics = {{"kind", choice.encoder.kind == recording::EncoderKind::hardware ? "hardware" : "software"},
                        {"gpu_pixel_input", choice.step.input == recording::VideoInput::gpu_nv12}};
    // Left out when no attempt failed, so the key's presence alone marks a fallback.
    if (!fallback.empty()) diagnostics["gpu_fallback"] = std::move(fallback);
    return OpenedTrial{std::move(choice.encoder.writer), std::move(diagnostics)};
}

// Drawing a frame and writing it are timed apart, which keeps the cost of the synthetic picture
// out of the frame rates.
Json run_trial(SyntheticCodecSource& source, std::size_t trial, const std::filesystem::path& folder) {
    const auto& c = source.codec_case();
    const std::string mode = kEncoderOrder[trial];
    const auto file = folder / fmt::format("{}-{}-{}.mp4", c.name, trial, mode);
    const recording::Mp4WriterParams params{.path = file, .width = c.encoded_width, .height = c.encoded_height, .fps = kFps,
                                            .bitrate = c.average_bitrate, .audio = false};
    const auto opening = Clock::now();
    auto opened = open_trial(mode == "auto", params);
    const double init_ms = ms_since(opening);
    // collect_codec_validation_failures finds two failures in this entry: the error text and the
    // empty decode list.
    if (!opened)
        return {{"mode", mode}, {"trial", trial}, {"file", file.string()}, {"init_ms", init_ms}, {"error", text_of(opened.error())},
                {"decoder_results", Json::array()}};
    auto& writer = *opened->writer;
    double generation_ms = 0;
    std::vector<double> write_ms;
    // Frames accepted before the first failure. If frame 7 fails, this is 7 while write_ms holds 8
    // times, because the failed call is timed too.
    std::uint64_t submitted = c.frame_count;
    Json error;
    for (std::uint32_t i = 0; i < c.frame_count; ++i) {
        const auto generating = Clock::now();
        // A view of the source's working buffer, which the next render_frame overwrites, so it has
        // to be written before the loop goes on.
        const auto frame = source.render_frame(i);
        generation_ms += ms_since(generating);
        const auto writing = Clock::now();
        auto written = writer.write_video(frame, c.source_width * 4, i);
        write_ms.push_back(ms_since(writing));
        if (!written) {
            error = text_of(written.error());
            submitted = i;
            break;
        }
    }
    Json diagnostics = opened->diagnostics;
    diagnostics["video_frames"] = writer.video_frames();
    const auto finishing = Clock::now();
    // Runs after a failed write as well, and its error is kept under a key of its own, so neither
    // hides the other.
    auto finished = writer.finish();
    const double finish_ms = ms_since(finishing);
    Json finish_error = finished ? Json() : Json(text_of(finished.error()));
    Json decodes = Json::array();
    if (error.is_null() && finish_error.is_null()) {
        // Each path goes first in every other trial, so neither always meets a warm cache.
        for (const bool auto_path : {trial % 2 == 1, trial % 2 == 0}) decodes.push_back(verify_decoded_codec_file(file, auto_path, source));
    }
    // With an error code, a missing file gives a null size instead of an exception that would end
    // the run.
    std::error_code size_error;
    const auto bytes = std::filesystem::file_size(file, size_error);
    Json result;
    result["mode"] = mode;
    result["trial"] = trial;
    result["file"] = file.string();
    result["file_bytes"] = size_error ? Json() : Json(bytes);
    result["init_ms"] = init_ms;
    result["generation_excluded_ms"] = generation_ms;
    const double write_total = report_call_times(result, "write", write_ms);
    result["submitted_frames"] = submitted;
    result["finish_ms"] = finish_ms;
    // With 1200 ms of writing and 300 ms of finishing, 90 frames give 60 here; another 300 ms of
    // opening lowers the next figure to 50.
    result["write_and_finalize_processing_fps"] = rate(submitted, finish_ms + write_total);
    result["init_write_and_finalize_processing_fps"] = rate(submitted, finish_ms + init_ms + write_total);
    result["diagnostics"] = std::move(diagnostics);
    result["error"] = std::move(error);
    result["finish_error"] = std::move(finish_error);
    result["decoder_results"] = std::move(decodes);
    return result;
}

std::string text_or_mark(const Json& object, const char* key) {
    const auto found = object.find(key);
    return found != object.end() && found->is_string() ? found->get<std::string>() : std::string("?");
}

// Anything but boolean true fails, so null, 1 or the string "true" counts as a failed check. A
// missing object adds one entry, so checks that did not run cannot pass unnoticed.
void failed_checks(const Json& checks, const std::string& prefix, std::vector<std::string>& out) {
    if (!checks.is_object()) {
        out.push_back(prefix + " / 检查结果缺失");
        return;
    }
    for (const auto& [key, value] : checks.items())
        if (!(value.is_boolean() && value.get<bool>())) out.push_back(prefix + " / " + key);
}

}  // namespace

std::vector<std::string> collect_codec_validation_failures(const Json& report) {
    std::vector<std::string> failures;
    const auto cases = report.value("cases", Json::array());
    for (const auto& codec_case : cases) {
        const std::string name = codec_case.contains("case") ? text_or_mark(codec_case["case"], "name") : "?";
        for (const auto& trial : codec_case.value("trials", Json::array())) {
            const std::string prefix = name + " / " + text_or_mark(trial, "mode") + " / " + trial.value("trial", Json()).dump();
            for (const char* key : {"error", "finish_error"})
                if (trial.contains(key) && trial[key].is_string()) failures.push_back(prefix + " / " + key + ": " + trial[key].get<std::string>());
            const auto decodes = trial.value("decoder_results", Json());
            if (!decodes.is_array() || decodes.size() != 2) failures.push_back(prefix + " / 未完成两种解码路径");
            if (!decodes.is_array()) continue;
            for (const auto& decode : decodes) {
                const std::string prefix2 = prefix + " / decode " + text_or_mark(decode, "mode");
                if (decode.contains("error") && decode["error"].is_string()) failures.push_back(prefix2 + ": " + decode["error"].get<std::string>());
                failed_checks(decode.value("checks", Json()), prefix2, failures);
                // A decode that broke off without any checks adds two missing-result entries, one
                // for its own checks and one for the pixels, besides its error.
                const auto pixels = decode.value("pixels", Json());
                failed_checks(pixels.is_object() ? pixels.value("checks", Json()) : Json(), prefix2, failures);
            }
        }
    }
    return failures;
}

core::Result<void> run_recording_codec_benchmark(const std::function<void(const std::string&)>& print) {
    BRIVANTA_TRY(const auto folder, make_run_folder());
    const auto file = folder / "report.json";
    Json report = report_header();
    BRIVANTA_TRY_VOID(write_report(report, file));
    Json finished = Json::array();
    for (const auto& codec_case : codec_cases()) {
        BRIVANTA_TRY(auto source, SyntheticCodecSource::build(codec_case));
        Json running = {{"case", describe_codec_case(codec_case)}, {"trials", Json::array()}};
        for (std::size_t trial = 0; trial < kEncoderOrder.size(); ++trial) {
            running["trials"].push_back(run_trial(source, trial, folder));
            // The report on disk always holds the last finished trial, so a stopped run keeps it.
            report["cases"] = finished;
            // The running case stays apart from the finished ones. After trial 2 of the first
            // case, `cases` is empty and `in_progress` holds trials 0 to 2.
            report["in_progress"] = running;
            BRIVANTA_TRY_VOID(write_report(report, file));
        }
        finished.push_back(std::move(running));
    }
    // The last case joined `finished` after the last write, so `cases` has to be set again, and
    // before the failures are collected from it. Without the erase that case would stand in the
    // report twice.
    report["cases"] = finished;
    report.erase("in_progress");
    const auto failures = collect_codec_validation_failures(report);
    report["validation_failures"] = failures;
    BRIVANTA_TRY_VOID(write_report(report, file));
    // Printed before the verdict, so a run with failed checks still says where its report is.
    print(Json{{"test", "recording_codec_benchmark_report"}, {"report", file.string()}, {"validation_failures", failures}}.dump() + "\n");
    if (!failures.empty())
        return std::unexpected(fail(fmt::format("合成编解码有 {} 项失败，原始报告：{}", failures.size(), file.string())));
    return {};
}

}  // namespace brivanta::cli_heavy
