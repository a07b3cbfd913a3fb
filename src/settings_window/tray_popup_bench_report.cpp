/*
 * Reads the benchmark's options and formats its results as lines of JSON, without keeping any
 * state between calls.
 */
#include "settings_window/tray_popup_bench_report.hpp"

#include <algorithm>
#include <string_view>

#include <fmt/format.h>

#include "core/decimal_text.hpp"

namespace brivanta::settings_window {
namespace {

std::string one_decimal(double value) { return fmt::format("{:.1f}", value); }

std::string one_decimal_or_null(const std::optional<double>& value) {
    return value ? one_decimal(*value) : std::string("null");
}

std::string_view flag(bool value) { return value ? "true" : "false"; }

// The report's keys in order, with the stage code each one reads.
struct StageKey {
    std::string_view key;
    std::size_t code;
};
// The table, not the code value, sets the order: code 6 is printed second. Code 0 has no key and
// is not printed; each code must stay below the size of stage_ms.
constexpr StageKey kStageKeys[] = {{"received_ms", 1},     {"app_created_ms", 6}, {"app_ready_ms", 2},
                                   {"window_opened_ms", 3}, {"first_render_ms", 4}, {"presented_ms", 5}};

}  // namespace

TrayBenchOptions parse_tray_bench_options(std::span<const std::string> args) {
    TrayBenchOptions options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--prewarm") options.prewarm = true;
        const bool runs = args[i] == "--runs";
        // Skips unknown arguments and an option that comes last without a value.
        if ((!runs && args[i] != "--settle-ms") || i + 1 >= args.size()) continue;
        auto& target = runs ? options.runs : options.settle_ms;
        // The value is consumed even if it does not parse, and the current setting then stays.
        // With repeated options the last valid one wins.
        target = core::parse_unsigned_decimal(args[++i]).value_or(target);
    }
    return options;
}

std::string tray_bench_run_line(const TrayBenchRun& run) {
    // Doubled braces print as one. The object stays open until "exited" closes it, so the stages
    // can be appended between.
    std::string line = fmt::format(R"({{"run":{},"prewarm":{},"standby_ready_ms":{},"standby_working_set_mib":{},)"
                                   R"("standby_private_mib":{})",
                                   run.run, flag(run.prewarm), one_decimal(run.standby_ready_ms),
                                   one_decimal_or_null(run.standby_working_set_mib),
                                   one_decimal_or_null(run.standby_private_mib));
    for (const auto& stage : kStageKeys)
        line += fmt::format(R"(,"{}":{})", stage.key, one_decimal_or_null(run.stage_ms[stage.code]));
    line += fmt::format(R"(,"exited":{}}})", flag(run.exited));
    line += '\n';
    return line;
}

// Takes its own copy, as sorting would disturb the caller's order.
std::optional<std::string> tray_bench_summary_line(std::vector<double> samples) {
    if (samples.empty()) return std::nullopt;
    std::sort(samples.begin(), samples.end());
    const std::size_t middle = samples.size() / 2;
    // For 10, 20, 30, 40 middle is 2, giving (20 + 30) / 2 = 25.
    const double median = samples.size() % 2 == 1 ? samples[middle] : (samples[middle - 1] + samples[middle]) / 2;
    return fmt::format(R"({{"summary":"presented_ms","runs":{},"min":{},"median":{},"max":{}}})"
                       "\n",
                       samples.size(), one_decimal(samples.front()), one_decimal(median), one_decimal(samples.back()));
}

}  // namespace brivanta::settings_window
