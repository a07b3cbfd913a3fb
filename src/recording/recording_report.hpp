#pragma once
// The snapshot of a recording's final writer that the session keeps for the recording window:
// the writer report, the encoder attempt the policy accepted with the attempts passed over, and
// what the session asked for. A copy shares nothing with the stored report, so the window may
// keep and change its own.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "core/json/tree.hpp"
#include "recording/encoder_policy.hpp"
#include "recording/encoding_trial.hpp"
#include "recording/quality_plan.hpp"

namespace brivanta::recording {

// The accepted attempt: its number among the steps tried and its step; the codec is always H.264.
struct SelectedEncoderAttempt {
    std::uint32_t attempt = 0;
    EncoderStep step;
    friend bool operator==(const SelectedEncoderAttempt&, const SelectedEncoderAttempt&) = default;
};

// A source size cropped to even sizes and scaled to a target.
struct ResizeRequest {
    std::uint32_t source_width = 0, source_height = 0;
    std::uint32_t even_width = 0, even_height = 0;
    std::uint32_t target_width = 0, target_height = 0;
    friend bool operator==(const ResizeRequest&, const ResizeRequest&) = default;
};

// What a recording report claims and what it does not.
extern const std::string_view kRecordingReportScope;

struct RecordingReport {
    std::optional<ResizeRequest> resize;
    // The attempts passed over before the accepted one, when the policy walk ran.
    std::optional<std::vector<AttemptFailure>> attempt_failures;
    core::json::Tree writer_report = core::json::Tree::object();
    // The user's explicit requests, when the advanced requests reached the writer.
    std::optional<PreparedQualityRequest> quality_request;
    std::optional<SelectedEncoderAttempt> selected_attempt;
    QualityProfile profile = QualityProfile::current_high_quality;
    EncoderPolicy policy = EncoderPolicy::automatic;
    bool audio_requested = false;
    // What the report claims and what it does not (`kRecordingReportScope`).
    std::string_view scope = kRecordingReportScope;
    // Equal parts; failures compare by attempt, step, kind and message.
    friend bool operator==(const RecordingReport& a, const RecordingReport& b);
};

// Stores the accepted attempt and the failures passed over, replacing an earlier history.
RecordingReport attach_encoder_choice(RecordingReport report, const SelectedEncoderAttempt& attempt,
                                      std::vector<AttemptFailure> failures);

// The "encoder_attempt" object of a writer report: the accepted step and the policy it served.
core::json::Tree encoder_attempt_json(const SelectedEncoderAttempt& attempt, EncoderPolicy policy);

}  // namespace brivanta::recording
