/*
 * Reduces a stitcher step to its added line count or an error, so callers need not handle each
 * outcome.
 */
#include "long_clip/stitch_stream.hpp"

namespace brivanta::long_clip {

core::Result<std::uint32_t> push_stitch_frame(LongStitcher& stitcher, const LongFrame& frame) {
    BRIVANTA_TRY(auto step, stitcher.stitch_next_frame(frame));
    switch (step.outcome) {
    case StitchOutcome::Unchanged:
    case StitchOutcome::ViewportOnly:
    case StitchOutcome::Added:
        return step.added;
    case StitchOutcome::Rejected:
    case StitchOutcome::Limit:
        break;
    }
    // Limit maps to a budget error and Rejected to bad_input; an absent note becomes a
    // default-constructed text.
    const auto kind = step.outcome == StitchOutcome::Limit ? core::ErrorKind::budget : core::ErrorKind::bad_input;
    return core::Error(kind, step.note.value_or(core::BilingualText{}));
}

}  // namespace brivanta::long_clip
