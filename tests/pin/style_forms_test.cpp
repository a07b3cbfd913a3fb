/*
 * Walks the annotation style's field table and drives its fields through the stored forms: the
 * raster pin's style, the text pin's style with its extras, and the tool preset. unlike_default
 * chooses a value for the round trips, at_key finds the member of a form's record that holds a
 * field, and expect_kept_to_both_ends probes a range at its ends and just past them. The forms
 * react differently to a value out of range: pins refuse the object, while presets take the
 * fallback's value. The last two tests fix what the table walk doesn't show, the three outline
 * width rules side by side and the order of the written keys.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <type_traits>

#include "annotation/style_fields.hpp"
#include "annotation/style_names.hpp"
#include "annotation/style_presets.hpp"
#include "annotation/text/format.hpp"
#include "annotation/tool_styles.hpp"
#include "core/json/tree_writer.hpp"
#include "pin/document_wire.hpp"
#include "pin/object_restore.hpp"
#include "pin/rich_text_conversion.hpp"

// Every value of the style's table through every stored form: written under the table's key and
// read back unchanged, and kept by each form's own range exactly up to both of its ends.
namespace brivanta::pin {
namespace {

using annotation::AnnotationStyle;
using annotation::Tool;
using annotation::ValueRange;

// Compared as a whole text, so a refusal for some other reason doesn't count as a range refusal.
constexpr const char* kStyleRefused = "截图贴图标注样式无效";

// Resolves the default text font to 0 and any other name to 99, so a name garbled on its way
// through the pin yields a different family.
annotation::FontFamily same_family(std::string_view name) {
    return {name == annotation::kDefaultTextFont ? 0U : 99U};
}

// A value unlike the default inside every range the row keeps: a third of the way into the
// narrowest range, so that no end and no default is hit by chance.
template <class Field>
typename Field::Type unlike_default(const Field& field, Tool tool) {
    using Value = typename Field::Type;
    const AnnotationStyle defaults;
    // place.of gives access to the field inside a whole style. It is used here to read and in the
    // tests to assign.
    const Value current = field.place.of(defaults);
    if constexpr (std::is_same_v<Value, bool>) {
        return !current;
    } else if constexpr (std::is_enum_v<Value>) {
        // The value of the last name. This relies on the enumerators counting up from 0 in the
        // order of the names, and differs from the default only while the default isn't last.
        return static_cast<Value>(annotation::style_names_of(current).size() - 1);
    } else if constexpr (std::is_same_v<Value, annotation::FontFamily>) {
        return current;  // another family would need the system's list; the checks cover the names
    } else if constexpr (annotation::kIsOptional<Value>) {
        // Four unequal corners, with fractions and a zero, so swapped corners or lost decimals
        // show up. An optional field of another type than four floats would fail to compile here
        // and needs a branch of its own.
        return std::array{1.5F, 20.25F, 0.0F, 7.0F};
    } else {
        // Without a preset range the span is 0 to 4096. The text pin's upper end then narrows it,
        // so that one value suits both forms.
        ValueRange range = field.preset_range_for(tool).value_or(ValueRange{0.0, 4096.0});
        if (field.text_pin_range) range.high = std::min(range.high, field.text_pin_range->high);
        // For 0 to 4096 this gives 1365.33, which an integer field takes as 1365.
        const double third = range.low + (range.high - range.low) / 3.0;
        return static_cast<Value>(std::is_floating_point_v<Value> ? third : std::floor(third));
    }
}

// The first drawing tool whose presets carry the value.
template <class Field>
Tool tool_carrying(const Field& field) {
    // Steps through the tools by number, so it depends on the enumerators from Rectangle to
    // PixelEraser having no gaps.
    for (auto t = static_cast<std::uint8_t>(Tool::Rectangle); t <= static_cast<std::uint8_t>(Tool::PixelEraser); ++t) {
        if (field.in_presets_of(static_cast<Tool>(t))) return static_cast<Tool>(t);
    }
    // Reached when none of these tools carries the value in its presets.
    return Tool::Rectangle;
}

// Calls `visit(member)` with the member of the form's record that holds `field`.
template <class Keys, class Field, class Visit>
void at_key(const Keys& keys, const Field& field, Visit visit) {
    // Unpacks the tuple of keys and tries them one after another. If no key holds the field, visit
    // isn't called at all, so a caller may try a table that lacks it.
    std::apply(
        [&](const auto&... key) {
            const auto one = [&](const auto& k) {
                using KeyField = std::remove_cvref_t<decltype(k.field)>;
                // Decided at compile time, because visitors assign a value of the field's type to
                // the member and wouldn't compile for members of every other type. key_holds then
                // tells apart the fields that share a type.
                if constexpr (std::is_same_v<typename KeyField::Type, typename Field::Type>) {
                    if (annotation::key_holds(k, field)) visit(k.member);
                }
            };
            (one(key), ...);
        },
        keys);
}

WireObject rectangle_with(const AnnotationStyle& style) {
    annotation::AnnotationObject object = annotation::new_annotation_object(Tool::Rectangle, {10, 20}, style);
    // Two opposite corners make a rectangle of 100 × 50, so the style is the only part the tests
    // vary.
    object.points = {{10, 20}, {110, 70}};
    return wire_object_from_annotation(object, std::nullopt, {});
}

// An empty string means the object was restored; otherwise it is the refusal's Chinese text.
std::string restore_error(const WireObject& object) {
    const auto restored = annotation_from_wire_object(object, same_family);
    return restored ? std::string() : restored.error().message().zh;
}

// The just-outside neighbours of a range's ends, in the value's own type.
template <class Value>
std::pair<Value, Value> outside(const ValueRange& range) {
    // The end is cast before the step, so the neighbour is one step away in the field's own
    // precision and not in that of double. Above the largest float that neighbour is infinity. An
    // integer range of 0 to 128 gives -1 and 129.
    if constexpr (std::is_floating_point_v<Value>) {
        return {std::nextafter(static_cast<Value>(range.low), -std::numeric_limits<Value>::infinity()),
                std::nextafter(static_cast<Value>(range.high), std::numeric_limits<Value>::infinity())};
    } else {
        return {static_cast<Value>(range.low - 1), static_cast<Value>(range.high + 1)};
    }
}

// Whether `refused(value)` holds for the values just outside the range and for neither end.
template <class Value, class Refused>
void expect_kept_to_both_ends(const ValueRange& range, const Refused& refused) {
    // Both ends belong to the range. refused is called four times per range, so it must build its
    // object anew on each call and keep nothing between calls.
    const auto [below, above] = outside<Value>(range);
    EXPECT_FALSE(refused(static_cast<Value>(range.low))) << range.low;
    EXPECT_FALSE(refused(static_cast<Value>(range.high))) << range.high;
    EXPECT_TRUE(refused(below)) << below;
    EXPECT_TRUE(refused(above)) << above;
}

// The numbers among the style's values (switches are not numbers here).
template <class Field>
inline constexpr bool kNumber = std::is_arithmetic_v<typename Field::Type> && !std::is_same_v<typename Field::Type, bool>;

TEST(StyleForms, EveryValueRoundTripsThroughTheRasterPinUnderItsKey) {
    annotation::for_each_style_field([](const auto& field) {
        SCOPED_TRACE(std::string(field.pin));
        AnnotationStyle style;
        // One field at a time leaves its default, so a difference at the end points to the key
        // named in the trace.
        field.place.of(style) = unlike_default(field, Tool::Pen);
        const WireObject wire = rectangle_with(style);
        const std::string text = core::json::write_text(wire.style);
        // The quotes and the colon are part of the search, so a key such as outline isn't found
        // inside outlineWidth.
        EXPECT_NE(text.find("\"" + std::string(field.pin) + "\":"), std::string::npos) << text;
        const auto read = core::json::read_text<WireStyle>(text, core::json::InputKind::text);
        // A failed ASSERT returns from the lambda only; the remaining fields are still checked.
        ASSERT_TRUE(read) << read.error().text();
        EXPECT_EQ(core::json::write_text(*read), text);
        WireObject stored = wire;
        // Puts the style read from the text in place of the one in memory, so the restored object
        // really depends on what was written.
        stored.style = *read;
        const auto restored = annotation_from_wire_object(stored, same_family);
        ASSERT_TRUE(restored) << restored.error().message().zh;
        EXPECT_TRUE(annotation::annotation_style_equals(restored->style, style));
    });
}

TEST(StyleForms, RasterPinsRefuseJustOutsideTheirRangeAndKeepBothEnds) {
    annotation::for_each_style_field([](const auto& field) {
        using Field = std::remove_cvref_t<decltype(field)>;
        // Switches, enums, fonts and lists have no neighbours to probe and are passed over at
        // compile time.
        if constexpr (kNumber<Field>) {
            if (!field.pin_range) return;
            SCOPED_TRACE(std::string(field.pin));
            at_key(kWireStyleKeys, field, [&](auto member) {
                expect_kept_to_both_ends<typename Field::Type>(*field.pin_range, [&](auto value) {
                    WireObject object = rectangle_with(AnnotationStyle{});
                    // Set on the stored form directly, without going through AnnotationStyle, so
                    // the check made while restoring has to catch it.
                    object.style.*member = value;
                    return restore_error(object) == kStyleRefused;
                });
            });
        }
    });
    // A list keeps the range in each of its elements.
    const auto& corners = annotation::style_field_at<&AnnotationStyle::rectangle_radii>();
    // The radii are an optional list and not a number, so the loop above leaves them out.
    WireObject object = rectangle_with(AnnotationStyle{});
    // The largest float is still accepted, which leaves zero as the end to probe below.
    object.style.rectangle_radii = std::array<float, 4>{0, 3, std::numeric_limits<float>::max(), 1};
    EXPECT_EQ(restore_error(object), "");
    // One element a single step below zero is enough to refuse the whole list.
    object.style.rectangle_radii = std::array<float, 4>{0, 3, std::nextafter(0.0F, -1.0F), 1};
    EXPECT_EQ(restore_error(object), kStyleRefused);
    // Ties the zeros written out above to the table, so a change of the table's lower end is
    // noticed here.
    EXPECT_EQ(corners.pin_range->low, 0.0);
}

// A text pin whose style is the live default in text-pin form.
WireTextObject text_pin() {
    WireTextObject object;
    object.text = "ab";
    object.end = {120, 40};
    const AnnotationStyle style;
    store_pin_style(style, object.style, kWireTextStyleKeys);
    // The extras are optional and must exist before they are dereferenced on the next line. The
    // same style is stored twice, each time through the key table of that part.
    object.style.extras.emplace();
    store_pin_style(style, *object.style.extras, kTextStyleExtrasKeys);
    return object;
}

TEST(StyleForms, TextPinsKeepTheirOwnRangeAtBothEnds) {
    // The unchanged object has to pass first; only then does a later refusal speak for the one
    // value placed in it.
    ASSERT_TRUE(check_wire_text_object(text_pin()));
    annotation::for_each_style_field([](const auto& field) {
        using Field = std::remove_cvref_t<decltype(field)>;
        if constexpr (kNumber<Field>) {
            if (!field.text_pin_range) return;
            SCOPED_TRACE(std::string(field.pin));
            // Takes the way a value is placed as a parameter, so the same probe serves the style
            // and its extras.
            const auto check = [&](auto place_value) {
                expect_kept_to_both_ends<typename Field::Type>(*field.text_pin_range, [&](auto value) {
                    WireTextObject object = text_pin();
                    place_value(object, value);
                    // Any refusal counts here, whatever its message.
                    return !check_wire_text_object(object).has_value();
                });
            };
            // Both key tables are tried for each field; at_key does nothing for the one that
            // doesn't hold it.
            at_key(kWireTextStyleKeys, field, [&](auto member) { check([&](WireTextObject& o, auto v) { o.style.*member = v; }); });
            at_key(kTextStyleExtrasKeys, field,
                   [&](auto member) { check([&](WireTextObject& o, auto v) { (*o.style.extras).*member = v; }); });
        }
    });
}

TEST(StyleForms, EveryValueRoundTripsThroughTheToolPresetUnderItsKey) {
    // This catalogue finds no font at all. That is enough because unlike_default leaves the family
    // as it was.
    const annotation::FontCatalogue fonts{[](std::string_view) { return std::nullopt; }, 1};
    annotation::for_each_style_field([&](const auto& field) {
        SCOPED_TRACE(std::string(field.preset));
        const Tool tool = tool_carrying(field);
        // The same base starts the changed style and is handed to the reader, so keys the preset
        // leaves out come back as they were and only the changed field is at stake.
        const AnnotationStyle base = annotation::preset_reader_base_style(tool);
        AnnotationStyle style = base;
        field.place.of(style) = unlike_default(field, tool);
        core::json::Tree tree = annotation::preset_tree_of(style);
        // The highlighter's look is read from older files but never written.
        EXPECT_EQ(tree.contains(std::string(field.preset)), !field.preset_read_only) << tree.dump();
        using Value = typename std::remove_cvref_t<decltype(field)>::Type;
        if constexpr (std::is_enum_v<Value>) {
            const Value value = field.place.of(style);
            // The writer left this key out, so its stored name is added by hand to give the reader
            // something to read.
            if (field.preset_read_only)
                tree[std::string(field.preset)] = annotation::stored_style_name(annotation::style_names_of(value), value);
        }
        const auto read = core::json::read_tree_value<annotation::PresetFields>(tree);
        ASSERT_TRUE(read) << read.error().message;
        const AnnotationStyle back = annotation::style_from_preset(tool, *read, base, fonts);
        EXPECT_TRUE(annotation::annotation_style_equals(back, style));
    });
}

TEST(StyleForms, PresetsTakeTheFallbackJustOutsideTheirRangeAndKeepBothEnds) {
    annotation::for_each_style_field([](const auto& field) {
        using Field = std::remove_cvref_t<decltype(field)>;
        if constexpr (kNumber<Field>) {
            // A preset range can depend on the tool, so several are tried. Those without a range
            // for the field, or whose presets don't carry it, are skipped.
            for (const Tool tool : {Tool::Pen, Tool::LocalFill, Tool::Spotlight, Tool::Mosaic}) {
                const auto range = field.preset_range_for(tool);
                if (!range || !field.in_presets_of(tool)) continue;
                SCOPED_TRACE(std::string(field.preset) + " of tool " + std::to_string(static_cast<int>(tool)));
                AnnotationStyle fallback;
                // A third of the way into the range, away from the probed ends and their
                // neighbours. If the two could coincide, a replaced value would look like a kept
                // one.
                field.place.of(fallback) = unlike_default(field, tool);
                expect_kept_to_both_ends<typename Field::Type>(*range, [&](auto value) {
                    AnnotationStyle style;
                    field.place.of(style) = value;
                    const AnnotationStyle sanitised = annotation::sanitize_tool_preset(tool, style, fallback, 1);
                    const auto safe = field.place.of(sanitised);
                    // Only the value itself or the fallback's may come out. Clamping would fail
                    // here: with a range of 0 to 128, a 129 must not turn into 128.
                    EXPECT_TRUE(safe == value || safe == field.place.of(fallback)) << value;
                    return safe != value;
                });
            }
        }
    });
}

TEST(StyleForms, TheOutlineWidthKeepsTheThreeRulesOldFilesHold) {
    // Raster pins: any finite width (a resized text carries one); text pins: 0 to 4096; presets:
    // 0 to 128, else the fallback's.
    WireObject raster = rectangle_with(AnnotationStyle{});
    // Far above what the other two forms accept, yet finite, which is all this form asks for.
    raster.style.outline_width = 1e30F;
    EXPECT_EQ(restore_error(raster), "");
    raster.style.outline_width = std::numeric_limits<float>::infinity();
    EXPECT_EQ(restore_error(raster), kStyleRefused);
    WireTextObject text = text_pin();
    text.style.outline_width = 4096;
    EXPECT_TRUE(check_wire_text_object(text));
    text.style.outline_width = 4097;
    EXPECT_FALSE(check_wire_text_object(text));
    AnnotationStyle preset;
    AnnotationStyle fallback;
    // Differs from both widths tried below, so the result shows whether the preset's own width or
    // the fallback's was used.
    fallback.text.outline_width = 5;
    preset.text.outline_width = 128;
    EXPECT_EQ(annotation::sanitize_tool_preset(Tool::Text, preset, fallback, 1).text.outline_width, 128);
    preset.text.outline_width = 129;
    EXPECT_EQ(annotation::sanitize_tool_preset(Tool::Text, preset, fallback, 1).text.outline_width, 5);
}

TEST(StyleForms, EachFormStoresTheTableKeysInItsOwnOrder) {
    // The orders old files hold: the raster pin puts the effect radius before the corner radii and
    // the highlighter's look last, the preset the look right after the opacity.
    AnnotationStyle rounded;
    // The radii are optional, so they get a value before the place of their key is looked up.
    rounded.rectangle_radii = std::array<float, 4>{1, 2, 3, 4};
    const std::string raster = core::json::write_text(rectangle_with(rounded).style);
    EXPECT_LT(raster.find("\"effectRadius\""), raster.find("\"rectangleRadii\""));
    EXPECT_LT(raster.find("\"polylineSmooth\""), raster.find("\"highlighterBlend\""));
    // Filled in directly, because a preset made from a style would lack the two look keys.
    annotation::PresetFields look;
    look.highlighter_blend = "multiply";
    look.highlighter_shape = "line";
    const std::string preset = core::json::write_tree_value(look).dump();
    // Position 1 is right behind the opening brace, so these keys must come first, in this order
    // and with nothing between them.
    EXPECT_EQ(preset.find("\"color\":\"ff4b5c\",\"width\":4.0,\"block_size\":16,\"opacity\":1.0,"
                          "\"highlighter_blend\":\"multiply\",\"highlighter_shape\":\"line\",\"filled\":false"),
              1U)
        << preset;
}

}  // namespace
}  // namespace brivanta::pin
