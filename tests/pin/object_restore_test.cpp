/*
 * Checks that annotation objects survive the trip into their stored WireObject form and back, and
 * that broken stored forms are refused with a fixed message. The round-trip tests build live
 * objects, convert them, pass the result through JSON text in write_and_read, restore it and
 * compare both the object and its rewritten form. The refusal test starts from a single rectangle
 * that restores, applies one table row to it, and holds annotation_from_wire_object and
 * check_wire_object to the same answer. Fonts are stored by name, so each restore is given a
 * function that turns names into families.
 */
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <string>

#include "annotation/history.hpp"
#include "annotation/text/format.hpp"
#include "pin/document_wire.hpp"
#include "pin/object_restore.hpp"

namespace brivanta::pin {
namespace {

using annotation::AnnotationObject;
using annotation::RegionRect;
using annotation::Tool;

annotation::SharedRegions regions(std::vector<RegionRect> list) {
    // The list is constant once shared, so copies of an object can point at the same regions
    // without one changing another's.
    return std::make_shared<const std::vector<RegionRect>>(std::move(list));
}

// A restorable object of the tool: a box, an arrow with its bend, a stroke or a text, turned.
AnnotationObject live_object(Tool tool) {
    AnnotationObject object = annotation::new_annotation_object(tool, {10.5F, 20}, {});
    // Away from 0, so a restore that loses the rotation fails the comparison.
    object.rotation = 30.5F;
    switch (tool) {
    case Tool::Arrow:
        object.points = {{10.5F, 20}, {110, 70}, {40, 90}};
        break;
    case Tool::Pen:
    case Tool::Highlighter:
    case Tool::Polyline:
    case Tool::MosaicBrush:
    case Tool::BlurBrush:
    case Tool::LocalFill:
    case Tool::PixelEraser:
        object.points = {{10.5F, 20}, {30, 25}, {60, 22.25F}, {61, 80}};
        break;
    default:
        // Opposite corners of a box 99.5 by 50, well above the one-pixel rectangle that the
        // refusal table expects to be turned down.
        object.points = {{10.5F, 20}, {110, 70}};
    }
    // The text holds a line break and a character outside ASCII, so both escaping and multi-byte
    // text go through the stored form.
    if (annotation::is_text_sized_tool(tool)) object.text = tool == Tool::Serial ? "7" : "ab\n中";
    return object;
}

// A text whose rich text uses every stored record: runs with a font and a link, a sparse
// paragraph in a table row, a table with a spanning cell, a card fill and the plain flag.
AnnotationObject rich_text_object(annotation::FontFamily font) {
    AnnotationObject object = live_object(Tool::Text);
    annotation::RichText rich;
    // Run offsets count UTF-8 bytes, not characters. In "ab\n中" the first run covers bytes 0 to 2,
    // the line break is byte 2, and the last character takes three bytes, so the second run goes
    // from 3 to 6. Changing the text in live_object means changing these ranges too.
    annotation::Run bold{0, 2, {}};
    bold.style.bold = false;
    // An index into `rich.links`, which gets its single entry further down.
    bold.style.link = 0;
    bold.style.font = font;
    annotation::Run super{3, 6, {}};
    super.style.size = 0.5F;
    super.style.baseline = annotation::Baseline::Super;
    rich.runs = {bold, super};
    // One paragraph for each of the two lines. The first keeps its defaults and only the second is
    // given values, so both a bare and a filled record are stored.
    rich.paragraphs.resize(2);
    rich.paragraphs[1].wrap = false;
    rich.paragraphs[1].indent = -64.0F;
    rich.paragraphs[1].table_row = annotation::TableRow{0, 2};
    rich.paragraphs[1].align = annotation::TextAlignment::Right;
    rich.tables = {annotation::Table{3, 0x102030, 2.5F, {{0, 1, 2, true, std::nullopt}}}};
    rich.links = {std::make_shared<const std::string>("https://example.org")};
    rich.card_fill = 0xFFFFFF;
    rich.plain = true;
    object.rich = std::make_shared<const annotation::RichText>(std::move(rich));
    return object;
}

// Every object tool once, and the forms some tools take beyond the plain one.
std::vector<AnnotationObject> objects_of_every_form(annotation::FontFamily font) {
    std::vector<AnnotationObject> objects;
    // Walks the tool numbers instead of a written list, so a new object tool below kToolCount is
    // covered without a change here.
    for (std::uint8_t value = 0; value < annotation::kToolCount; ++value) {
        const auto tool = static_cast<Tool>(value);
        if (annotation::is_object_tool(tool)) objects.push_back(live_object(tool));
    }
    AnnotationObject rounded = live_object(Tool::Rectangle);
    // The mix includes 0 and a value so small that writing it with a few fixed decimals would turn
    // it into 0.
    rounded.style.rectangle_radii = std::array<float, 4>{1, 2.5F, 0, 1e-7F};
    AnnotationObject fill = live_object(Tool::LocalFill);
    // Regions may lie at negative or fractional positions, and the list holds more than one so
    // that their order counts as well.
    fill.fill_geometry.regions = regions({{0, 0, 5, 5}, {-3.5F, 7, 0.25F, 100}});
    AnnotationObject managed = live_object(Tool::Mosaic);
    managed.rotation = 0;
    managed.effect_regions =
        annotation::EffectRegions{regions({{10, 20, 40, 30}, {60, 20, 5, 5}}), true};
    AnnotationObject unmanaged = live_object(Tool::Blur);
    // The same kind of region list as on the mosaic above but with the flag off, so the flag has
    // to be stored apart from the regions.
    unmanaged.effect_regions = annotation::EffectRegions{regions({{10, 20, 40, 30}}), false};
    AnnotationObject line = live_object(Tool::Highlighter);
    line.style.highlighter_shape = annotation::HighlighterShape::Line;
    // The line form keeps only the first two of the stroke's four points.
    line.points.resize(2);
    for (auto object : {rounded, fill, managed, unmanaged, line, rich_text_object(font)})
        objects.push_back(object);
    return objects;
}

// A style with every value away from its default, drawn from the generator.
annotation::AnnotationStyle random_style(std::mt19937& random, annotation::FontFamily font) {
    const auto real = [&](float low, float high) {
        return std::uniform_real_distribution<float>(low, high)(random);
    };
    // Gives 0 to count - 1. For the enums below the count is the number of values to draw from, so
    // a value added to an enum is not tried until its count here is raised.
    const auto pick = [&](int count) {
        return std::uniform_int_distribution<int>(0, count - 1)(random);
    };
    const auto flip = [&] { return pick(2) == 1; };
    annotation::AnnotationStyle s;
    // Cut to 24 bits, while the outline and background colours further down use all 32.
    s.color = static_cast<std::uint32_t>(random()) & 0xFFFFFF;
    s.width = real(1, 50);
    s.block_size = static_cast<std::uint32_t>(random());
    // About one style in four gets exactly 1, the upper limit, which the random range itself
    // excludes.
    s.opacity = pick(4) == 0 ? 1.0F : real(0, 1);
    s.filled = flip();
    s.radius = real(0, 100);
    // Half of the styles leave the radii unset. The others carry a 0 and a very large value, to
    // try both ends of what a stored number must hold.
    if (flip()) s.rectangle_radii = std::array<float, 4>{real(0, 9), 0, real(0, 9), 1e30F};
    s.effect_radius = real(0, 30);
    // Starts just above 0 because a font size of 0 is refused on restore.
    s.font_size = real(0.001F, 500);
    s.bold = flip();
    s.text.font = font;
    s.text.italic = flip();
    s.text.underline = flip();
    s.text.strike = flip();
    s.text.alignment = static_cast<annotation::TextAlignment>(pick(3));
    s.text.outline = flip();
    s.text.outline_color = static_cast<std::uint32_t>(random());
    s.text.outline_width = real(0, 20);
    s.text.background = flip();
    s.text.background_color = static_cast<std::uint32_t>(random());
    s.text.background_opacity = real(0, 1);
    s.text.background_radius = real(0, 40);
    s.arrow_head = static_cast<annotation::ArrowHead>(pick(3));
    s.arrow_start = flip();
    s.arrow_end = flip();
    s.dashed = flip();
    s.pencil_smooth = flip();
    s.polyline_smooth = flip();
    s.highlighter_blend = static_cast<annotation::HighlighterBlend>(pick(2));
    s.highlighter_shape = static_cast<annotation::HighlighterShape>(pick(2));
    return s;
}

// Goes through real JSON text, so the writer and reader are tested along with the conversion. A
// failed read is recorded as a test failure and gives an empty object, which spares the caller
// from using a result that holds nothing.
WireObject write_and_read(const WireObject& wire) {
    Writer writer;
    core::json::write_value(writer, wire);
    auto read = core::json::read_document<WireObject>(writer.text(), core::json::InputKind::bytes,
                                                      core::json::read_value<WireObject>);
    EXPECT_TRUE(read) << read.error().text();
    return read ? *read : WireObject{};
}

// A family other than the default where the process lists one, so names are really looked up.
annotation::FontFamily listed_font() { return {annotation::font_families().size() - 1}; }

TEST(ObjectRestore, LiveObjectsComeBackThroughTheStoredForm) {
    // Where the process lists a single family this is index 0, and the test still holds but no
    // longer tells a real lookup from the fallback.
    const annotation::FontFamily font = listed_font();
    std::uint64_t group = 3;
    for (const AnnotationObject& original : objects_of_every_form(font)) {
        SCOPED_TRACE(tool_wire_name(original.tool));
        // The first entry gets 3, {4, 5} and 30. The numbers differ within an entry, so two fields
        // swapped on the way would show up.
        const annotation::DocumentEntry entry{group, original, {group + 1, group + 2}, group * 10};
        ++group;
        const WireObject stored = write_and_read(document_entry_to_wire_object(entry));
        // The id is handed in by the caller here, beside the stored object.
        auto restored = document_entry_from_wire_object(stored, entry.id, installed_font_family);
        ASSERT_TRUE(restored) << restored.error().message().zh;
        EXPECT_TRUE(annotation::document_entry_equals(*restored, entry));
        // Writing the restored entry again must give the same stored form, so saving a document
        // that was only opened does not alter it.
        EXPECT_EQ(document_entry_to_wire_object(*restored), stored);
    }
}

TEST(ObjectRestore, StylesRoundTripBothWays) {
    // A fixed seed repeats the same styles on each run, and the trace below names it with the
    // round. The standard leaves the distributions' exact output to each library, so another
    // standard library may draw different values from the same seed.
    const unsigned seed = 20240611;
    std::mt19937 random(seed);
    const auto forms = objects_of_every_form(listed_font());
    for (int round = 0; round < 40; ++round) {
        // Taken by copy, since the forms are used again in each round and must keep their own
        // style.
        for (AnnotationObject object : forms) {
            // Replaces the whole style, including the corner radii and line shape set when the
            // forms were built; their points, regions and rich text stay.
            object.style = random_style(random, listed_font());
            SCOPED_TRACE(::testing::Message() << "seed " << seed << ", round " << round << ", "
                                              << tool_wire_name(object.tool));
            // Stored with no group and no inner groups, so this trip concerns the annotation
            // alone.
            const WireObject stored =
                write_and_read(wire_object_from_annotation(object, std::nullopt, {}));
            auto restored = annotation_from_wire_object(stored, installed_font_family);
            ASSERT_TRUE(restored) << restored.error().message().zh;
            EXPECT_TRUE(annotation::annotation_equals(*restored, object));
            EXPECT_EQ(wire_object_from_annotation(*restored, std::nullopt, {}), stored);
        }
    }
}

TEST(ObjectRestore, ToolNamesReadBackOnlyForDocumentObjects) {
    for (std::uint8_t value = 0; value < annotation::kToolCount; ++value) {
        const auto tool = static_cast<Tool>(value);
        SCOPED_TRACE(tool_wire_name(tool));
        const auto read = tool_from_wire_name(tool_wire_name(tool));
        // Exactly the five editing modes have a written name that is refused.
        const bool editing_mode = tool == Tool::Crop || tool == Tool::Edit ||
                                  tool == Tool::Eraser || tool == Tool::Lasso ||
                                  tool == Tool::SmartMosaic;
        ASSERT_EQ(read.has_value(), !editing_mode);
        if (read) {
            // Coming back as the same tool also means that no two accepted tools share a written
            // name.
            EXPECT_EQ(*read, tool);
        } else {
            EXPECT_EQ(read.error().message().zh, "截图贴图包含不支持的文档工具");
        }
    }
}

TEST(ObjectRestore, FontNamesResolveThroughTheCaller) {
    EXPECT_EQ(installed_font_family(annotation::kDefaultTextFont).index, 0u);
    EXPECT_EQ(installed_font_family("microsoft yahei ui").index, 0u);
    // A name that is not installed falls back to index 0 instead of failing, so a document that
    // uses a font this machine lacks can still be restored.
    EXPECT_EQ(installed_font_family("No Such Family 0xC0FFEE").index, 0u);
    const annotation::FontFamily last = listed_font();
    EXPECT_EQ(installed_font_family(annotation::font_family_name_at(last.index)), last);

    // The style's family and every run's go through the resolver the caller hands in.
    WireObject stored = wire_object_from_annotation(rich_text_object({0}), std::nullopt, {});
    stored.style.font_name = "Style Family";
    stored.rich->runs[0].font = "Run Family";
    std::vector<std::string> asked;
    // Stands in for the font lookup: it notes the name and returns how many names it has been
    // asked for. The style's family comes first and gets 1, the run's gets 2, so each index below
    // shows which request it came from.
    const auto numbered = [&](std::string_view name) {
        asked.emplace_back(name);
        return annotation::FontFamily{asked.size()};
    };
    auto restored = annotation_from_wire_object(stored, numbered);
    ASSERT_TRUE(restored) << restored.error().message().zh;
    // The second run has no font of its own, and the list shows that it causes no request.
    EXPECT_EQ(asked, (std::vector<std::string>{"Style Family", "Run Family"}));
    EXPECT_EQ(restored->style.text.font.index, 1u);
    EXPECT_EQ(restored->rich->runs[0].style.font, annotation::FontFamily{2});
}

// A stored rectangle that restores; each refusal row breaks one rule of it.
WireObject restorable_rectangle() {
    // Group 7 with the single inner group 9. The membership rows build on these numbers: inner
    // groups {9, 7} are a repetition only because the outer group is 7.
    return wire_object_from_annotation(live_object(Tool::Rectangle), 7, {9});
}

// One bold run over the given range, which is not checked here, so rows can ask for a range past
// the text, such as 1 to 4 over "abc", or a reversed one, such as 2 to 1.
WireRichText rich_over(std::uint32_t start, std::uint32_t end) {
    WireRichText rich;
    WireRun run;
    run.start = start;
    run.end = end;
    run.bold = true;
    rich.runs = {run};
    return rich;
}

// The regions are all the same unit square, which is allowed, so only their number matters in the
// rows that use them. A count of 0 gives a list that is present but empty, and that is refused,
// unlike a list left out.
std::vector<std::array<float, 4>> unit_regions(std::size_t count) {
    return std::vector<std::array<float, 4>>(count, {0, 0, 1, 1});
}

// One row of the refusal table. `change` edits a fresh restorable rectangle in place; `want` must
// not be null, because the test reads its first character to tell whether the row restores.
struct RefusalCase {
    const char* name;
    std::function<void(WireObject&)> change;
    const char* want; // empty: restores
};

constexpr const char* kStyleRefused = "截图贴图标注样式无效";
constexpr const char* kPathRefused = "贴图嵌套组路径缺根、过深或包含零组号";
constexpr const char* kRepeatedAncestor = "贴图嵌套组路径包含重复祖先";
constexpr const char* kToolRefused = "截图贴图包含不支持的文档工具";
constexpr const char* kCoordinatesRefused = "截图贴图标注坐标无效";
// This message is for a list that is bad in itself, such as one that is empty, too long or holds
// an empty region. The next one is for a sound list, or a managed flag, on a tool or object it
// does not fit.
constexpr const char* kRegionsRefused = "截图贴图复合效果区域无效";
constexpr const char* kRegionsMismatch = "截图贴图效果区域与工具不匹配";

// NaN makes every ordering comparison false, so a rule that only asked whether a value is below 0
// would let it through. The rows with it make sure such values are refused by name of the rule
// they break.
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInfinity = std::numeric_limits<float>::infinity();

// One row a line, so the rules read down the table in their order.
// clang-format off
std::vector<RefusalCase> refusal_cases() {
    using O = WireObject&;
    const auto as = [](const char* tool) { return [tool](O o) { o.tool = tool; }; };
    // Ids start at 10 so that they repeat neither each other nor the outer group 7. A count of 15
    // gives 10 to 24 and restores, making 16 levels with the outer group; one more is refused.
    const auto inner_groups = [](std::uint64_t count) {
        return [count](O o) {
            o.nested_groups.clear();
            for (std::uint64_t id = 10; id < 10 + count; ++id) o.nested_groups.push_back(id);
        };
    };
    // The first row shows that the unchanged rectangle restores, so each refusal is due to its own
    // change. Limits come in pairs on either side, such as 256 and 257 bytes. Rows named "before"
    // break two rules and expect the earlier one's message: opacity 2 with tool "lasso" reports
    // the style. In the row past the float range each number is finite, but 3e38 + 3e38 is beyond
    // the largest float, about 3.4e38, so the right edge is not. Moving a check in the restore
    // code changes these answers.
    return {
        {"as written", [](O) {}, ""},
        // 1: the style.
        {"opacity above 1", [](O o) { o.style.opacity = 1.5F; }, kStyleRefused},
        {"opacity 0", [](O o) { o.style.opacity = 0; }, ""},
        {"opacity 1", [](O o) { o.style.opacity = 1; }, ""},
        {"background opacity below 0", [](O o) { o.style.background_opacity = -0.01F; }, kStyleRefused},
        {"width not a number", [](O o) { o.style.width = kNaN; }, kStyleRefused},
        {"negative radius", [](O o) { o.style.radius = -1; }, kStyleRefused},
        {"negative effect radius", [](O o) { o.style.effect_radius = -1; }, kStyleRefused},
        {"infinite outline width", [](O o) { o.style.outline_width = kInfinity; }, kStyleRefused},
        {"negative background radius", [](O o) { o.style.background_radius = -0.5F; }, kStyleRefused},
        {"negative corner radius", [](O o) { o.style.rectangle_radii = std::array<float, 4>{0, 0, -1, 0}; }, kStyleRefused},
        {"font size 0", [](O o) { o.style.font_size = 0; }, kStyleRefused},
        {"empty font name", [](O o) { o.style.font_name.clear(); }, kStyleRefused},
        {"256-byte font name", [](O o) { o.style.font_name = std::string(256, 'f'); }, ""},
        {"257-byte font name", [](O o) { o.style.font_name = std::string(257, 'f'); }, kStyleRefused},
        {"alignment justify", [](O o) { o.style.alignment = "justify"; }, kStyleRefused},
        {"arrow head Open", [](O o) { o.style.arrow_head = "Open"; }, kStyleRefused},
        {"blend screen", [](O o) { o.style.highlighter_blend = "screen"; }, kStyleRefused},
        {"shape straight", [](O o) { o.style.highlighter_shape = "straight"; }, kStyleRefused},
        {"style before tool", [](O o) { o.style.opacity = 2; o.tool = "lasso"; }, kStyleRefused},
        // 2 and 3: rich text only on text, and valid for it.
        {"rectangle with rich text", [](O o) { o.rich = WireRichText{}; }, "只有文字标注可以带局部样式"},
        {"rich text past the text", [](O o) { o.tool = "text"; o.text = "abc"; o.rich = rich_over(1, 4); }, "文字样式片段范围或取值无效"},
        {"rich text before membership", [](O o) { o.tool = "text"; o.text = "abc"; o.rich = rich_over(2, 1); o.group.reset(); }, "文字样式片段范围或取值无效"},
        // 4 and 5: the membership.
        {"inner groups without a group", [](O o) { o.group.reset(); }, kPathRefused},
        {"inner groups under group 0", [](O o) { o.group = 0; }, kPathRefused},
        {"group 0 alone", [](O o) { o.group = 0; o.nested_groups.clear(); }, ""},
        {"inner group 0", [](O o) { o.nested_groups = {9, 0}; }, kPathRefused},
        {"15 inner groups", inner_groups(15), ""},
        {"16 inner groups", inner_groups(16), kPathRefused},
        {"group repeated inside", [](O o) { o.nested_groups = {9, 7}; }, kRepeatedAncestor},
        {"inner group repeated", [](O o) { o.nested_groups = {9, 8, 9}; }, kRepeatedAncestor},
        {"membership before tool", [](O o) { o.nested_groups = {9, 7}; o.tool = "lasso"; }, kRepeatedAncestor},
        // 6: the tool.
        {"eraser", as("eraser"), kToolRefused},
        {"lasso", as("lasso"), kToolRefused},
        {"crop", as("crop"), kToolRefused},
        {"edit", as("edit"), kToolRefused},
        {"smartMosaic", as("smartMosaic"), kToolRefused},
        {"capitalised name", as("Rectangle"), kToolRefused},
        {"tool before coordinates", [](O o) { o.tool = ""; o.points.clear(); }, kToolRefused},
        // 7: rotation and points.
        {"no points", [](O o) { o.points.clear(); }, kCoordinatesRefused},
        {"point not a number", [](O o) { o.points[1][1] = kNaN; }, kCoordinatesRefused},
        {"infinite rotation", [](O o) { o.rotation = -kInfinity; }, kCoordinatesRefused},
        {"coordinates before regions", [](O o) { o.rotation = kNaN; o.fill_regions = unit_regions(0); }, kCoordinatesRefused},
        {"65,536 points", [](O o) { o.tool = "pen"; o.points.assign(65'536, {1, 2}); }, ""},
        {"65,537 points", [](O o) { o.tool = "pen"; o.points.assign(65'537, {1, 2}); }, kCoordinatesRefused},
        // 8: the regions.
        {"region of width 0", [](O o) { o.tool = "blur"; o.effect_regions = {{{0, 0, 0, 5}}}; }, kRegionsRefused},
        {"region reaching past the float range", [](O o) { o.tool = "blur"; o.effect_regions = {{{3e38F, 0, 3e38F, 5}}}; }, kRegionsRefused},
        {"no regions", [](O o) { o.tool = "localFill"; o.fill_regions = unit_regions(0); }, kRegionsRefused},
        {"4,096 regions", [](O o) { o.tool = "mosaic"; o.effect_regions = unit_regions(4096); }, ""},
        {"4,097 regions", [](O o) { o.tool = "mosaic"; o.effect_regions = unit_regions(4097); }, kRegionsRefused},
        {"regions before their tool", [](O o) { o.fill_regions = unit_regions(4097); }, kRegionsRefused},
        // 9: regions and their tool.
        {"effect regions on a blur brush", [](O o) { o.tool = "blurBrush"; o.effect_regions = unit_regions(1); }, kRegionsMismatch},
        {"fill regions on a rectangle", [](O o) { o.fill_regions = unit_regions(1); }, kRegionsMismatch},
        {"managed without effect regions", [](O o) { o.tool = "mosaic"; o.effect_managed = true; }, kRegionsMismatch},
        {"regions and tool before building", [](O o) { o.effect_managed = true; o.points = {{0, 0}, {1, 1}}; }, kRegionsMismatch},
        // 10: what the model commits.
        {"rectangle of one pixel", [](O o) { o.points = {{0, 0}, {1, 1}}; }, "截图贴图标注不能恢复为有效对象"},
        {"blank text", [](O o) { o.tool = "text"; o.text = " \n\t"; }, "截图贴图标注不能恢复为有效对象"},
    };
}
// clang-format on

TEST(ObjectRestore, RefusesEachBrokenRuleWithItsMessage) {
    for (const RefusalCase& c : refusal_cases()) {
        SCOPED_TRACE(c.name);
        // Built anew for each row, so changes do not pile up.
        WireObject stored = restorable_rectangle();
        c.change(stored);
        const auto restored = annotation_from_wire_object(stored, installed_font_family);
        // The check takes no font lookup, yet it must agree with the full restore on each row,
        // down to the message. A rule added to only one of the two fails here once it has a row.
        const auto checked = check_wire_object(stored);
        if (*c.want == '\0') {
            EXPECT_TRUE(restored) << restored.error().message().zh;
            EXPECT_TRUE(checked);
            continue;
        }
        ASSERT_FALSE(restored);
        EXPECT_EQ(restored.error().message().zh, c.want);
        // Whichever rule is broken, the error counts as bad input.
        EXPECT_EQ(restored.error().kind(), core::ErrorKind::bad_input);
        ASSERT_FALSE(checked);
        EXPECT_EQ(checked.error().message().zh, c.want);
    }
}

} // namespace
} // namespace brivanta::pin
