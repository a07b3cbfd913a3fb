/*
 * Checks the JSON form of annotation objects, styles and rich text in both directions. Valid
 * records have to come back byte for byte, since the comparison is on the text and not on the
 * parsed values. Absent keys either take a default or are refused by name, and malformed input has
 * to give an exact message. The rich text records are stricter about keys: an unknown or repeated
 * one is an error.
 */
#include <gtest/gtest.h>

#include <string>

#include "pin/rich_text_wire.hpp"
#include "pin/wire_object.hpp"
#include "pin/wire_fixtures.hpp"

namespace brivanta::pin {
namespace {

using core::json::InputKind;
using core::json::read_document;
using core::json::read_value;
using core::json::write_value;

using fixtures::kStyle;

// Because the result is compared as text, the keys stand in the order the writer uses and floats
// keep their fraction, as in 2.0. The values cover an escaped quote and newline, a character
// beyond ASCII, a null list beside a filled one, and rich text with runs, paragraphs and tables.
std::string object_fixture() {
    return std::string(R"({"group":7,"nestedGroups":[9],"tool":"text","points":[[1.5,2.0],[100.0,50.0]],"style":)") +
           std::string(kStyle) +
           R"(,"text":"a\"b\n中","rotation":-30.0,"fillRegions":null,"effectRegions":[[0.0,0.0,5.0,5.0]],)"
           R"("effectManaged":true,"rich":{"runs":[{"start":0,"end":1,"bold":false,"link":0}],)"
           R"("paragraphs":[{"index":1,"wrap":false,"tableRow":[0,2]}],"tables":[{"columns":3,"cells":[{"row":0,"col":1,"colSpan":2}]}],)"
           R"("links":["https://example.org"],"cardFill":255,"plain":true}})";
}

// Reads the same text as both input kinds, writes the record back and compares. A failed ASSERT
// leaves only this helper, so the calling test goes on with its next record.
template <class T, class Read, class Write>
void expect_round_trip(const std::string& text, Read read, Write write) {
    for (const auto kind : {InputKind::text, InputKind::bytes}) {
        auto record = read_document<T>(text, kind, read);
        ASSERT_TRUE(record) << record.error().text();
        Writer writer;
        write(writer, *record);
        EXPECT_EQ(writer.text(), text);
    }
}

TEST(WireObject, RoundTripsByteExact) {
    expect_round_trip<WireStyle>(std::string(kStyle), read_value<WireStyle>, write_value<WireStyle>);
    expect_round_trip<WireObject>(object_fixture(), read_value<WireObject>, write_value<WireObject>);
    // The null is written back and not dropped.
    expect_round_trip<WireGroupMembership>(R"({"group":null})", read_value<WireGroupMembership>, write_value<WireGroupMembership>);
}

TEST(WireObject, ReadsDefaultsAndAbsentKeys) {
    std::string style(kStyle);
    // Returns a copy of the style with one piece cut out. The piece must occur exactly as given,
    // with its trailing comma; otherwise find gives npos and erase throws.
    const auto without = [&](std::string_view key_and_value) {
        std::string text = style;
        text.erase(text.find(key_and_value), key_and_value.size());
        return text;
    };
    auto no_radius = read_document<WireStyle>(without(R"("effectRadius":0.0,)"), InputKind::text, read_value<WireStyle>);
    ASSERT_TRUE(no_radius);
    EXPECT_EQ(no_radius->effect_radius, 0.0F);
    auto no_radii = read_document<WireStyle>(without(R"("rectangleRadii":[1.0,2.5,0.0,1e-7],)"), InputKind::text, read_value<WireStyle>);
    ASSERT_TRUE(no_radii);
    // Absent radii stay absent; they do not turn into four zeros.
    EXPECT_FALSE(no_radii->rectangle_radii);
    // This key has no default, unlike the two above.
    auto no_dashed = read_document<WireStyle>(without(R"("dashed":false,)"), InputKind::text, read_value<WireStyle>);
    ASSERT_FALSE(no_dashed);
    EXPECT_EQ(no_dashed.error().message, "missing field `dashed`");

    // Leaves out both group keys, both region lists and the rich text, which are optional. The
    // rotation is written as the integer 0 and still reads as a float.
    auto object = read_document<WireObject>(
        std::string(R"({"tool":"pen","points":[],"style":)") + std::string(kStyle) +
            R"(,"text":"","rotation":0,"effectManaged":false})",
        InputKind::text, read_value<WireObject>);
    ASSERT_TRUE(object) << object.error().text();
    EXPECT_FALSE(object->group);
    EXPECT_TRUE(object->nested_groups.empty());
    EXPECT_FALSE(object->rich);
}

// The name does more than label a failure: it also picks the record type that the input is read
// as.
struct ErrorCase {
    const char* name;
    std::string input;
    const char* want;
};

TEST(WireObject, RefusesMalformedRecords) {
    // Records may also come as arrays in field order, and the reported length is the index of the
    // first required field that is missing. "[null]" fills the group, the nested groups default,
    // and the tool at index 2 fails. The six style values are followed by two fields with
    // defaults, so the ninth, at index 8, fails.
    const ErrorCase cases[] = {
        {"object without effectManaged",
         std::string(R"({"tool":"pen","points":[],"style":)") + std::string(kStyle) + R"(,"text":"","rotation":0})",
         "missing field `effectManaged`"},
        {"one-element object array", "[null]", "invalid length 2, expected struct WireObject with 11 elements"},
        {"three corner radii", R"({"rectangleRadii":[1,2,3]})", "invalid length 3, expected an array of length 4"},
        {"colour -1", R"({"color":-1})", "invalid value: integer `-1`, expected u32"},
        {"colour with fraction", R"({"color":16711680.5})", "invalid type: floating point `16711680.5`, expected u32"},
        {"short style array", "[1,2,3,4,true,6]", "invalid length 8, expected struct WireStyle with 30 elements"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new style case must not have "object" in its name, or it would be read as an object.
        const bool is_object = std::string_view(c.name).find("object") != std::string_view::npos;
        // Each input has to be one that fails, as the error is taken without looking at the result
        // first.
        auto error = is_object ? read_document<WireObject>(c.input, InputKind::text, read_value<WireObject>).error()
                               : read_document<WireStyle>(c.input, InputKind::text, read_value<WireStyle>).error();
        EXPECT_EQ(error.message, c.want);
    }
}

TEST(WireRichText, ReadsRecordsStrictly) {
    const auto run = [](std::string_view text) { return read_document<WireRun>(text, InputKind::bytes, read_value<WireRun>); };
    // Start and end are enough; the other ten fields may be left out.
    ASSERT_TRUE(run("[0,5]"));
    EXPECT_EQ(run("[0]").error().message, "invalid length 1, expected struct WireRun with 12 elements");
    // The second key is refused even though the first was null: what counts is that the key was
    // seen.
    EXPECT_EQ(run(R"({"start":0,"bold":null,"bold":true})").error().message, "duplicate field `bold`");
    EXPECT_EQ(run(R"({"note":1})").error().message,
              "unknown field `note`, expected one of `start`, `end`, `font`, `size`, `color`, `bold`, `italic`, "
              "`underline`, `strike`, `background`, `link`, `baseline`");
    // One above 65535, the largest 16-bit value.
    EXPECT_EQ(run(R"({"start":0,"end":1,"link":65536})").error().message, "invalid value: integer `65536`, expected u16");

    const auto paragraph = [](std::string_view text) {
        return read_document<WireParagraph>(text, InputKind::text, read_value<WireParagraph>);
    };
    // An optional flag may be absent but not null.
    EXPECT_EQ(paragraph(R"({"index":0,"wrap":null})").error().message, "invalid type: null, expected a boolean");
    EXPECT_EQ(paragraph(R"({"index":0,"tableRow":[1]})").error().message, "invalid length 1, expected a tuple of size 2");
    EXPECT_EQ(paragraph(R"({"index":0,"tableRow":{}})").error().message, "invalid type: map, expected a tuple of size 2");
    // The pair reader stops after two values, so a third shows up as trailing characters and not
    // as a wrong length.
    EXPECT_EQ(paragraph(R"({"index":0,"tableRow":[1,2,3]})").error().message, "trailing characters");
    // Only the first 28 characters are compared, up to the comma, so the list of expected names is
    // left open here.
    EXPECT_EQ(paragraph(R"({"index":0,"line_height":1})").error().message.substr(0, 28), "unknown field `line_height`,");

    const auto table = [](std::string_view text) { return read_document<WireTable>(text, InputKind::text, read_value<WireTable>); };
    EXPECT_EQ(table("{}").error().message, "missing field `columns`");
    // The error comes from the cell inside the list and is passed up unchanged.
    EXPECT_EQ(table(R"({"columns":3,"cells":[{"row":1}]})").error().message, "missing field `col`");
    EXPECT_EQ(table(R"("t")").error().message, "invalid type: string \"t\", expected struct WireTable");
}

}  // namespace
}  // namespace brivanta::pin
