/*
 * Compares recording reports, attaches the accepted encoder attempt to one, and renders that
 * attempt as JSON. The session puts the JSON into the writer's report before recording, and
 * attaches the same attempt with its failures once the writer has finished. Nothing here locks;
 * the functions work only on their arguments.
 */
#include "recording/recording_report.hpp"

#include <algorithm>

namespace brivanta::recording {

const std::string_view kRecordingReportScope =
    "full writer snapshot only for the final writer held by the recording session; excludes full snapshots of earlier "
    "failed writers but may retain bounded classified codec-attempt failures; requested codec, selected codec attempt, "
    "output plan and writer audio request describe requests, not actual MFT output or finished tracks; requested scale "
    "preserves source/target geometry intent and does not establish resized pixels, observed output dimensions or final "
    "file dimensions; confirmed video codec requires complete matching output inspection and does not verify samples, "
    "Finalize, playback, actual device/color fidelity, or video payload bitrate";

namespace {

// An absent history is not equal to an empty one: empty means the first attempt was accepted.
bool same_failures(const std::optional<std::vector<AttemptFailure>>& a, const std::optional<std::vector<AttemptFailure>>& b) {
    if (a.has_value() != b.has_value()) return false;
    // Both are absent here; returning now keeps the dereferences below valid.
    if (!a) return true;
    // Passing both ends makes lists of different length unequal instead of reading past the
    // shorter one; order counts too.
    return std::equal(a->begin(), a->end(), b->begin(), b->end(), [](const AttemptFailure& x, const AttemptFailure& y) {
        return x.attempt == y.attempt && x.step == y.step && x.cause.kind() == y.cause.kind() &&
               x.cause.message() == y.cause.message();
    });
}

}  // namespace

// `scope` takes no part in the comparison.
bool operator==(const RecordingReport& a, const RecordingReport& b) {
    return a.resize == b.resize && same_failures(a.attempt_failures, b.attempt_failures) && a.writer_report == b.writer_report &&
           a.quality_request == b.quality_request && a.selected_attempt == b.selected_attempt && a.profile == b.profile &&
           a.policy == b.policy && a.audio_requested == b.audio_requested;
}

RecordingReport attach_encoder_choice(RecordingReport report, const SelectedEncoderAttempt& attempt,
                                      std::vector<AttemptFailure> failures) {
    report.selected_attempt = attempt;
    // An empty list still sets the optional.
    report.attempt_failures = std::move(failures);
    return report;
}

core::json::Tree encoder_attempt_json(const SelectedEncoderAttempt& attempt, EncoderPolicy policy) {
    core::json::Tree out = core::json::Tree::object();
    // The session passes the number of failures, so after two failed attempts this is 2, and 0
    // when the first succeeds.
    out["attempt"] = attempt.attempt;
    out["codec"] = stream_codec_text(StreamCodec::h264);
    out["input"] = video_input_text(attempt.step.input);
    out["requirement"] = encoder_requirement_text(attempt.step.requirement);
    out["policy"] = encoder_policy_text(policy);
    return out;
}

}  // namespace brivanta::recording
