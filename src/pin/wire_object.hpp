#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "pin/rich_text_wire.hpp"
#include "pin/text_look_wire.hpp"
#include "pin/wire_read.hpp"

namespace brivanta::pin {

// The stored style of an annotation. Name-valued keys are kept as read; which names are valid is
// decided when the record becomes a live style.
struct WireStyle : WireTextLook {
    std::uint32_t color = 0;
    float width = 0.0F;
    std::uint32_t block_size = 0;
    float opacity = 0.0F;
    bool filled = false;
    float radius = 0.0F;
    float effect_radius = 0.0F;
    std::optional<std::array<float, 4>> rectangle_radii;
    std::string arrow_head;
    bool arrow_start = false;
    bool arrow_end = false;
    bool dashed = false;
    bool pencil_smooth = false;
    bool polyline_smooth = false;
    std::string highlighter_blend;
    std::string highlighter_shape;
    // Floats compare as numbers: a NaN never equals.
    friend bool operator==(const WireStyle&, const WireStyle&) = default;
};

struct WireGroupMembership {
    std::optional<std::uint64_t> group;
    std::vector<std::uint64_t> nested_groups;
    friend bool operator==(const WireGroupMembership&, const WireGroupMembership&) = default;
};

// One annotation with its group membership; identities travel in the history.
struct WireObject {
    std::optional<std::uint64_t> group;
    std::vector<std::uint64_t> nested_groups;
    std::string tool;
    std::vector<std::array<float, 2>> points;
    WireStyle style;
    std::string text;
    float rotation = 0.0F;
    std::optional<std::vector<std::array<float, 4>>> fill_regions;
    std::optional<std::vector<std::array<float, 4>>> effect_regions;
    bool effect_managed = false;
    std::optional<WireRichText> rich;
    friend bool operator==(const WireObject&, const WireObject&) = default;
};

WireReadResult<WireStyle> read_wire_style(Reader& reader);
WireReadResult<WireObject> read_wire_object(Reader& reader);
WireReadResult<WireGroupMembership> read_wire_group_membership(Reader& reader);

void write_wire_style(Writer& writer, const WireStyle& style);
void write_wire_object(Writer& writer, const WireObject& object);
void write_wire_group_membership(Writer& writer, const WireGroupMembership& membership);

}  // namespace brivanta::pin
