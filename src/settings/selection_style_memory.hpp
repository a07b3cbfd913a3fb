#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "core/error.hpp"
#include "settings/selection_style_store.hpp"

// The capture view's side of selection-style.json: the style a capture starts with, and the
// merging save. Several capture processes (pins and the image editor embed the same view) may save
// one after another, so a save re-reads the file under the store's lock and overwrites only what
// this view changed since it loaded or last saved the file.
namespace brivanta::settings {

// What the view edits: the current style, its preset and the five remembered looks.
struct FinishStyleChoice {
    SelectionFinishStyle style;
    std::size_t preset_index = 0;
    PresetTable table{};
    friend bool operator==(const FinishStyleChoice&, const FinishStyleChoice&) = default;
};

// Where the view stands against the file: 2 after construction and every successful save; a colour
// edit that switched the shadow (0) or the border (1) on marks it, so the save writes the switch.
inline constexpr std::uint8_t kFinishSaved = 2;

// A stored table gives its preset's look; otherwise the record's style, clamped, with the preset
// its effects name (shadow and border "window", shadow "card", border "stroke", else the record's).
// The chosen preset's slot holds the style.
FinishStyleChoice derive_finish_style(const SelectionStyleState& record);

// Merges the view's changes into the file and updates `record` to what the file now holds. False
// when nothing differed (nothing written; no disk access at all when the view changed nothing);
// a lock, read or write error leaves `record` as it was. A missing or damaged file counts as the
// defaults over `built_in`.
core::Result<bool> save_selection_style(const std::filesystem::path& data_dir, SelectionStyleState& record,
                                        const FinishStyleChoice& choice, std::uint8_t save_state,
                                        const PresetTable& built_in);

}  // namespace brivanta::settings
