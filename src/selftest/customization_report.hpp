#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/error.hpp"
#include "core/file_io/unique_fd.hpp"

// The customisation self-test's report: one JSON line per passed phase, on standard output and in
// target/qa/customization/ui-<pid>.jsonl, all timed from the report's opening; after a failure
// one line that names the error. The whole run has a budget of 60 s from that opening.
namespace brivanta::selftest {

inline constexpr char kCustomizationArtefactDir[] = "target/qa/customization";
inline constexpr auto kCustomizationReportBudget = std::chrono::seconds(60);

// `artefacts`/ui-<pid>.jsonl.
std::filesystem::path customization_report_path(const std::filesystem::path& artefacts, std::int32_t pid);

// Backslash, double quote, line feed and carriage return written as JSON escapes, in that order;
// every other character is left as it is.
std::string escape_json_text(std::string_view text);

// {"test":"native_customization_failed","error":"<escaped>","ok":false}
std::string customization_failure_line(std::string_view error);

class CustomizationReport {
public:
    // Creates the folder with its parents and the file (an old one emptied); `start` is the
    // instant every elapsed time counts from.
    static core::Result<CustomizationReport> open(const std::filesystem::path& path,
                                                  std::chrono::steady_clock::time_point start);

    // {"test":<name>,"elapsed_ms":<ms with one decimal>,"ok":true}; the phase name is written as
    // it is (the scenario's names need no escape). Once 60 whole seconds have passed the line is
    // refused with the time-out text.
    core::Result<std::string> step_line(std::string_view phase, std::chrono::steady_clock::time_point now) const;
    // The step's line and a line feed on standard output, then in the file.
    core::Result<void> write_step(std::string_view phase, std::chrono::steady_clock::time_point now);
    void close() { file_.reset(); }

private:
    CustomizationReport(core::UniqueFd file, std::chrono::steady_clock::time_point start)
        : file_(std::move(file)), start_(start) {}
    core::UniqueFd file_;
    std::chrono::steady_clock::time_point start_;
};

// The failure line and a line feed on standard output, then appended to the report (created when
// missing); a failed write or open is of no consequence to the run's outcome.
void write_customization_failure(const std::filesystem::path& report, std::string_view error);

}  // namespace brivanta::selftest
