#include "ocr/ppocr/warmup.hpp"

#include <fmt/format.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <deque>
#include <string_view>
#include <system_error>
#include <thread>

#include "core/data_directory.hpp"
#include "core/file_io/atomic_write.hpp"
#include "core/file_io/bounded_read.hpp"
#include "core/json/writer.hpp"
#include "core/named_thread.hpp"
#include "ocr/ocr_error.hpp"
#include "ocr/ppocr/engine.hpp"
#include "ocr/ppocr/manifest.hpp"
#include "platform/named_mutex.hpp"

namespace brivanta::ocr::ppocr {

namespace {

constexpr std::size_t kKeptLines = 200;
constexpr const char* kLogName = "ocr-timing.jsonl";
// 200 lines of a few hundred bytes each, with room to spare.
constexpr std::uint64_t kLogBudgetBytes = 1024 * 1024;
constexpr const char* kLogMutex = "Local\\Brivanta.OcrTimingLog";
// 10 ms apart: five seconds at most. The lock is not fair, so under heavy load one writer can lose
// the race many times in a row while the others each hold it for a few milliseconds; giving up
// after half a second dropped lines. The bound only guards against a holder that never lets go.
constexpr int kLockAttempts = 500;

// Rounded to one decimal, halves away from zero, written in its shortest form.
std::string one_decimal(double value) { return fmt::format("{}", std::round(value * 10) / 10); }

} // namespace

double elapsed_ms(OcrClock::time_point start) {
    return std::chrono::duration<double, std::milli>(OcrClock::now() - start).count();
}

void add_assets_ms(OcrTiming& timing, OcrClock::time_point start) {
    timing.assets_ms = timing.assets_ms.value_or(0) + elapsed_ms(start);
}

bool timing_line_due(const OcrTiming& timing, std::string_view kind, double total_ms) {
    return kind == "warmup" || timing.runtime_ms || timing.detection_ms || total_ms >= 1500 ||
           timing.recognition_ms || timing.lock_wait_ms >= 100;
}

std::string timing_log_line(const OcrTiming& timing, std::string_view kind, OcrProfile profile,
                            const TimingLineContext& context) {
    // The writer has no one-decimal number form, so the values are spliced in as text.
    std::string line = "{\"unix_ms\":" + std::to_string(context.unix_ms) +
                       ",\"pid\":" + std::to_string(context.pid);
    std::string text;
    core::json::append_string(text, kind);
    line += ",\"kind\":" + text;
    line += ",\"profile\":\"" + std::string(ocr_profile_text(profile)) + "\"";
    line += ",\"process_age_ms\":" +
            (context.process_age_ms ? std::to_string(*context.process_age_ms) : "null");
    line += ",\"lock_wait_ms\":" + one_decimal(timing.lock_wait_ms);
    const std::pair<const char*, const std::optional<double>*> fields[] = {
        {"assets_ms", &timing.assets_ms},
        {"runtime_ms", &timing.runtime_ms},
        {"environment_ms", &timing.environment_ms},
        {"environment_cpu_ms", &timing.environment_cpu_ms},
        {"detection_ms", &timing.detection_ms},
        {"recognition_ms", &timing.recognition_ms},
        {"run_ms", &timing.run_ms}};
    for (const auto& [key, value] : fields) {
        line += ",\"" + std::string(key) + "\":" + (*value ? one_decimal(**value) : "null");
    }
    line += ",\"total_ms\":" + one_decimal(context.total_ms);
    // Linux has no device enumeration to switch off in the runtime.
    line += ",\"device_scan_skipped\":false}";
    return line;
}

void append_capped_line(const std::filesystem::path& diagnostics, const std::string& line) {
    std::error_code ec;
    std::filesystem::create_directories(diagnostics, ec);
    if (ec) return;
    std::optional<platform::NamedMutex> lock;
    for (int attempt = 0; attempt < kLockAttempts && !lock; ++attempt) {
        if (auto taken = platform::NamedMutex::try_acquire_in(diagnostics, kLogMutex)) {
            lock.emplace(std::move(*taken));
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    if (!lock) return;
    const auto path = diagnostics / kLogName;
    // A log that is missing or refused (a link, or one grown past its budget) starts anew.
    const auto existing = core::read_file_bounded(path, {.budget_bytes = kLogBudgetBytes});
    std::deque<std::string_view> lines;
    if (existing) {
        std::string_view rest(reinterpret_cast<const char*>(existing->data()), existing->size());
        while (!rest.empty()) {
            const auto end = rest.find('\n');
            lines.push_back(rest.substr(0, end));
            if (lines.size() > kKeptLines) lines.pop_front();
            rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        }
    }
    lines.push_back(line);
    while (lines.size() > kKeptLines)
        lines.pop_front();
    std::string text;
    for (const auto& kept : lines) {
        text += kept;
        text += '\n';
    }
    // Best effort: a timing line that cannot be written is not worth a failure.
    (void)core::write_file_atomically(
        {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, path,
        {.replace = core::ReplaceExisting::Allow});
}

void append_ocr_timing(const OcrTiming& timing, std::string_view kind, OcrProfile profile,
                       OcrClock::time_point start, const core::Environment& environment) {
    const double total = elapsed_ms(start);
    if (!timing_line_due(timing, kind, total)) return;
    const auto data = core::ensure_data_directory(core::data_directory_inputs(environment));
    if (!data) return;
    TimingLineContext context;
    context.unix_ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::system_clock::now().time_since_epoch())
                          .count();
    context.pid = ::getpid();
    context.total_ms = total;
    append_capped_line(*data / "diagnostics", timing_log_line(timing, kind, profile, context));
}

core::Result<bool> run_ocr_warmup(OcrProfile profile, const core::Environment& environment,
                                  const core::CancelToken& token) {
    const auto start = OcrClock::now();
    OcrTiming timing;
    BRIVANTA_TRY(AssetLocations locations, default_asset_locations(environment));
    auto ready = check_ocr_assets_ready(profile, locations, token);
    add_assets_ms(timing, start);
    if (!ready) return std::unexpected(std::move(ready).error());
    if (!*ready) return false;
    BRIVANTA_TRY_VOID(token.check());
    BRIVANTA_TRY_VOID(build_ocr_engine(profile, locations, token, timing));
    append_ocr_timing(timing, "warmup", profile, start, environment);
    return true;
}

void ocr_warmup_thread_main(std::chrono::nanoseconds delay, OcrProfile profile,
                            core::Environment environment, core::CancelToken token) {
    if (delay.count() > 0) std::this_thread::sleep_for(delay);
    const auto warmed = run_ocr_warmup(profile, environment, token);
    if (!warmed && !core::is_cancelled_error(warmed.error())) {
        std::fprintf(stderr, "OCR CPU 缓存预热未完成，保留按需识别：%s\n",
                     warmed.error().message().zh.c_str());
    }
}

std::optional<core::CancelSource> start_ocr_warmup(OcrProfile profile, std::chrono::nanoseconds delay,
                                                   core::Environment environment) {
    core::CancelSource source(ocr_cancel_messages());
    try {
        core::NamedThread thread("brivanta-ocr-warmup",
                                 [delay, profile, environment = std::move(environment),
                                  token = source.token()](core::CancelToken) -> core::Result<void> {
                                     ocr_warmup_thread_main(delay, profile, environment, token);
                                     return core::ok();
                                 });
        // Nobody waits for the warm-up: the process may end while it still builds the engine.
        thread.detach();
    } catch (const std::system_error& failure) {
        std::fprintf(stderr, "OCR CPU 预热线程未启动，保留按需识别：%s\n", failure.what());
        source.cancel_and_drop();
        return std::nullopt;
    }
    return source;
}

} // namespace brivanta::ocr::ppocr
