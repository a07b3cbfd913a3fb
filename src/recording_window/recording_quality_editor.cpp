/*
 * Derives which advanced-quality inputs are enabled from the draft's modes, and throws away a
 * resolved text once it no longer fits its key. Enabling runs one way: wanted_rows builds a bit
 * mask from the draft, and update_rows stores it and hands back the difference. reset takes the
 * same path.
 */
#include "recording_window/recording_quality_editor.hpp"

namespace brivanta::recording_window {

bool advanced_quality_available(WindowPhase phase, bool experiments, Preset preset) {
    return phase == WindowPhase::ready && experiments && preset != Preset::gif;
}

std::uint8_t RecordingQualityEditor::wanted_rows(bool available) const {
    if (!available || !draft_.enabled) return 0;
    const auto bit = [](QualityRow row, bool on) {
        return static_cast<std::uint8_t>(on ? 1u << static_cast<unsigned>(row) : 0u);
    };
    const bool size = draft_.size == SetMode::set;
    return static_cast<std::uint8_t>(
        bit(QualityRow::width, size) | bit(QualityRow::height, size) | bit(QualityRow::mean, draft_.mean == SetMode::set) |
        bit(QualityRow::speed, draft_.speed == SetMode::set) | bit(QualityRow::peak, draft_.peak == ClearableMode::set) |
        bit(QualityRow::buffer, draft_.buffer == ClearableMode::set) | bit(QualityRow::gop, draft_.gop == ClearableMode::set));
}

std::uint8_t RecordingQualityEditor::update_rows(bool available) {
    const std::uint8_t wanted = wanted_rows(available);
    // Compared before the store, since the old mask is gone afterwards: going from 0b0011 to
    // 0b0110 answers 0b0101.
    const auto changed = static_cast<std::uint8_t>(wanted ^ row_mask_);
    row_mask_ = wanted;
    return changed;
}

std::uint8_t RecordingQualityEditor::reset() {
    draft_ = RecordingQualityDraft{};
    resolved_.reset();
    validation_.reset();
    return update_rows(false);
}

void RecordingQualityEditor::invalidate_resolution(const QualityResolutionKey& key) {
    // With no key stored yet nothing matches, so the first call clears and records.
    if (key_ && *key_ == key) return;
    resolved_.reset();
    key_ = key;
}

}  // namespace brivanta::recording_window
