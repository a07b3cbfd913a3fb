#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "core/bilingual_text.hpp"
#include "core/error.hpp"
#include "long_clip/long_document.hpp"
#include "long_clip/long_frame.hpp"
#include "long_clip/seam_alignment.hpp"
#include "long_clip/seam_motion.hpp"
#include "long_clip/stitch_content.hpp"

namespace brivanta::long_clip {

struct LongStitchConfig {
    std::optional<std::uint32_t> leading_band;   // lines at the top (left) that never scroll
    std::optional<std::uint32_t> trailing_band;  // lines at the bottom (right) that never scroll
    bool horizontal = false;
    bool detect_fixed_bands_enabled = false;
};

// What one frame changes and an undo restores.
struct LongStitchState {
    std::vector<LongStrip> strips;
    // Per strip, the document line where line 0 of the captured frame its lines come from lies.
    std::vector<std::int64_t> frame_origins;
    std::vector<MotionSample> motion_history;
    StaticChromeState chrome;
    LongFrame last_frame;
    std::shared_ptr<const GreyLines> last_grey;
    std::uint32_t viewport_start = 0;
    std::uint32_t extent = 0;
    std::uint32_t accepted_frames = 0;
};

// Two sets of scratch arrays (whole frame, content window) behind one lock, shared by every
// copy of a stitcher.
struct SharedSeamWorkspace {
    std::mutex lock;
    SeamWorkspace whole;
    SeamWorkspace window;
};

struct StitchMatchQuality {
    double error = 0;
    double matched_ratio = 0;
    bool unique = false;
    double overlap_ratio = 0;
};

enum class StitchOutcome : std::uint8_t { Unchanged = 0, ViewportOnly = 1, Added = 2, Rejected = 3, Limit = 4 };
const char* stitch_outcome_name(StitchOutcome outcome);

struct StitchStep {
    std::optional<core::BilingualText> note;
    std::optional<StitchMatchQuality> quality;
    image::PixelRect viewport;
    std::int32_t displacement = 0;
    std::uint32_t added = 0;
    StitchOutcome outcome = StitchOutcome::Unchanged;
};

// The growing long image of one capture run: created from the run's first frame, fed every
// later frame, handed out as documents that share the frames.
class LongStitcher {
public:
    static core::Result<LongStitcher> start(LongFrame first, const LongStitchConfig& config);

    core::Result<StitchStep> stitch_next_frame(const LongFrame& frame);
    LongDocument document() const;
    // Restores the state before the last frame that moved the viewport or grew the image; false
    // when there is nothing to undo (only one step can be undone).
    bool undo();

    const LongStitchState& state() const { return state_; }
    std::uint32_t document_width() const { return document_width_; }
    std::uint32_t document_height() const { return document_height_; }

private:
    LongStitcher() = default;
    image::PixelRect viewport_rect() const;
    void follow_extent();

    LongStitchState state_;
    std::optional<LongStitchState> undo_slot_;
    std::shared_ptr<SharedSeamWorkspace> workspace_;
    LongStitchConfig config_;
    std::uint32_t document_width_ = 0;
    std::uint32_t document_height_ = 0;
    std::uint32_t cross_length_ = 0;
    std::uint32_t content_length_ = 0;
};

// Strips and origins cut to document lines [a, b) and moved so that a becomes line 0; a strip
// that lost lines gets its kept lines as a compact frame of their own.
struct TrimmedStrips {
    std::vector<LongStrip> strips;
    std::vector<std::int64_t> frame_origins;
};
TrimmedStrips trim_long_strips(const std::vector<LongStrip>& strips, const std::vector<std::int64_t>& frame_origins,
                               std::uint32_t a, std::uint32_t b, bool horizontal);

}  // namespace brivanta::long_clip
