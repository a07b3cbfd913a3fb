#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/geometry.hpp"
#include "recording_window/recording_keys.hpp"
#include "recording_window/recording_quality_draft.hpp"

// The "Advanced quality" panel's state: the draft, which rows are enabled, and the display text
// of the last resolved request with what it was resolved for. The panel is editable only while
// the window is Ready, experiments are on and the preset is not GIF; otherwise the draft is kept
// but neither edited nor applied.
namespace brivanta::recording_window {

// What a resolved request depends on: when any part changes, the shown resolution is stale.
struct QualityResolutionKey {
    core::DesktopRect region;
    std::uint32_t fps = 0;
    Preset preset = Preset::compact_mp4;
    std::uint8_t profile = 0;
    bool experiments = false;
    friend bool operator==(const QualityResolutionKey&, const QualityResolutionKey&) = default;
};

bool advanced_quality_available(WindowPhase phase, bool experiments, Preset preset);

class RecordingQualityEditor {
public:
    const RecordingQualityDraft& draft() const { return draft_; }
    RecordingQualityDraft& draft() { return draft_; }
    // A recording uses the request only while the panel is available and the switch is on.
    bool active(bool available) const { return available && draft_.enabled; }

    // Bit i: row i is enabled. Every row is disabled unless the panel is available and the
    // switch is on; then a row follows its mode ("set" only, never "clear").
    std::uint8_t wanted_rows(bool available) const;
    // Stores the rows' enabled state; the answer has a bit set for each row whose state changed,
    // the only inputs the window tells.
    std::uint8_t update_rows(bool available);
    std::uint8_t row_mask() const { return row_mask_; }

    // Everything back to the start: empty texts, every mode inherit, the switch off, no
    // resolution or validation text, every row disabled. The answer is as `update_rows`'.
    std::uint8_t reset();

    // Keeps the resolved text only when it was resolved for exactly this key.
    void invalidate_resolution(const QualityResolutionKey& key);
    void set_resolved(std::string text) { resolved_ = std::move(text); }
    const std::optional<std::string>& resolved() const { return resolved_; }

    // Why the last start refused the draft; any change of the draft's modes or switch drops it.
    const std::optional<std::string>& validation() const { return validation_; }
    void set_validation(std::string text) { validation_ = std::move(text); }
    void drop_validation() { validation_.reset(); }

private:
    RecordingQualityDraft draft_;
    std::optional<std::string> resolved_;
    std::optional<std::string> validation_;
    std::optional<QualityResolutionKey> key_;
    std::uint8_t row_mask_ = 0;
};

}  // namespace brivanta::recording_window
