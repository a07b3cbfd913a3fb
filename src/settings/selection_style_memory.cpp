/*
 * Derives the style a view starts with from the loaded state, and saves the view's edits by a
 * three-way merge. The three sides are the view's choice, the record of what it last loaded or
 * saved, and the file as it is now; comparing view with record tells which values the user
 * changed. A save cleans the view's style, leaves early if nothing changed, then locks, reads,
 * merges and writes. At the end the record takes the merged state and becomes the base of the next
 * comparison.
 */
#include "settings/selection_style_memory.hpp"

#include <algorithm>
#include <cmath>

namespace brivanta::settings {
namespace {

// Slots of the preset table, which must follow the order of kPresetNames.
constexpr std::size_t kCard = 2;
constexpr std::size_t kStroke = 3;
constexpr std::size_t kWindow = 4;

// A value the view changed since the last load or save wins; any other takes the file's.
template <class T>
T merged(const T& view, const T& record, const T& file) {
    // With a record of 12 and a file of 20, a view still at 12 gives 20, while a view at 16 gives
    // 16.
    return view != record ? view : file;
}

// Replaces NaN and infinity with the record's value before clamping. Clamping alone would turn NaN
// into 0 and infinity into the upper limit, and the merge would then save that as a user's change.
SelectionFinishStyle finite_over(SelectionFinishStyle style, const SelectionFinishStyle& record) {
    for (auto field : {&SelectionFinishStyle::corner_radius, &SelectionFinishStyle::shadow_blur,
                       &SelectionFinishStyle::shadow_opacity, &SelectionFinishStyle::border_thickness}) {
        if (!std::isfinite(style.*field)) style.*field = record.*field;
    }
    clamp_selection_finish_style(style);
    return style;
}

SelectionFinishStyle clamped(SelectionFinishStyle style) {
    clamp_selection_finish_style(style);
    return style;
}

FinishStyleChoice merge_choice(const FinishStyleChoice& view, const SelectionStyleState& record,
                               const SelectionStyleState& file, std::uint8_t save_state) {
    FinishStyleChoice out;
    for (std::size_t i = 0; i < kPresetCount; ++i) {
        // A look merges as one value: changing a single number in it takes the view's whole look
        // for that slot.
        out.table[i] = clamped(merged(view.table[i], record.presets[i], file.presets[i]));
    }
    const auto& mine = view.style;
    const auto& base = record.current;
    const auto& theirs = file.current;
    auto& style = out.style;
    style.corner = merged(mine.corner, base.corner, theirs.corner);
    style.corner_radius = merged(mine.corner_radius, base.corner_radius, theirs.corner_radius);
    style.shadow_color = merged(mine.shadow_color, base.shadow_color, theirs.shadow_color);
    style.border_color = merged(mine.border_color, base.border_color, theirs.border_color);
    style.border_thickness = merged(mine.border_thickness, base.border_thickness, theirs.border_thickness);
    style.border_inside = merged(mine.border_inside, base.border_inside, theirs.border_inside);
    style.remember = merged(mine.remember, base.remember, theirs.remember);
    out.preset_index = merged(view.preset_index, record.preset_index, file.preset_index);

    // The shadow's blur and opacity belong together after a colour edit switched the shadow on:
    // the look the user saw is written whole.
    const bool blur_changed = mine.shadow_blur != base.shadow_blur;
    const bool opacity_changed = mine.shadow_opacity != base.shadow_opacity;
    // Example: the record has blur 10 and opacity 0.5, the view blur 20 and opacity 0.5, the file
    // blur 30 and opacity 0.8. Field by field this would give 20 with 0.8, a shadow nobody saw;
    // here it gives 20 with 0.5.
    if (save_state == 0 && (blur_changed || opacity_changed)) {
        style.shadow_blur = mine.shadow_blur;
        style.shadow_opacity = mine.shadow_opacity;
    } else {
        style.shadow_blur = merged(mine.shadow_blur, base.shadow_blur, theirs.shadow_blur);
        style.shadow_opacity = merged(mine.shadow_opacity, base.shadow_opacity, theirs.shadow_opacity);
    }

    // The switches are the view's, unless the view saved before and touched neither them nor the
    // preset since: then another process's choice stands.
    const bool untouched = save_state == kFinishSaved && view.preset_index == record.preset_index &&
                           mine.shadow == base.shadow && mine.border == base.border &&
                           (mine.remember == 0 || base.remember != 0);
    // A save state of 0 or 1 makes `untouched` false, so the view's switches are written even
    // where they equal the record. Turning `remember` on counts as touching them too.
    style.shadow = untouched ? theirs.shadow : mine.shadow;
    style.border = untouched ? theirs.border : mine.border;
    // Runs after the merge because values from two sides can clash, such as the border switched on
    // by one and a thickness of 0 from the other, which becomes 1.
    clamp_selection_finish_style(style);
    return out;
}

}  // namespace

FinishStyleChoice derive_finish_style(const SelectionStyleState& record) {
    FinishStyleChoice out;
    // Keeps an index beyond the table from reading past its end.
    const std::size_t stored = std::min(record.preset_index, kPresetCount - 1);
    // With stored looks the slot decides and `record.current` is not used.
    if (record.had_looks) {
        out.style = record.presets[stored];
        out.preset_index = stored;
    } else {
        out.style = clamped(record.current);
        if (out.style.shadow && out.style.border) out.preset_index = kWindow;
        else if (out.style.shadow) out.preset_index = kCard;
        else if (out.style.border) out.preset_index = kStroke;
        else out.preset_index = stored;
    }
    out.table = record.presets;
    out.style = clamped(out.style);
    // Comes after the table copy, which would otherwise overwrite the chosen slot with the stored
    // look.
    out.table[out.preset_index] = out.style;
    return out;
}

core::Result<bool> save_selection_style(const std::filesystem::path& data_dir, SelectionStyleState& record,
                                        const FinishStyleChoice& choice, std::uint8_t save_state,
                                        const PresetTable& built_in) {
    FinishStyleChoice view = choice;
    view.style = finite_over(choice.style, record.current);
    // Compared after the cleaning, so a number that was merely replaced by the record's value does
    // not count as a change.
    if (view.style == record.current && view.preset_index == record.preset_index && view.table == record.presets) {
        return false;
    }
    const auto spec = selection_style_spec(data_dir, built_in);
    // Taken before the read and kept in scope past the write; otherwise another process could save
    // in between and its changes would be lost.
    BRIVANTA_TRY(auto lock, core::lock_store_file(spec.path));
    // The stored value stays at hand beside its decoded form: the merge works on the decoded
    // state, while record_over_stored needs the stored value too.
    BRIVANTA_TRY(auto stored, core::load_store_value_held(spec.value_spec()));
    BRIVANTA_TRY(auto stored_file, spec.record_of(stored));
    const auto file = selection_style_state(stored_file, built_in);

    const auto result = merge_choice(view, record, file, save_state);
    SelectionStyleState written{result.table, result.style, result.preset_index, true};
    const bool differs = written != file;
    if (differs) {
        const auto record_file = selection_file_from_style(result.style, result.preset_index, result.table);
        BRIVANTA_TRY(auto tree, core::record_over_stored(spec, record_file, stored));
        BRIVANTA_TRY(auto text, core::encode_store_value(spec.value_spec(), tree));
        BRIVANTA_TRY_VOID(core::write_store_text(spec.path, text));
    }
    // Also done when nothing was written, since the file may hold another process's changes that
    // the next merge must take as its base.
    record = written;
    return differs;
}

}  // namespace brivanta::settings
