#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/cancel_token.hpp"
#include "core/environment.hpp"
#include "core/error.hpp"
#include "ocr/ocr_result.hpp"

namespace brivanta::ocr::ppocr {

using OcrClock = std::chrono::steady_clock;

// Where the time of one engine call went, in milliseconds; absent when not measured.
struct OcrTiming {
    std::optional<double> assets_ms;
    std::optional<double> runtime_ms;
    std::optional<double> environment_ms;
    std::optional<double> environment_cpu_ms;
    std::optional<double> detection_ms;
    std::optional<double> recognition_ms;
    std::optional<double> run_ms;
    double lock_wait_ms = 0;
};

double elapsed_ms(OcrClock::time_point start);
void add_assets_ms(OcrTiming& timing, OcrClock::time_point start);

// Only first-time, slow or contended calls and warm-ups are logged.
bool timing_line_due(const OcrTiming& timing, std::string_view kind, double total_ms);

struct TimingLineContext {
    std::int64_t unix_ms = 0;
    std::int64_t pid = 0;
    std::optional<std::int64_t> process_age_ms;
    double total_ms = 0;
};
std::string timing_log_line(const OcrTiming& timing, std::string_view kind, OcrProfile profile,
                            const TimingLineContext& context);

// Appends a line to "ocr-timing.jsonl" in `diagnostics`, keeping the newest 200 lines. Several
// processes may append at once, so the read-modify-write runs under a named lock; a line that
// cannot get the lock in time is dropped rather than risking the others.
void append_capped_line(const std::filesystem::path& diagnostics, const std::string& line);

// Writes the timing line of one engine call, when it is due, into the diagnostics folder of the
// environment's data directory; failures are ignored.
void append_ocr_timing(const OcrTiming& timing, std::string_view kind, OcrProfile profile,
                       OcrClock::time_point start, const core::Environment& environment);

// Builds the engine from already cached models: true when warmed, false when the models are not all
// cached (nothing is copied then).
core::Result<bool> run_ocr_warmup(OcrProfile profile, const core::Environment& environment,
                                  const core::CancelToken& token);
void ocr_warmup_thread_main(std::chrono::nanoseconds delay, OcrProfile profile,
                            core::Environment environment, core::CancelToken token);

// Runs `ocr_warmup_thread_main` on the thread "brivanta-ocr-warmup", which is never joined; the
// source stops a warm-up still waiting or running. None, after "OCR CPU 预热线程未启动，保留按需识别："
// and the reason on standard error, when the thread cannot be started.
std::optional<core::CancelSource> start_ocr_warmup(OcrProfile profile, std::chrono::nanoseconds delay,
                                                   core::Environment environment);

} // namespace brivanta::ocr::ppocr
