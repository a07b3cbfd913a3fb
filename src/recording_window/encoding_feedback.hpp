#pragma once
// The last recording's encoding, told to the user: one summary line (codec, encoder kind, input
// path), at most 24 detail lines and a fixed scope statement, all from the recording report's
// readers, so that anything missing or malformed shows as unknown rather than guessed.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "recording/recording_report.hpp"

namespace brivanta::recording_window {

inline constexpr std::size_t kEncodingFeedbackLines = 24;

struct EncodingFeedback {
    std::string summary;
    std::vector<std::string> lines;
    std::string scope;
};
EncodingFeedback describe_encoding_feedback(const std::optional<recording::RecordingReport>& report);

// A text taken from a report, fit to be shown: control characters become spaces, and one longer
// than `limit` characters keeps its first limit - 1 followed by "…".
std::string report_display_text(std::string_view text, std::size_t limit);

// What the encoding info popup shows: the summary note, the status line (the scope statement)
// and one row per detail line.
struct EncodingInfoRows {
    std::string summary;
    std::string status;
    std::vector<std::string> rows;
};
EncodingInfoRows encoding_info_rows(const std::optional<recording::RecordingReport>& report);

}  // namespace brivanta::recording_window
