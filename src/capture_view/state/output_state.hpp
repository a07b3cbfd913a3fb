#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "selection_finish/style.hpp"
#include "settings/selection_style_memory.hpp"
#include "settings/selection_style_store.hpp"

// What an output of the capture view looks like and what it last told: the selection finish with
// the look remembered per preset and the current preset, the finish's save state across captures,
// and the status line in the interface language.
namespace brivanta::capture_view {

class OutputState {
public:
    const settings::SelectionFinishStyle& finish_style() const { return finish_style_; }
    const settings::PresetTable& finish_looks() const { return finish_looks_; }
    std::uint8_t finish_preset() const { return finish_preset_; }
    // The finish as loaded, standing as saved.
    void load_finish(const settings::SelectionFinishStyle& style, const settings::PresetTable& looks, std::uint8_t preset) {
        finish_style_ = style;
        finish_looks_ = looks;
        finish_preset_ = preset;
    }
    // An edit of the finish: the style, its preset, and the style kept as that preset's look.
    void choose_finish(settings::SelectionFinishStyle style, std::uint8_t preset) {
        selection_finish::sanitize_selection_finish_style(finish_looks_, static_cast<selection_finish::SelectionFinishPreset>(preset),
                                                          style);
        finish_style_ = style;
        finish_preset_ = preset;
    }
    void set_finish_style(const settings::SelectionFinishStyle& style) { finish_style_ = style; }
    void set_finish_look(std::uint8_t preset, const settings::SelectionFinishStyle& look) { finish_looks_[preset] = look; }

    // 2 (`settings::kFinishSaved`) while the finish stands as loaded or saved; a colour edit that
    // switched the shadow (0) or the border (1) on marks that switch as the view's own.
    std::uint8_t finish_save_state() const { return finish_save_state_; }
    void mark_switch_turned_on(std::uint8_t part) { finish_save_state_ = part; }
    void finish_saved() { finish_save_state_ = settings::kFinishSaved; }

    const std::string& status_message() const { return status_message_; }
    void set_status_message(std::string text) { status_message_ = std::move(text); }
    void clear_status() { status_message_.clear(); }
    // Adds a notice after what the line already tells, two spaces apart.
    void append_status_notice(const std::string& notice) {
        if (!status_message_.empty()) status_message_ += "  ";
        status_message_ += notice;
    }

private:
    settings::SelectionFinishStyle finish_style_;
    settings::PresetTable finish_looks_{};
    std::uint8_t finish_preset_ = 0;
    std::uint8_t finish_save_state_ = settings::kFinishSaved;
    std::string status_message_;
};

}  // namespace brivanta::capture_view
