/*
 * Holds the stored form of an annotation, its style and its group membership, and describes to the
 * JSON layer how each member maps to a key. The style inherits its text look members from a base
 * struct, and its key list is joined from three parts that pair live style members with stored
 * ones. The describe overloads are constexpr and chosen by the Type tag of the record. Equality
 * compares member by member, down through the nested style and rich text.
 */
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "pin/rich_text_wire.hpp"
#include "pin/style_wire.hpp"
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
    // Absent radii differ from four zeros: absent writes no key, while zeros write an array of
    // four numbers.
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

// The two membership members of a WireObject on their own, stored under the same keys.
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
    // A NaN in the style, or in the rotation, a point or a region, makes an object unequal even to
    // its own copy.
    WireStyle style;
    std::string text;
    float rotation = 0.0F;
    // Absent and empty are different values here: the first is written as null, the second as [].
    std::optional<std::vector<std::array<float, 4>>> fill_regions;
    std::optional<std::vector<std::array<float, 4>>> effect_regions;
    bool effect_managed = false;
    // With no value the rich key is left out instead of being written as null.
    std::optional<WireRichText> rich;
    friend bool operator==(const WireObject&, const WireObject&) = default;
};

// The style's keys in stored order.
inline constexpr auto kWireStyleKeys = std::tuple_cat(
    std::tuple{
        annotation::style_key<&annotation::AnnotationStyle::color>(&WireStyle::color),
        annotation::style_key<&annotation::AnnotationStyle::width>(&WireStyle::width),
        annotation::style_key<&annotation::AnnotationStyle::block_size>(&WireStyle::block_size),
        annotation::style_key<&annotation::AnnotationStyle::opacity>(&WireStyle::opacity),
        annotation::style_key<&annotation::AnnotationStyle::filled>(&WireStyle::filled),
        annotation::style_key<&annotation::AnnotationStyle::radius>(&WireStyle::radius),
        annotation::style_key<&annotation::AnnotationStyle::effect_radius>(&WireStyle::effect_radius),
        annotation::style_key<&annotation::AnnotationStyle::rectangle_radii>(&WireStyle::rectangle_radii),
    },
    kTextLookKeys,
    std::tuple{
        annotation::style_key<&annotation::AnnotationStyle::arrow_head>(&WireStyle::arrow_head),
        annotation::style_key<&annotation::AnnotationStyle::arrow_start>(&WireStyle::arrow_start),
        annotation::style_key<&annotation::AnnotationStyle::arrow_end>(&WireStyle::arrow_end),
        annotation::style_key<&annotation::AnnotationStyle::dashed>(&WireStyle::dashed),
        annotation::style_key<&annotation::AnnotationStyle::pencil_smooth>(&WireStyle::pencil_smooth),
        annotation::style_key<&annotation::AnnotationStyle::polyline_smooth>(&WireStyle::polyline_smooth),
        annotation::style_key<&annotation::AnnotationStyle::highlighter_blend>(&WireStyle::highlighter_blend),
        annotation::style_key<&annotation::AnnotationStyle::highlighter_shape>(&WireStyle::highlighter_shape),
    });
// Checks the joined list, so a value that stands both in kTextLookKeys and in a tuple beside it
// stops the build.
static_assert(annotation::keys_store_each_value_once(kWireStyleKeys));

// The fields come from kWireStyleKeys, so a new style key is added to that list and not here.
constexpr auto describe(Type<WireStyle>) {
    return record("WireStyle", UnknownKeys::skip, pin_style_fields(kWireStyleKeys));
}

constexpr auto describe(Type<WireGroupMembership>) {
    using M = WireGroupMembership;
    // Keys and presences match kMembershipFields in wire_object.cpp and have to stay equal to
    // them.
    return record("WireGroupMembership", UnknownKeys::skip, field("group", &M::group, Presence::optional),
                  field("nestedGroups", &M::nested_groups, Presence::defaulted, Write::unless_empty));
}

constexpr auto describe(Type<WireObject>) {
    using O = WireObject;
    // Same keys, order and presences as kObjectFields in wire_object.cpp. Of the optional members,
    // only nestedGroups and rich carry unless_empty, just as write_wire_object leaves out only
    // these two.
    return record("WireObject", UnknownKeys::skip, field("group", &O::group, Presence::optional),
                  field("nestedGroups", &O::nested_groups, Presence::defaulted, Write::unless_empty),
                  field("tool", &O::tool), field("points", &O::points), field("style", &O::style),
                  field("text", &O::text), field("rotation", &O::rotation),
                  field("fillRegions", &O::fill_regions, Presence::optional),
                  field("effectRegions", &O::effect_regions, Presence::optional),
                  field("effectManaged", &O::effect_managed),
                  field<WireRichTextCodec>("rich", &O::rich, Presence::defaulted, Write::unless_empty));
}

}  // namespace brivanta::pin
