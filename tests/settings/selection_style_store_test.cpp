#include <gtest/gtest.h>

#include "settings/selection_style_store.hpp"
#include "support/file_text.hpp"
#include "support/temp_data_dir.hpp"

namespace brivanta::settings {
namespace {

TEST(SelectionStyleStore, ReadsColoursOnlyInTheirOneForm) {
    struct Case { const char* text; std::optional<std::uint32_t> want; };
    const Case cases[] = {
        {"ff112233", 0xff112233}, {"#FF112233", 0xff112233}, {"0xff112233", 0xff112233},
        {"112233", std::nullopt}, {"0x+f112233", std::nullopt}, {"gg112233", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parse_selection_color(c.text), c.want);
    }
}

TEST(SelectionStyleStore, LooksApplyOnlyValuesInRange) {
    const SelectionFinishStyle base;
    auto style = style_fields_from_look(base, Json::parse(R"({"corner_radius": 80, "shadow_color": "#11223344",
        "border_color": "123456", "shadow_blur": "x", "corner_enabled": true, "border_thickness": 3})"));
    EXPECT_EQ(style.corner_radius, 12.0f);
    EXPECT_EQ(style.shadow_color, 0x11223344u);
    EXPECT_EQ(style.border_color, 0xFFFFFFFFu);
    EXPECT_EQ(style.shadow_blur, 10.0f);
    EXPECT_EQ(style.border_thickness, 3.0f);
    EXPECT_EQ(style.corner, 1);
    // A round trip through the stored form keeps every field.
    EXPECT_EQ(style_fields_from_look(base, style_fields_value(style)), style);
}

TEST(SelectionStyleStore, LoadsCurrentLooksAndPreset) {
    testing::TempDataDir dir;
    PresetTable built_in{};
    built_in[2].shadow = 1;
    testing::write_file(dir.path() / "selection-style.json", R"({"preset": "card",
        "current": {"border_enabled": true, "border_thickness": 0},
        "looks": {"raw": {"corner_enabled": true}, "card": {"shadow_blur": 20}, "other": {}}})");
    const auto state = load_selection_style(dir.path(), built_in);
    EXPECT_EQ(state.preset_index, 2u);
    EXPECT_TRUE(state.had_looks);
    EXPECT_EQ(state.current.border, 1);
    EXPECT_EQ(state.current.border_thickness, 1.0f);  // clamped: a border is at least 1 wide
    EXPECT_EQ(state.presets[0], built_in[0]);
    EXPECT_EQ(state.presets[2].shadow_blur, 20.0f);
    EXPECT_EQ(state.presets[2].shadow, 1);  // a flag the look leaves out keeps the preset's value
    const auto file = selection_file_from_style(state.current, state.preset_index, state.presets);
    EXPECT_EQ(file.preset, "card");
    EXPECT_EQ(file.looks->size(), 4u);
    EXPECT_FALSE(file.looks->contains("raw"));
}

}  // namespace
}  // namespace brivanta::settings
