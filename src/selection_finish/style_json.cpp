#include "selection_finish/style_json.hpp"

namespace brivanta::selection_finish {

SelectionFinishStyleRecord style_record(const SelectionFinishStyle& style) {
    return {style.corner != 0,  style.corner_radius,    style.shadow != 0,        style.shadow_color,
            style.shadow_blur,  style.shadow_opacity,   style.border != 0,        style.border_color,
            style.border_thickness, style.border_inside != 0, style.remember != 0};
}

SelectionFinishStyle style_from_record(const SelectionFinishStyleRecord& record) {
    const auto flag = [](bool on) -> std::uint8_t { return on ? 1 : 0; };
    return {record.corner_radius,        record.shadow_color,          record.shadow_blur,
            record.shadow_opacity,       record.border_color,          record.border_thickness,
            flag(record.corner_enabled), flag(record.shadow_enabled),  flag(record.border_enabled),
            flag(record.border_inside),  flag(record.remember_enabled)};
}

std::string write_selection_finish_style_json(const SelectionFinishStyle& style) {
    return core::json::write_text(style_record(style));
}

core::json::ReadResult<SelectionFinishStyle> read_selection_finish_style_json(std::string_view text) {
    BRIVANTA_TRY(const auto record, core::json::read_text<SelectionFinishStyleRecord>(text, core::json::InputKind::text));
    return style_from_record(record);
}

}  // namespace brivanta::selection_finish
