#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// What the tray popup benchmark is asked for and the lines it prints.
namespace brivanta::settings_window {

struct TrayBenchOptions {
    std::uint64_t runs = 10;
    std::uint64_t settle_ms = 1500;
    bool prewarm = false;
};

// `--runs n`, `--settle-ms n`, `--prewarm` anywhere after the mode; a value that does not parse
// keeps the default.
TrayBenchOptions parse_tray_bench_options(std::span<const std::string> args);

struct TrayBenchRun {
    std::uint64_t run = 0;
    bool prewarm = false;
    double standby_ready_ms = 0;
    std::optional<double> standby_working_set_mib;
    std::optional<double> standby_private_mib;
    // By stage code 0 … 6: milliseconds from the show request, none when never reported.
    std::array<std::optional<double>, 7> stage_ms{};
    bool exited = false;
};

// One JSON object without spaces and a line feed; numbers with one decimal, missing ones null.
std::string tray_bench_run_line(const TrayBenchRun& run);

// {"summary":"presented_ms","runs":n,"min":…,"median":…,"max":…} and a line feed; none without
// samples. The median of an even count is the mean of the two middle samples.
std::optional<std::string> tray_bench_summary_line(std::vector<double> samples);

}  // namespace brivanta::settings_window
