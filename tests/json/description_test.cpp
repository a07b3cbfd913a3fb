/*
 * Checks that a single description of a record's keys drives reading from text, reading from a
 * tree and writing. Each test record is a plain struct with a describe() overload that ties key
 * names to members and says what an absent key means and when a key is written. The table and
 * round-trip tests put the same input through read_text and read_tree_value, compare values and
 * refusals, and write the value back with write_text. Text refusals carry a line and column, tree
 * refusals the bare message. The last test compares the keys written with the keys described, for
 * the pin documents' records as well.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/json/description.hpp"
#include "pin/raster_document.hpp"
#include "pin/text_document.hpp"

namespace brivanta::core::json {
namespace {

// One key of each presence and write policy.
struct Policies {
    // The initializers are the values an absent key leaves in place. They also decide what is
    // written: unless_default is left out while it is true and appears once it is false.
    std::uint32_t required = 0;
    std::optional<std::uint32_t> optional;
    std::optional<std::uint32_t> omissible;
    bool defaulted = true;
    std::vector<std::uint32_t> unless_empty;
    bool unless_default = true;
    float clamped = 0.5F;
    friend bool operator==(const Policies&, const Policies&) = default;
};

using Percent = Clamped<Codec<float>, 0.0F, 1.0F>;

// The order of the fields matters: keys are written in it, the array form is read by it and the
// unknown-key refusal lists them in it. NonNull makes null an error for omissible although its
// member is a std::optional. legacyDefaulted is a second name accepted on reading; the value is
// written back as defaulted.
constexpr auto describe(Type<Policies>) {
    using P = Policies;
    return record("Policies", UnknownKeys::refuse, field("required", &P::required),
                  field("optional", &P::optional, Presence::optional),
                  field<NonNull<Codec<std::uint32_t>>>("omissible", &P::omissible, Presence::omissible,
                                                       Write::unless_empty),
                  field("defaulted", &P::defaulted, Presence::defaulted, Write::always, "legacyDefaulted"),
                  field("unlessEmpty", &P::unless_empty, Presence::defaulted, Write::unless_empty),
                  field("unlessDefault", &P::unless_default, Presence::defaulted, Write::unless_default),
                  field<Percent>("clamped", &P::clamped, Presence::defaulted));
}

Policies with_required(std::uint32_t required) {
    Policies policies;
    policies.required = required;
    return policies;
}

// A case with a text_error must fail in both readers, and its want and written are then not looked
// at. tree_error is the same message without the position.
struct PolicyCase {
    const char* name;
    const char* input;
    const char* text_error;  // empty: read as `want`
    const char* tree_error;
    Policies want;
    const char* written;  // `want` written again
};

// Columns count from 1 and point at the last character read: the closing quote of a repeated or
// unknown key, the end of a refused null, or the closing brace when a required key never came,
// which is character 14 of {"optional":1}. In the first case an absent optional is written as
// null, while omissible, unlessEmpty and unlessDefault leave no key behind.
const PolicyCase kPolicyCases[] = {
    {"only the required key", R"({"required":1})", "", "", with_required(1),
     R"({"required":1,"optional":null,"defaulted":true,"clamped":0.5})"},
    {"every key set", R"({"required":2,"optional":3,"omissible":4,"defaulted":false,"unlessEmpty":[5],)"
                      R"("unlessDefault":false,"clamped":0.25})", "", "",
     {2, 3, 4, false, {5}, false, 0.25F},
     R"({"required":2,"optional":3,"omissible":4,"defaulted":false,"unlessEmpty":[5],"unlessDefault":false,)"
     R"("clamped":0.25})"},
    {"optional takes null", R"({"required":1,"optional":null})", "", "", with_required(1),
     R"({"required":1,"optional":null,"defaulted":true,"clamped":0.5})"},
    {"legacy name reads into its key", R"({"required":1,"legacyDefaulted":false})", "", "",
     [] {
         auto p = with_required(1);
         p.defaulted = false;
         return p;
     }(), R"({"required":1,"optional":null,"defaulted":false,"clamped":0.5})"},
    {"clamped above its range", R"({"required":1,"clamped":7})", "", "", [] {
         auto p = with_required(1);
         p.clamped = 1.0F;
         return p;
     }(),
     R"({"required":1,"optional":null,"defaulted":true,"clamped":1.0})"},
    {"missing required", R"({"optional":1})", "missing field `required` at line 1 column 14",
     "missing field `required`", {}, ""},
    {"omissible refuses null", R"({"required":1,"omissible":null})",
     "invalid type: null, expected u32 at line 1 column 30", "invalid type: null, expected u32", {}, ""},
    {"defaulted refuses null", R"({"required":1,"defaulted":null})",
     "invalid type: null, expected a boolean at line 1 column 30", "invalid type: null, expected a boolean", {}, ""},
    {"repeated key", R"({"required":1,"required":1})", "duplicate field `required` at line 1 column 24",
     "duplicate field `required`", {}, ""},
    {"unknown key in a closed record", R"({"required":1,"other":1})",
     "unknown field `other`, expected one of `required`, `optional`, `omissible`, `defaulted`, `unlessEmpty`, "
     "`unlessDefault`, `clamped` at line 1 column 21",
     "unknown field `other`, expected one of `required`, `optional`, `omissible`, `defaulted`, `unlessEmpty`, "
     "`unlessDefault`, `clamped`",
     {}, ""},
};

// A tree as a gathered value is buffered: a repeated key stays twice, so the record can refuse it.
Tree tree_of(std::string_view text) {
    Reader reader(text, InputKind::text);
    auto tree = reader.read_buffered_value();
    EXPECT_TRUE(tree) << tree.error().text();
    // The failure is already recorded by then; the empty tree only lets the calling test go on
    // without touching a missing value.
    return tree ? *tree : Tree{};
}

TEST(RecordDescription, PresenceAndWritePolicies) {
    for (const auto& c : kPolicyCases) {
        SCOPED_TRACE(c.name);
        auto from_text = read_text<Policies>(c.input, InputKind::text);
        auto from_tree = read_tree_value<Policies>(tree_of(c.input));
        if (*c.text_error != '\0') {
            ASSERT_FALSE(from_text);
            EXPECT_EQ(from_text.error().text(), c.text_error);
            ASSERT_FALSE(from_tree);
            EXPECT_EQ(from_tree.error().message, c.tree_error);
            continue;
        }
        ASSERT_TRUE(from_text) << from_text.error().text();
        ASSERT_TRUE(from_tree) << from_tree.error().message;
        EXPECT_EQ(*from_text, c.want);
        EXPECT_EQ(*from_tree, c.want);
        // The output is not simply the input again: absent keys are filled in, the legacy name is
        // replaced, and a clamped 7 is written as 1.0.
        EXPECT_EQ(write_text(c.want), c.written);
    }
}

// The array form is the text reader's alone; the tree reader takes objects only.
TEST(RecordDescription, ArrayFormFollowsTheKeyOrder) {
    // Two elements are enough because every key from the third on is omissible or defaulted and
    // may be left off the end.
    auto positional = read_text<Policies>("[1,null]", InputKind::text);
    ASSERT_TRUE(positional) << positional.error().text();
    EXPECT_EQ(positional->required, 1U);
    // This array stops before optional, which may be absent from an object but not from the array
    // form. The refusal names all 7 keys rather than the shortest accepted length, and column 3 is
    // the closing bracket.
    auto short_form = read_text<Policies>("[1]", InputKind::text);
    ASSERT_FALSE(short_form);
    EXPECT_EQ(short_form.error().text(), "invalid length 1, expected struct Policies with 7 elements at line 1 column 3");
    auto tree = read_tree_value<Policies>(Tree::parse("[1,null]"));
    ASSERT_FALSE(tree);
    EXPECT_EQ(tree.error().message, "invalid type: sequence, expected struct Policies");
}

// Text input is not checked for UTF-8, so a stored cell may bring other bytes into a tree: the
// refusal that quotes such a string shows them replaced instead of failing to be written.
TEST(RecordDescription, TreeRefusalQuotesAStringThatIsNotUtf8) {
    // 0x8e and 0x8b are UTF-8 continuation bytes without a lead byte, so each is replaced on its
    // own by U+FFFD, the bytes EF BF BD, and the letter before them stays.
    auto tree = read_tree_value<Policies>(tree_of("{\"required\":\"a\x8e\x8b\"}"));
    ASSERT_FALSE(tree);
    EXPECT_EQ(tree.error().message, "invalid type: string \"a\xEF\xBF\xBD\xEF\xBF\xBD\", expected u32");
}

enum class Shape : std::uint8_t { square, circle };
// Names are matched to enumerators by position, so this list has to keep the order of Shape:
// circle is 1 and takes the second name.
constexpr std::string_view kShapeNames[] = {"square", "circle"};

struct Inner {
    Shape shape = Shape::square;
    // A pair is a two-element array in the text, with null for an empty second part: {7,
    // std::nullopt} is [7,null].
    std::pair<std::uint64_t, std::optional<std::uint64_t>> link{};
    friend bool operator==(const Inner&, const Inner&) = default;
};

struct Outer {
    std::string name;
    Inner inner;
    std::vector<Inner> list;
    std::optional<Inner> maybe;
    std::array<float, 2> point{};
    std::int16_t offset = 0;
    // The same enum without the NamedEnum codec travels as its number, so circle is 1 here and
    // "circle" in Inner.
    Shape by_number = Shape::square;
    friend bool operator==(const Outer&, const Outer&) = default;
};

constexpr auto describe(Type<Inner>) {
    return record("Inner", UnknownKeys::skip, field<NamedEnum<Shape, kShapeNames>>("shape", &Inner::shape),
                  field("link", &Inner::link));
}

constexpr auto describe(Type<Outer>) {
    return record("Outer", UnknownKeys::skip, field("name", &Outer::name), field("inner", &Outer::inner),
                  field("list", &Outer::list), field("maybe", &Outer::maybe, Presence::optional),
                  field("point", &Outer::point), field("offset", &Outer::offset),
                  field("byNumber", &Outer::by_number));
}

TEST(RecordDescription, NestedRecordRoundTripsThroughBothReaders) {
    // The values sit at edges: quotes that need escaping, the largest 64-bit unsigned number,
    // which a double cannot hold exactly, a present 0 where other links have null, and fractions
    // such as -0.25 that are exact in binary and so print short.
    const Outer outer{"a \"quoted\" name",
                      {Shape::circle, {7, std::nullopt}},
                      {{Shape::square, {1, 2}}, {Shape::circle, {3, std::nullopt}}},
                      Inner{Shape::circle, {18446744073709551615ULL, 0}},
                      {1.5F, -0.25F},
                      -300,
                      Shape::circle};
    const std::string text = write_text(outer);
    EXPECT_EQ(text, R"({"name":"a \"quoted\" name","inner":{"shape":"circle","link":[7,null]},)"
                    R"("list":[{"shape":"square","link":[1,2]},{"shape":"circle","link":[3,null]}],)"
                    R"("maybe":{"shape":"circle","link":[18446744073709551615,0]},"point":[1.5,-0.25],"offset":-300,"byNumber":1})");
    auto from_text = read_text<Outer>(text, InputKind::bytes);
    ASSERT_TRUE(from_text) << from_text.error().text();
    EXPECT_EQ(*from_text, outer);
    auto from_tree = read_tree_value<Outer>(Tree::parse(text));
    ASSERT_TRUE(from_tree) << from_tree.error().message;
    EXPECT_EQ(*from_tree, outer);
    // Writing the value read from the tree must give the first text byte for byte, so nothing may
    // be lost or reshaped on the way through the tree.
    EXPECT_EQ(write_text(*from_tree), text);

    // Everything except the name oval is valid, so the refusal can only come from it. Column 34 is
    // the closing quote of that string.
    const std::string bad_name = R"({"name":"","inner":{"shape":"oval","link":[1,null]},"list":[],"maybe":null,)"
                                 R"("point":[0,0],"offset":0,"byNumber":0})";
    auto text_refusal = read_text<Outer>(bad_name, InputKind::bytes);
    ASSERT_FALSE(text_refusal);
    EXPECT_EQ(text_refusal.error().text(), "unknown variant `oval`, expected `square` or `circle` at line 1 column 34");
    auto tree_refusal = read_tree_value<Outer>(Tree::parse(bad_name));
    ASSERT_FALSE(tree_refusal);
    EXPECT_EQ(tree_refusal.error().message, "unknown variant `oval`, expected `square` or `circle`");
    EXPECT_EQ(tree_refusal.error().kind(), ReadErrorKind::unknown_variant);
}

// The writer is derived from the same keys the readers know, so a key cannot be read and then
// dropped on the next save: every key of a populated record is written, and only those.
template <class T>
std::set<std::string> written_keys(const T& value) {
    // Only the top level is gathered, so the keys of nested records need a call of their own. A
    // set also drops the order, which the exact texts in the tests above cover.
    std::set<std::string> keys;
    const Tree tree = Tree::parse(write_text(value));
    for (const auto& [key, member] : tree.items()) keys.insert(key);
    return keys;
}

template <class T>
std::set<std::string> described_keys() {
    std::set<std::string> keys;
    for (const Field& f : kRecordKeys<T>) keys.insert(std::string(f.name));
    return keys;
}

// A record grown by one key: the new key reads and writes back with nothing else to change.
struct Grown : Inner {
    std::uint32_t added = 0;
    // The defaulted comparison takes in the Inner part as well as added, so the round trip below
    // checks the inherited keys too.
    friend bool operator==(const Grown&, const Grown&) = default;
};

// The description of Inner does not carry over, so its keys are listed again. In C++ &Grown::shape
// is still a pointer to a member of Inner, which means this record mixes members of two classes.
constexpr auto describe(Type<Grown>) {
    return record("Grown", UnknownKeys::skip, field<NamedEnum<Shape, kShapeNames>>("shape", &Grown::shape),
                  field("link", &Grown::link), field("added", &Grown::added));
}

TEST(RecordDescription, WritesEveryKeyItReads) {
    Grown grown;
    grown.added = 42;
    EXPECT_EQ(written_keys(grown), described_keys<Grown>());
    auto back = read_text<Grown>(write_text(grown), InputKind::text);
    ASSERT_TRUE(back) << back.error().text();
    EXPECT_EQ(*back, grown);

    // A key that is written only when not empty or not default would be missing from the output if
    // its member held that value, and the two sets would differ. A key added to the record with
    // such a policy therefore needs a telling value here as well.
    pin::WireParagraph paragraph{.index = 1,
                                 .align = "center",
                                 .indent = 1,
                                 .first_indent = 2,
                                 .space_before = 3,
                                 .space_after = 4,
                                 .line_height = 1.5F,
                                 .wrap = false,
                                 .background = 1,
                                 .quote_bar = 2,
                                 .rule_after = 3,
                                 .table_row = std::array<std::uint16_t, 2>{0, 1}};
    EXPECT_EQ(written_keys(paragraph), described_keys<pin::WireParagraph>());
    pin::WireTextDocument document;
    // The optional parts are made present for the same reason, and history has to exist before its
    // groups can be set. Its keys are then compared separately, because written_keys does not look
    // inside the document's members.
    document.history.emplace();
    document.history->nested_groups = {{1}};
    document.mixed_document.emplace();
    EXPECT_EQ(written_keys(document), described_keys<pin::WireTextDocument>());
    EXPECT_EQ(written_keys(*document.history), described_keys<pin::WireTextHistory>());
}

}  // namespace
}  // namespace brivanta::core::json
