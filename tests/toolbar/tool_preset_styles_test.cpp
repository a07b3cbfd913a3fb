/*
 * Checks how JSON tool records become annotation styles. Each case goes through read(), which
 * parses the text into a PresetsFile and hands it to read_tool_preset_styles with a fixed font
 * catalogue, so results do not depend on installed fonts. A bad value falls back on its own while
 * its neighbours in the record are kept.
 */
#include <gtest/gtest.h>

#include "annotation/tool_styles.hpp"
#include "toolbar/tool_preset_styles.hpp"

namespace brivanta::toolbar {
namespace {

using annotation::HighlighterBlend;

const FontCatalogue kFonts{[](std::string_view name) -> std::optional<std::uint64_t> {
                               if (name == "Noto Serif") return 2;
                               return std::nullopt;
                           },
                           3};

std::map<Tool, AnnotationStyle> read(std::string_view json) {
    settings::PresetsFile file;
    file.tools = settings::Json::parse(json);
    return read_tool_preset_styles(file, kFonts);
}

TEST(ToolPresetStyles, EmptyRecordsTakeTheReaderBase) {
    const auto styles = read(R"({"highlighter": {}, "lasso": {"width": 9}})");
    ASSERT_EQ(styles.size(), 1u);
    const auto& h = styles.at(Tool::Highlighter);
    EXPECT_EQ(h.color, 0xFFD43Bu);
    EXPECT_EQ(h.width, 24);
    EXPECT_FLOAT_EQ(h.opacity, 0.35f);
    EXPECT_EQ(h.highlighter_blend, HighlighterBlend::Alpha);
    // The reader's base is not the built-in style: an empty record gives Alpha at 0.35, the
    // built-in one Multiply at 1, so one cannot stand in for the other.
    const auto builtin = annotation::tool_default_style(Tool::Highlighter);
    EXPECT_EQ(builtin.highlighter_blend, HighlighterBlend::Multiply);
    EXPECT_EQ(builtin.opacity, 1);
    EXPECT_EQ(annotation::tool_default_style(Tool::Spotlight).color, 0xFFFFFFu);
}

TEST(ToolPresetStyles, RangeChecksFallBackOneValueAtATime) {
    const auto styles = read(R"({
        "pen": {"width": 0.1, "color": "0xFF0000", "block_size": 1, "font_family": "Noto Serif"},
        "localFill": {"width": 60, "color": "#F00"},
        "spotlight": {"width": 0, "color": "#ff0000"},
        "mosaic": {"effect_radius": 12, "block_size": 129},
        "rectangle": {"effect_radius": 12, "rectangle_radii": [1, 2, 3, 4], "color": "FF0000 "},
        "ellipse": {"rectangle_radii": [1, 2, 3, 4], "font_family": "Nowhere Sans", "text_alignment": "middle"},
        "text": {"font_family": "microsoft yahei ui", "text_alignment": "right", "arrow_head": "dart"}})");
    // Width 0.1 and block size 1 are refused and become 4 and 16, while the colour and font of the
    // same record still apply.
    EXPECT_EQ(styles.at(Tool::Pen).width, 4);
    EXPECT_EQ(styles.at(Tool::Pen).color, 0xFF0000u);
    EXPECT_EQ(styles.at(Tool::Pen).block_size, 16u);
    EXPECT_EQ(styles.at(Tool::Pen).text.font.index, 2u);
    // 60 is replaced by 10 rather than clamped to a limit, and the three-digit #F00 is not
    // expanded.
    EXPECT_EQ(styles.at(Tool::LocalFill).width, 10);
    EXPECT_EQ(styles.at(Tool::LocalFill).color, 0xFF4B5Cu);
    // Zero is accepted here though 0.1 is refused for the pen, so the lower width limit depends on
    // the tool.
    EXPECT_EQ(styles.at(Tool::Spotlight).width, 0);
    EXPECT_EQ(styles.at(Tool::Spotlight).color, 0xFF0000u);
    EXPECT_EQ(styles.at(Tool::Mosaic).effect_radius, 12);
    EXPECT_EQ(styles.at(Tool::Mosaic).block_size, 16u);
    // A radius of 12 is kept for Mosaic but reads 0 here, and the trailing space makes the whole
    // colour invalid.
    EXPECT_EQ(styles.at(Tool::Rectangle).effect_radius, 0);
    EXPECT_EQ(styles.at(Tool::Rectangle).rectangle_radii, (std::array{1.0f, 2.0f, 3.0f, 4.0f}));
    EXPECT_EQ(styles.at(Tool::Rectangle).color, 0xFF4B5Cu);
    EXPECT_FALSE(styles.at(Tool::Ellipse).rectangle_radii);
    EXPECT_EQ(styles.at(Tool::Ellipse).text.font.index, 0u);
    EXPECT_EQ(styles.at(Tool::Ellipse).text.alignment, annotation::TextAlignment::Left);
    EXPECT_EQ(styles.at(Tool::Text).text.font.index, 0u);
    EXPECT_EQ(styles.at(Tool::Text).text.alignment, annotation::TextAlignment::Right);
    EXPECT_EQ(styles.at(Tool::Text).arrow_head, annotation::ArrowHead::Dart);
}

}  // namespace
}  // namespace brivanta::toolbar
