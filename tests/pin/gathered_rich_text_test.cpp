/*
 * Checks reading rich text, text style extras and table rows from a buffered tree, the way members
 * of history commands are read, instead of straight from the JSON text. The first tests run the
 * codecs alone through read_gathered and compare records and messages. The last one reads whole
 * raster and text documents, where the same codecs run inside a replace command and the enclosing
 * reader supplies the error position that the tree does not have.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pin/raster_document.hpp"
#include "pin/text_document.hpp"
#include "pin/wire_fixtures.hpp"

namespace brivanta::pin {
namespace {

using core::json::InputKind;
using core::json::read_document;
using core::json::read_value;

// Reads `text` as a member of a gathered history command is read: buffered into a tree that keeps
// repeated keys, then read from the tree.
template <class C>
WireReadResult<typename C::Value> read_gathered(std::string_view text) {
    const Reader whole(text, InputKind::text);
    // A second reader over the same text does the work, because `whole` is const and reading moves
    // a reader forward.
    Reader gathered = whole.reread_at(0, 0);
    return core::json::GatheredAsTree<C>::read(gathered);
}

constexpr auto read_gathered_rich_text = read_gathered<core::json::Codec<WireRichText>>;
constexpr auto read_gathered_extras = read_gathered<core::json::Codec<WireTextStyleExtras>>;
constexpr auto read_gathered_table_row = read_gathered<WireTableRowCodec>;

// The message is only a view, so it has to point at a string literal or other text that outlives
// the case; the input owns its text because some cases are joined together at run time.
struct RefusalCase {
    std::string json;
    std::string_view message;
};

TEST(BufferedRichText, ReadsTheSameRecordAsTheTextReader) {
    // The values include some edges: 4294967295 is the largest u32, `baseline` is null, and
    // `indent` is written as the integer 2 but must read as the float 2.0.
    const std::string_view text =
        R"({"runs":[{"start":0,"end":3,"font":"Noto Sans","size":12.5,"bold":true,"link":0,"baseline":null}],)"
        R"("paragraphs":[{"index":1,"align":"center","indent":2,"wrap":false,"tableRow":[0,1]}],)"
        R"("tables":[{"columns":2,"border":255,"cells":[{"row":0,"col":1,"colSpan":2,"header":true}]}],)"
        R"("links":["https://example.com"],"cardFill":4294967295,"plain":true})";
    auto from_tree = read_gathered_rich_text(text);
    ASSERT_TRUE(from_tree) << from_tree.error().message;
    auto from_text = read_document<WireRichText>(text, InputKind::text, read_value<WireRichText>);
    ASSERT_TRUE(from_text) << from_text.error().text();
    EXPECT_EQ(*from_tree, *from_text);
    EXPECT_EQ(from_tree->paragraphs.at(0).indent, 2.0F);
    EXPECT_EQ(from_tree->tables.at(0).cells.at(0).col_span, 2);

    auto empty = read_gathered_rich_text("{}");
    ASSERT_TRUE(empty);
    EXPECT_EQ(*empty, WireRichText{});
    // Null means no card fill, whereas null for `runs` is refused in the next test.
    auto no_card = read_gathered_rich_text(R"({"cardFill":null})");
    ASSERT_TRUE(no_card);
    EXPECT_FALSE(no_card->card_fill);
}

TEST(BufferedRichText, RefusesWithTheRecordMessages) {
    // Keys must match in spelling and case, so both `card_fill` and `cardfill` are unknown.
    // Numbers must match in kind and range: 70000 is past the u16 maximum of 65535, and `1.0` is
    // refused for a u16 although it is a whole number. A missing field is reported from inside the
    // list, here for the second run.
    const std::vector<RefusalCase> cases = {
        {R"({"runs":null})", "invalid type: null, expected a sequence"},
        {R"({"card_fill":1})",
         "unknown field `card_fill`, expected one of `runs`, `paragraphs`, `tables`, `links`, `cardFill`, `plain`"},
        {R"({"cardfill":1})",
         "unknown field `cardfill`, expected one of `runs`, `paragraphs`, `tables`, `links`, `cardFill`, `plain`"},
        {R"({"plain":true,"plain":false})", "duplicate field `plain`"},
        {R"({"runs":[{"start":0,"end":1},{"start":0}]})", "missing field `end`"},
        {R"({"paragraphs":[{"index":0,"tableRow":[1,70000]}]})", "invalid value: integer `70000`, expected u16"},
        {R"({"paragraphs":[{"index":0,"indent":null}]})", "invalid type: null, expected f32"},
        {R"({"tables":[{"columns":1,"cells":[{"row":0,"col":0,"colSpan":1.0}]}]})",
         "invalid type: floating point `1.0`, expected u16"},
        {R"({"links":[1]})", "invalid type: integer `1`, expected a string"},
        {R"("rich")", "invalid type: string \"rich\", expected struct WireRichText"},
    };
    for (const auto& c : cases) {
        auto read = read_gathered_rich_text(c.json);
        ASSERT_FALSE(read) << c.json;
        EXPECT_EQ(read.error().message, c.message) << c.json;
        EXPECT_EQ(read.error().line, 0U) << c.json;
    }
}

// The members have no braces around them and leave out `highlighterShape`, so that a test can add
// it for a full record or close the object without it.
constexpr std::string_view kExtras =
    R"("blockSize":16,"filled":false,"radius":3,"arrowHead":"open","arrowStart":false,"arrowEnd":true,)"
    R"("dashed":false,"pencilSmooth":true,"polylineSmooth":false,"highlighterBlend":"alpha")";

TEST(BufferedTextStyleExtras, SkipsUnknownKeysAndNeedsEveryField) {
    auto read = read_gathered_extras(
        "{" + std::string(kExtras) + R"(,"highlighterShape":"freehand","note":[{"a":1},{"a":1}]})");
    ASSERT_TRUE(read) << read.error().message;
    EXPECT_EQ(read->radius, 3.0F);
    EXPECT_EQ(read->highlighter_shape, "freehand");

    // Unknown keys are skipped here, unlike in rich text, so `block_size` is passed over and the
    // error names the missing `blockSize` instead. A bad value or a repeated key is reported
    // before the fields that are missing as well. An array is refused even though its first
    // element would fit.
    const std::vector<RefusalCase> cases = {
        {"{" + std::string(kExtras) + "}", "missing field `highlighterShape`"},
        {R"({"block_size":16})", "missing field `blockSize`"},
        {R"({"blockSize":16.0})", "invalid type: floating point `16.0`, expected u32"},
        {R"({"blockSize":-1})", "invalid value: integer `-1`, expected u32"},
        {R"({"dashed":true,"dashed":true})", "duplicate field `dashed`"},
        {R"([16])", "invalid type: sequence, expected struct WireTextStyleExtras"},
    };
    for (const auto& c : cases) {
        auto refused = read_gathered_extras(c.json);
        ASSERT_FALSE(refused) << c.json;
        EXPECT_EQ(refused.error().message, c.message) << c.json;
    }
}

TEST(BufferedTableRow, IsAPairOfU16) {
    auto row = read_gathered_table_row("[1,65535]");
    ASSERT_TRUE(row);
    EXPECT_EQ((*row)[1], 65535);
    // 65535 above is the largest u16 and passes. A row must have exactly two elements, and the
    // length error gives the number found, both for too few and for too many.
    const std::vector<RefusalCase> cases = {
        {"[1,70000]", "invalid value: integer `70000`, expected u16"},
        {"[1]", "invalid length 1, expected a tuple of size 2"},
        {"[1,2,3]", "invalid length 3, expected a tuple of size 2"},
        {R"({"table":1})", "invalid type: map, expected a tuple of size 2"},
    };
    for (const auto& c : cases) {
        auto refused = read_gathered_table_row(c.json);
        ASSERT_FALSE(refused) << c.json;
        EXPECT_EQ(refused.error().message, c.message) << c.json;
    }
}

// Inside history commands the rich text and extras come from the command's buffered tree: a key
// repeated there is refused, and the error takes the place after the failing command.
TEST(BufferedRichText, HistoryCommandsReadTheirRichTextFromTheTree) {
    // The rich text repeats `plain`, and the object serves as both `before` and `after`, so
    // reading the command has to fail.
    const std::string raster_object =
        R"({"group":null,"tool":"text","points":[[0.0,0.0]],"style":)" + std::string(fixtures::kStyle) +
        R"(,"text":"ab","rotation":0.0,"fillRegions":null,"effectRegions":null,"effectManaged":false,)"
        R"("rich":{"plain":true,"plain":true}})";
    const std::string raster = R"({"version":1,"width":1,"height":1,"objects":[],"history":{"version":2,"ids":[],)"
                               R"("nextId":0,"nextGroup":0,"undo":[{"kind":"replace","index":0,"before":)" +
                               raster_object + R"(,"after":)" + raster_object + "}],\"redo\":[]}}";
    auto raster_read = read_document<WireRasterDocument>(raster, InputKind::text, read_value<WireRasterDocument>);
    ASSERT_FALSE(raster_read);
    EXPECT_EQ(raster_read.error().message, "duplicate field `plain`");
    // Taking the tail off the length leaves the column of the bracket that closes `undo`, the
    // first character after the failing command. The repeated key itself lies much earlier in the
    // text.
    EXPECT_EQ(raster_read.error().column, raster.size() - std::string_view(R"(,"redo":[]}})").size());

    // The extras hold all their fields plus an unknown `extra`, which must be skipped inside a
    // command just as it is when the extras are read alone.
    const std::string text_style =
        R"({"color":0,"width":1.0,"opacity":1.0,"fontSize":12.0,"bold":false,"fontName":"Microsoft YaHei UI",)"
        R"("italic":false,"underline":false,"strike":false,"alignment":"left","outline":false,"outlineColor":0,)"
        R"("outlineWidth":0.0,"background":false,"backgroundColor":0,"backgroundOpacity":0.0,"backgroundRadius":0.0,)"
        R"("extras":{)" + std::string(kExtras) + R"(,"highlighterShape":"freehand","extra":1}})";
    const std::string text_object = R"({"text":"ab","start":{"x":0,"y":0},"end":{"x":1,"y":1},"rotation":0,"style":)" +
                                    text_style + R"(,"rich":null})";
    const std::string text = R"({"version":1,"width":1,"height":1,"objects":[],"history":{"version":1,"ids":[],)"
                             R"("groups":[],"nextId":0,"nextGroup":0,"undo":[{"kind":"replace","index":0,"before":)" +
                             text_object + R"(,"after":)" + text_object + "}],\"redo\":[]}}";
    auto text_read = read_document<WireTextDocument>(text, InputKind::text, read_value<WireTextDocument>);
    ASSERT_TRUE(text_read) << text_read.error().text();
    // std::get throws if the command was read as another kind, so this line also checks that
    // `replace` picked the right alternative.
    const auto& replace = std::get<WireTextReplaceCommand>(text_read->history->undo.at(0).kind);
    EXPECT_FALSE(replace.after.rich);
    ASSERT_TRUE(replace.after.style.extras);
    EXPECT_EQ(replace.after.style.extras->radius, 3.0F);
}

}  // namespace
}  // namespace brivanta::pin
