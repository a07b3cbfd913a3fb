/*
 * Checks what the JSON reader accepts, which values come out and what its errors say, down to line
 * and column. The record tests parse into Sample through read_sample or error_text, and the field
 * table behind describe decides which keys are required, aliased or refused. Other tests go below
 * that level, giving read_document a callback or driving a Reader to get numbers, arrays or an
 * ordered_json tree. Each test builds its own input, so their order doesn't matter.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "core/json/description.hpp"
#include "core/json/reader.hpp"
#include "core/json/record.hpp"

#include <nlohmann/json.hpp>

namespace brivanta::core::json {
namespace {

// A small record with every presence kind, described the way the stored documents describe theirs.
struct Sample {
    std::uint32_t x = 0;
    std::optional<std::string> label;
    std::vector<float> values;
    std::optional<bool> flag;
    // Not zero, so that a default left in place can be told from a zeroed member.
    std::uint32_t level = 7;
};

// The order matters: it gives the positions of the array form, decides which of several missing
// keys is reported, and orders the names in the unknown-key error. A field without a Presence is
// required. The NonNull codec makes flag refuse an explicit null although its member is optional.
constexpr auto sample_fields() {
    return std::tuple{
        field("x", &Sample::x),
        field("label", &Sample::label, Presence::optional, Write::always, "name"),
        field("values", &Sample::values),
        field<NonNull<Codec<bool>>>("flag", &Sample::flag, Presence::omissible),
        field("level", &Sample::level, Presence::defaulted),
    };
}
constexpr auto describe(Type<Sample>) { return record("Sample", UnknownKeys::skip, sample_fields()); }

// The same keys, unknown ones refused.
struct StrictSample : Sample {};
// The policy hangs on the type, so refusing unknown keys takes a second type. Deriving from Sample
// lets the same member pointers apply to it.
constexpr auto describe(Type<StrictSample>) { return record("Sample", UnknownKeys::refuse, sample_fields()); }

template <class T = Sample>
ReadResult<T> read_sample(std::string_view input, InputKind kind = InputKind::bytes) {
    return read_text<T>(input, kind);
}

template <class T = Sample>
std::string error_text(std::string_view input) {
    auto result = read_sample<T>(input, InputKind::bytes);
    return result ? std::string("(accepted)") : result.error().text();
}

TEST(JsonRecord, ReadsBothFormsWithDefaultsAndAliases) {
    auto object = read_sample(R"( {"values":[1,2.5],"name":"a","x":3} )");
    ASSERT_TRUE(object) << object.error().text();
    EXPECT_EQ(object->x, 3u);
    EXPECT_EQ(object->label, "a");
    EXPECT_EQ(object->values, (std::vector<float>{1.0F, 2.5F}));
    EXPECT_FALSE(object->flag);
    EXPECT_EQ(object->level, 7u);

    // Goes by position: 4 is x, null leaves label empty, [] is values and true is flag. The fifth,
    // level, is left off the end and falls back to its default.
    auto sequence = read_sample("[4,null,[],true]");
    ASSERT_TRUE(sequence) << sequence.error().text();
    EXPECT_EQ(sequence->x, 4u);
    EXPECT_FALSE(sequence->label);
    EXPECT_EQ(sequence->flag, true);
    EXPECT_EQ(sequence->level, 7u);

    auto unknown_skipped = read_sample(R"({"x":1,"values":[],"extra":{"deep":[1,{"a":null}]}})");
    EXPECT_TRUE(unknown_skipped) << unknown_skipped.error().text();
}

struct ErrorCase {
    const char* name;
    const char* input;
    const char* want;
};

// Lines count from 1, and the column is how much of that line has been read, so empty input fails
// at column 0. A repeated key is reported at its closing quote, column 10 in {"x":1,"x":1}. That
// input lacks values too, but missing keys are reported once the closing brace is read. A wrong
// scalar is reported after its last character (flag given 1, column 27), the map given for values
// before its brace (column 16). 18446744073709551616 is 2^64, too big for an integer, so it is
// read as floating point and fails by type, not range.
constexpr ErrorCase kRecordErrors[] = {
    {"empty object", "{}", "missing field `x` at line 1 column 2"},
    {"first missing in table order", "{\"flag\":true}", "missing field `x` at line 1 column 13"},
    {"repeated key with equal values", R"({"x":1,"x":1})", "duplicate field `x` at line 1 column 10"},
    {"repeated optional after null", R"({"label":null,"label":"a"})", "duplicate field `label` at line 1 column 21"},
    {"alias repeats its key", R"({"label":"a","name":"b"})", "duplicate field `label` at line 1 column 19"},
    {"array form too short", "[1]", "invalid length 1, expected struct Sample with 5 elements at line 1 column 3"},
    {"array form stops before a required key", "[1,null]", "invalid length 2, expected struct Sample with 5 elements at line 1 column 8"},
    {"array form leaves out omissible and defaulted", "[1,null,[]]", "(accepted)"},
    {"array form one element too many", "[1,null,[],true,2,3]", "trailing characters at line 1 column 19"},
    {"array form trailing comma", "[1,null,[],true,2,]", "trailing comma at line 1 column 19"},
    {"not a record", "\"abc\"", "invalid type: string \"abc\", expected struct Sample at line 1 column 5"},
    {"u32 at its limit", R"({"x":4294967295,"values":[]})", "(accepted)"},
    {"u32 beyond", R"({"x":4294967296,"values":[]})", "invalid value: integer `4294967296`, expected u32 at line 1 column 15"},
    {"u32 negative", R"({"x":-1,"values":[]})", "invalid value: integer `-1`, expected u32 at line 1 column 7"},
    {"u32 written with fraction", R"({"x":7.0,"values":[]})", "invalid type: floating point `7.0`, expected u32 at line 1 column 8"},
    {"integer beyond 64 bits", R"({"x":18446744073709551616,"values":[]})", "invalid type: floating point `18446744073709551616.0`, expected u32 at line 1 column 25"},
    {"list given a map", R"({"x":1,"values":{}})", "invalid type: map, expected a sequence at line 1 column 16"},
    {"bool given a number", R"({"x":1,"values":[],"flag":1})", "invalid type: integer `1`, expected a boolean at line 1 column 27"},
    {"omissible refuses null", R"({"x":1,"values":[],"flag":null})", "invalid type: null, expected a boolean at line 1 column 30"},
    {"number out of range", R"({"x":1,"values":[1e400]})", "number out of range at line 1 column 22"},
    {"lone minus", R"({"x":-})", "invalid number at line 1 column 7"},
    {"point without digits", R"({"x":1.})", "invalid number at line 1 column 8"},
    {"leading zero", R"({"x":01})", "invalid number at line 1 column 7"},
    {"misspelt literal", R"({"x":1,"values":[],"flag":tru})", "expected ident at line 1 column 30"},
    {"upper-case literal", R"({"x":1,"values":[],"flag":True})", "expected value at line 1 column 27"},
    {"trailing characters", R"({"x":1,"values":[]} x)", "trailing characters at line 1 column 21"},
    {"empty input", "", "EOF while parsing a value at line 1 column 0"},
    {"whitespace only", " \n\t", "EOF while parsing a value at line 2 column 1"},
    {"trailing comma in object", R"({"x":1,})", "trailing comma at line 1 column 8"},
    {"missing colon", R"({"x" 1})", "expected `:` at line 1 column 6"},
    {"missing comma", R"({"x":1 "y":2})", "expected `,` or `}` at line 1 column 8"},
    {"key not a string", R"({x:1})", "key must be a string at line 1 column 2"},
    {"eof in object", R"({"x":1)", "EOF while parsing an object at line 1 column 6"},
    {"eof in list", R"({"x":1,"values":[1)", "EOF while parsing a list at line 1 column 18"},
    {"eof in string", R"({"x)", "EOF while parsing a string at line 1 column 3"},
    {"control character", "{\"x\n\":1}", "control character (\\u0000-\\u001F) found while parsing a string at line 2 column 0"},
    {"bad escape", R"({"\q":1})", "invalid escape at line 1 column 4"},
    {"lone trailing surrogate", R"({"x":1,"values":[],"label":"\udc00"})", "lone leading surrogate in hex escape at line 1 column 34"},
    {"leading surrogate alone", R"({"x":1,"values":[],"label":"\ud800x"})", "unexpected end of hex escape at line 1 column 35"},
    {"bad hex digit", R"({"x":1,"values":[],"label":"\u00zz"})", "invalid escape at line 1 column 34"},
    {"errors report their line", "{\n  \"x\": 1,\n  \"x\": 2\n}", "duplicate field `x` at line 3 column 5"},
};

TEST(JsonRecord, RefusesMalformedInputWithExactMessages) {
    for (const auto& c : kRecordErrors) {
        SCOPED_TRACE(c.name);
        // The input becomes a string_view that ends at the first zero byte, so a row can't contain
        // a raw one.
        EXPECT_EQ(error_text(c.input), c.want);
    }
}

TEST(JsonRecord, RefusingRecordsNameTheirKeys) {
    // Column 14 is the closing quote of other: the key is refused before its value is read and
    // before the missing values key is noticed.
    EXPECT_EQ(error_text<StrictSample>(R"({"x":1,"other":2})"),
              "unknown field `other`, expected one of `x`, `label`, `values`, `flag`, `level` at line 1 column 14");
    EXPECT_EQ(format_name_list(std::vector<std::string_view>{"a"}), "`a`");
    EXPECT_EQ(format_name_list(std::vector<std::string_view>{"a", "b"}), "`a` or `b`");
}

// With "[", 3 and "]" this gives [[[]]]. The closing text is repeated as it stands, so one of
// several characters must already be in closing order.
std::string nested(std::string_view open, int depth, std::string_view close) {
    std::string out;
    for (int i = 0; i < depth; ++i) out += open;
    for (int i = 0; i < depth; ++i) out += close;
    return out;
}

// Returns how deep the lists go: [] is 1, and [[],[[]]] is 3, since its second element answers 2
// and one is added. An element that isn't a list makes begin_sequence fail, and that error ends
// the whole read.
ReadResult<int> read_nested_lists(Reader& reader) {
    // Recursion mirrors records that hold records; the budget, not the stack, bounds it here.
    BRIVANTA_TRY(auto sequence, reader.begin_sequence("a sequence"));
    int depth = 1;
    for (;;) {
        BRIVANTA_TRY(bool more, reader.next_element(sequence));
        if (!more) return depth;
        BRIVANTA_TRY(int inner, read_nested_lists(reader));
        depth = std::max(depth, inner + 1);
    }
}

// The budget allows 127 open lists. The 128th is refused at its opening bracket, which is why the
// error column equals the depth.
TEST(JsonReader, NestingBudgetCountsKnownValuesOnly) {
    auto at_limit = read_document<int>(nested("[", 127, "]"), InputKind::text, read_nested_lists);
    ASSERT_TRUE(at_limit) << at_limit.error().text();
    EXPECT_EQ(*at_limit, 127);
    auto beyond = read_document<int>(nested("[", 128, "]"), InputKind::text, read_nested_lists);
    ASSERT_FALSE(beyond);
    EXPECT_EQ(beyond.error().text(), "recursion limit exceeded at line 1 column 128");

    // An unknown key's value is skipped without the budget, however deep.
    std::string balanced = R"({"x":1,"values":[],"skip":)";
    // Each turn opens a list and a map, so 5000 turns make 10000 levels, far beyond the 127 that
    // known values get. The second loop closes them in reverse, map before list.
    for (int i = 0; i < 5000; ++i) balanced += "[{\"a\":";
    balanced += "1";
    for (int i = 0; i < 5000; ++i) balanced += "}]";
    balanced += "}";
    auto skipped = read_sample(balanced);
    EXPECT_TRUE(skipped) << skipped.error().text();
}

TEST(JsonReader, ChecksUtf8InByteInputOnly) {
    const std::string escaped = R"({"x":1,"values":[],"label":"caf\u00e9"})";
    const std::string raw = "{\"x\":1,\"values\":[],\"label\":\"caf\xC3\xA9\"}";
    for (const auto kind : {InputKind::text, InputKind::bytes}) {
        auto a = read_sample(escaped, kind);
        auto b = read_sample(raw, kind);
        ASSERT_TRUE(a && b);
        EXPECT_EQ(a->label, b->label);
        EXPECT_EQ(*a->label, "caf\xC3\xA9");
    }
    // The byte FF occurs nowhere in valid UTF-8. Text input is taken as valid already, so whoever
    // passes that kind answers for its encoding.
    const std::string broken = "{\"x\":1,\"values\":[],\"label\":\"\xFF\"}";
    EXPECT_TRUE(read_sample(broken, InputKind::text));
    auto refused = read_sample(broken, InputKind::bytes);
    ASSERT_FALSE(refused);
    // Column 30 is the closing quote, one past the bad byte: the error is placed at the end of the
    // string, not at the byte.
    EXPECT_EQ(refused.error().text(), "invalid unicode code point at line 1 column 30");
    // Inside a skipped value only the syntax counts.
    EXPECT_TRUE(read_sample("{\"x\":1,\"values\":[],\"junk\":\"\xFF\"}", InputKind::bytes));

    // The two escapes form one code point: 0x10000 + 0x3D * 0x400 + 0x200 = 0x1F600, four bytes in
    // UTF-8.
    auto pair = read_sample(R"({"x":1,"values":[],"label":"\ud83d\ude00"})");
    ASSERT_TRUE(pair);
    EXPECT_EQ(*pair->label, "\xF0\x9F\x98\x80");
}

TEST(JsonReader, RoundsFloatsToNearestSingle) {
    struct FloatCase {
        const char* text;
        float want;
    };
    // 1e39 is beyond the largest float and becomes infinity, unlike 1e400 in the record table,
    // which is refused as out of range. 1e-40 survives as a subnormal, while 1e-50 is too small
    // even for that and becomes 0. 16777217 is 2^24 + 1, halfway between two floats, and the tie
    // goes to the even one, 16777216.
    const FloatCase cases[] = {
        {"3", 3.0F}, {"-2.5", -2.5F}, {"1e-7", 1e-7F}, {"0.1", 0.1F},
        {"1e39", std::numeric_limits<float>::infinity()}, {"-1e39", -std::numeric_limits<float>::infinity()},
        {"1e-40", 1e-40F}, {"1e-50", 0.0F}, {"1e-400", 0.0F}, {"16777217", 16777216.0F},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto value = read_document<float>(c.text, InputKind::text, [](Reader& r) { return r.read_f32(); });
        ASSERT_TRUE(value) << value.error().text();
        EXPECT_EQ(*value, c.want);
    }
}

TEST(JsonReader, FixedArraysNeedTheirLength) {
    const auto read_pair = [](std::string_view text) {
        return read_document<std::array<float, 2>>(text, InputKind::text, [](Reader& r) {
            return read_array<float, 2>(r, [](Reader& v) { return v.read_f32(); });
        });
    };
    EXPECT_TRUE(read_pair("[1,2]"));
    EXPECT_EQ(read_pair("[1]").error().text(), "invalid length 1, expected an array of length 2 at line 1 column 3");
    // The array ends after its two elements, so a surplus one counts as trailing characters, not
    // as a wrong length. Column 6 is the 3.
    EXPECT_EQ(read_pair("[1,2,3]").error().text(), "trailing characters at line 1 column 6");
    EXPECT_EQ(read_pair("null").error().text(), "invalid type: null, expected an array of length 2 at line 1 column 4");
}

TEST(JsonReader, BuffersAValueWithNumberKindsAndRepeatedKeys) {
    Reader reader(R"({"b":1,"a":[-2,3.0,"s",null,true],"b":{"c":1e2}} tail)", InputKind::text);
    auto tree = reader.read_buffered_value();
    ASSERT_TRUE(tree) << tree.error().text();
    // Copied out by position, since a lookup in ordered_json finds the first of two equal keys and
    // would miss the second b.
    std::vector<std::pair<std::string, nlohmann::ordered_json>> members;
    for (const auto& [key, value] : tree->items()) members.emplace_back(key, value);
    ASSERT_EQ(members.size(), 3U);  // the repeated key stays twice, in text order
    EXPECT_EQ(members[0].first, "b");
    EXPECT_TRUE(members[0].second.is_number_unsigned());
    EXPECT_EQ(members[1].first, "a");
    // is_number_integer holds for unsigned numbers too, so the second half is what proves a signed
    // one.
    EXPECT_TRUE(members[1].second[0].is_number_integer() && !members[1].second[0].is_number_unsigned());
    EXPECT_TRUE(members[1].second[1].is_number_float());
    EXPECT_EQ(members[1].second.dump(), R"([-2,3.0,"s",null,true])");
    EXPECT_EQ(members[2].first, "b");
    EXPECT_TRUE(members[2].second["c"].is_number_float());
    EXPECT_EQ(reader.position(), std::string_view(R"({"b":1,"a":[-2,3.0,"s",null,true],"b":{"c":1e2}})").size());

    const std::string too_deep = nested("[", 128, "]");
    Reader deep(too_deep, InputKind::text);
    auto beyond = deep.read_buffered_value();
    ASSERT_FALSE(beyond);
    EXPECT_EQ(beyond.error().text(), "recursion limit exceeded at line 1 column 128");
    Reader broken(R"({"a":[1,]})", InputKind::text);
    EXPECT_EQ(broken.read_buffered_value().error().message, "trailing comma");
}

// Each value's kind in document order: trees that compare equal may still differ in an integer's
// kind (signed or unsigned).
std::string kinds(const nlohmann::ordered_json& value) {
    // The library numbers its kinds from 0 to 9, so one digit each is enough: [1,-2] gives 265,
    // for array, unsigned and signed.
    std::string out(1, static_cast<char>('0' + static_cast<int>(value.type())));
    // Without this check the recursion would not end: iterating over a number, string or boolean
    // in this library yields that same value as its one element.
    if (value.is_structured()) {
        for (const auto& member : value) out += kinds(member);
    }
    return out;
}

// Settings files are read into the tree the library's own parser builds (a repeated key merged
// into its first place with the later value), number kinds included; only the cost differs.
TEST(JsonReader, TreeWithLaterValuesMatchesTheLibraryParse) {
    // The second document sits at the edges: 18446744073709551615 is the largest unsigned 64-bit
    // integer and -9223372036854775808 the smallest signed one, and their neighbours outside the
    // range become floating point. 4.9e-324 and 1.7976931348623157e308 are the smallest and
    // largest positive doubles.
    const char* documents[] = {
        R"({"b": 1, "a": [-2, 3.0, "s\u00e9\n", null, true], "b": {"c": 1e2, "c": -0}})",
        R"([0, -0, -0.0, 18446744073709551615, 18446744073709551616, -9223372036854775808,
            -9223372036854775809, 1e-400, 4.9e-324, 0.1, 1.7976931348623157e308])",
        R"({"a": [1], "a": null, "z": {}, "y": [], "x": {"q": {"r": 1}, "q": 2, "p": 3}})",
        R"("\ud83d\ude00\u0000")",
        "\t{ \"k\" :\r\n false }\n",
    };
    for (const std::string_view text : documents) {
        SCOPED_TRACE(text);
        Reader reader(text, InputKind::bytes);
        auto tree = reader.read_tree(RepeatedKeys::later_wins);
        ASSERT_TRUE(tree) << tree.error().text();
        ASSERT_TRUE(reader.finish());
        const auto want = nlohmann::ordered_json::parse(text);
        EXPECT_EQ(tree->dump(), want.dump());
        // The dump prints 0 and -0 alike, though the first is unsigned and the second signed, so
        // the kinds are compared as well.
        EXPECT_EQ(kinds(*tree), kinds(want));
    }
}

TEST(JsonReader, TreeTakesARepeatedKeyAsItsPolicySays) {
    constexpr std::string_view text = R"({"a": [1], "b": {"c": 1, "c": 2}, "a": null})";
    Reader keeping(text, InputKind::text);
    EXPECT_EQ(keeping.read_tree(RepeatedKeys::keep)->size(), 3U);
    Reader later(text, InputKind::text);
    EXPECT_EQ(later.read_tree(RepeatedKeys::later_wins)->dump(), R"({"a":null,"b":{"c":2}})");
    Reader refusing(text, InputKind::text);
    // The first repeat met in the text is the inner c, whose closing quote is at column 28. The
    // second a comes later and is not reached.
    EXPECT_EQ(refusing.read_tree(RepeatedKeys::refuse).error().text(), "duplicate field `c` at line 1 column 28");
}

}  // namespace
}  // namespace brivanta::core::json
