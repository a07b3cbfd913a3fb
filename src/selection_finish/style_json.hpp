#pragma once

#include <string>
#include <string_view>

#include "core/json/description.hpp"
#include "core/json/read_error.hpp"
#include "selection_finish/style.hpp"

// The style's JSON object form, as pin records and presentation metadata embed it: the eleven
// keys in field order, switches as booleans, colours as 0xAARRGGBB integers. Read strictly (every
// key required, no key twice; the array form of the eleven values in order) and unclamped:
// consumers clamp before use. Not the lenient form of selection-style.json.
namespace brivanta::selection_finish {

struct SelectionFinishStyleRecord {
    bool corner_enabled = false;
    float corner_radius = 0;
    bool shadow_enabled = false;
    std::uint32_t shadow_color = 0;
    float shadow_blur = 0;
    float shadow_opacity = 0;
    bool border_enabled = false;
    std::uint32_t border_color = 0;
    float border_thickness = 0;
    bool border_inside = false;
    bool remember_enabled = false;
    friend bool operator==(const SelectionFinishStyleRecord&, const SelectionFinishStyleRecord&) = default;
};
constexpr auto describe(core::json::Type<SelectionFinishStyleRecord>) {
    using R = SelectionFinishStyleRecord;
    using core::json::field;
    return core::json::record(
        "SelectionFinishStyle", core::json::UnknownKeys::skip, field("corner_enabled", &R::corner_enabled),
        field("corner_radius", &R::corner_radius), field("shadow_enabled", &R::shadow_enabled),
        field("shadow_color", &R::shadow_color), field("shadow_blur", &R::shadow_blur),
        field("shadow_opacity", &R::shadow_opacity), field("border_enabled", &R::border_enabled),
        field("border_color", &R::border_color), field("border_thickness", &R::border_thickness),
        field("border_inside", &R::border_inside), field("remember_enabled", &R::remember_enabled));
}

SelectionFinishStyleRecord style_record(const SelectionFinishStyle& style);
SelectionFinishStyle style_from_record(const SelectionFinishStyleRecord& record);

std::string write_selection_finish_style_json(const SelectionFinishStyle& style);
core::json::ReadResult<SelectionFinishStyle> read_selection_finish_style_json(std::string_view text);

}  // namespace brivanta::selection_finish
