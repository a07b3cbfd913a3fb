/*
 * Checks how tool styles are saved as preset records and read back. A JSON record becomes
 * PresetFields, with defaults for missing keys, and style_from_preset combines those fields with a
 * base style and a font catalogue. preset_fields_of goes the other way, and the last test joins
 * both directions.
 */
#include <gtest/gtest.h>

#include <vector>

#include "annotation/style_presets.hpp"
#include "annotation/tool_styles.hpp"
#include "core/json/description.hpp"
#include "core/json/tree_writer.hpp"

namespace brivanta::annotation {
namespace {

using core::json::read_tree_value;
using Json = core::json::Tree;

// A fixed lookup that knows one name keeps the results independent of the fonts installed.
const FontCatalogue kFonts{[](std::string_view name) -> std::optional<std::uint64_t> {
                               if (name == "Noto Serif") return 2;
                               return std::nullopt;
                           },
                           3};

Json parse(const char* text) { return Json::parse(text); }

TEST(StylePresets, AnEmptyRecordReadsAsThePenStyle) {
    auto preset = read_tree_value<PresetFields>(Json::object());
    ASSERT_TRUE(preset);
    // The default colour has no leading "#", although preset_fields_of writes one.
    EXPECT_EQ(preset->color, "ff4b5c");
    EXPECT_EQ(preset->block_size, 16u);
    EXPECT_FALSE(preset->rectangle_radii);
    const AnnotationStyle pen = style_from_preset(Tool::Pen, *preset, preset_reader_base_style(Tool::Pen), kFonts);
    EXPECT_TRUE(annotation_style_equals(pen, tool_default_style(Tool::Pen)));
}

TEST(StylePresets, TheRecordChecksEveryElement) {
    struct Case { const char* name; const char* json; bool ok; };
    // A whole number is accepted for a float, but a fraction or a negative is refused for
    // block_size, whose largest value here is 2^32 − 1. Null is allowed for the optional fields
    // and not for radius. A radii list needs exactly four numbers, and an unknown key is ignored
    // whatever its value.
    const Case cases[] = {
        {"width as integer", R"({"width": 5})", true},
        {"width as text", R"({"width": "5"})", false},
        {"block_size -1", R"({"block_size": -1})", false},
        {"block_size 16.5", R"({"block_size": 16.5})", false},
        {"block_size max", R"({"block_size": 4294967295})", true},
        {"three radii", R"({"rectangle_radii": [1, 2, 3]})", false},
        {"five radii", R"({"rectangle_radii": [1, 2, 3, 4, 5]})", false},
        {"four radii", R"({"rectangle_radii": [1, 2, 3, 4]})", true},
        {"null radii", R"({"rectangle_radii": null})", true},
        {"effect_radius null", R"({"effect_radius": null})", true},
        {"radius null", R"({"radius": null})", false},
        {"fontSize is unknown", R"({"fontSize": "x"})", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(read_tree_value<PresetFields>(parse(c.json)).has_value(), c.ok);
    }
    // Integers in the JSON arrive as floats, both inside the list and as a single value.
    auto radii = read_tree_value<PresetFields>(parse(R"({"rectangle_radii": [1, 2, 3, 4], "width": 5})"));
    ASSERT_TRUE(radii);
    EXPECT_EQ(*radii->rectangle_radii, (std::vector<float>{1, 2, 3, 4}));
    EXPECT_EQ(radii->width, 5.0f);
}

TEST(StylePresets, ColoursAndStoredFormRoundTrip) {
    EXPECT_EQ(parse_preset_color("#ff0000"), 0xFF0000u);
    EXPECT_EQ(parse_preset_color("0XaBcDeF"), 0xABCDEFu);
    // Six hex digits must follow the prefix: three or seven are refused, and so are a trailing
    // space and a prefix alone.
    for (const auto bad : {"#F00", "FF0000 ", "#GG0000", "", "0x", "#FF00000"}) EXPECT_FALSE(parse_preset_color(bad)) << bad;
    AnnotationStyle style = tool_default_style(Tool::Text);
    style.color = 0x123456;
    style.font_size = 40;
    style.text.alignment = TextAlignment::Center;
    style.text.background = true;
    EXPECT_EQ(preset_fields_of(style).color, "#123456");
    // The record is read over the base style of the tool it was written from, and the result must
    // equal the style before saving.
    const auto back = style_from_preset(Tool::Text, preset_fields_of(style), preset_reader_base_style(Tool::Text), kFonts);
    EXPECT_TRUE(annotation_style_equals(back, style));
}

}  // namespace
}  // namespace brivanta::annotation
