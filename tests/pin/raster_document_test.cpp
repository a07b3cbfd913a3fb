/*
 * Fixes the JSON form of WireRasterDocument to the byte and its reading errors to the message and
 * column. A fixture with all nine command kinds must survive reading and writing unchanged. Small
 * helpers splice command text into a short document, and a table lists what the reader says to
 * malformed input. Spaces or reordered keys in these strings would change the expected output or
 * the columns.
 */
#include <gtest/gtest.h>

#include <string>

#include "pin/raster_document.hpp"
#include "pin/wire_fixtures.hpp"

namespace brivanta::pin {
namespace {

using core::json::InputKind;
using core::json::read_document;
using core::json::read_value;
using core::json::write_value;

// Held as std::string so that operator+ can join it with the pieces around it. Its length also
// enters the column expected for a replace command in the error table.
const std::string kStyle(fixtures::kStyle);

// The group goes in without quotes, so "1" becomes a JSON number and the default becomes null.
std::string object(std::string_view tool, std::string_view group = "null") {
    return std::string(R"({"group":)") + std::string(group) + R"(,"tool":")" + std::string(tool) +
           R"(","points":[[0.0,0.0],[10.5,20.0]],"style":)" + kStyle +
           R"(,"text":"","rotation":0.0,"fillRegions":null,"effectRegions":null,"effectManaged":false})";
}

// Keys stand in the order the writer uses, because the text is compared with its output. The
// history holds one undo step of each kind, and the batch holds a nested, empty batch as well.
std::string full_document() {
    const std::string history_object = R"({"id":2,"annotation":)" + object("ellipse", "1") + "}";
    const std::string commands =
        R"([{"kind":"cropMask","before":null,"after":[[0.0,0.0],[5.0,0.0],[5.0,5.0]]},)"
        R"({"kind":"insert","index":1,"object":)" + history_object + "}," +
        R"({"kind":"replace","index":0,"before":)" + object("rectangle") + R"(,"after":)" + object("star") + "}," +
        R"({"kind":"remove","index":1,"object":)" + history_object + "}," +
        R"({"kind":"clear","objects":[)" + history_object + "]}," +
        R"({"kind":"batch","commands":[{"kind":"order","before":[1,2],"after":[2,1]},{"kind":"batch","commands":[]}]},)"
        R"({"kind":"groups","before":[[1,null]],"after":[[1,3]]},)"
        R"({"kind":"nestedGroups","before":[[2,{"group":1}]],"after":[[2,{"group":1,"nestedGroups":[4]}]]},)"
        R"({"kind":"order","before":[1,2],"after":[2,1]}])";
    return R"({"version":1,"width":640,"height":480,"crop":[0,0,100,50],"mask":null,"objects":[)" + object("star") +
           "," + object("ellipse", "1") + R"(],"history":{"version":2,"ids":[1,2],"nextId":2,"nextGroup":4,"undo":)" +
           commands + R"(,"redo":[]},"captureSource":{"version":1,"left":-1920,"top":0,"width":640,"height":480,)"
           R"("content":[0,0,640,480],"fill":[0,0,0,255],"planes":[[0,0,640,480]],"cursor":{"rect":[1,2,1,1],"bgra":[1,2,3,4]}}})";
}

core::json::ReadResult<WireRasterDocument> read(std::string_view text, InputKind kind = InputKind::text) {
    return read_document<WireRasterDocument>(text, kind, read_value<WireRasterDocument>);
}

// An accepted document gives "(accepted)", so the error table can also hold input that must be
// read.
std::string error_of(std::string_view text) {
    auto result = read(text);
    return result ? std::string("(accepted)") : result.error().text();
}

TEST(WireRasterDocument, RoundTripsEveryCommandKindByteExact) {
    const std::string fixture = full_document();
    // The same text must read alike as text and as bytes.
    for (const auto kind : {InputKind::text, InputKind::bytes}) {
        auto document = read(fixture, kind);
        ASSERT_TRUE(document) << document.error().text();
        ASSERT_TRUE(document->history);
        // Counts top-level steps; the two commands inside the batch are not among them.
        EXPECT_EQ(document->history->undo.size(), 9u);
        Writer writer;
        write_value(writer, *document);
        EXPECT_EQ(writer.text(), fixture);
        auto again = read(writer.text(), kind);
        ASSERT_TRUE(again);
        // Equal text could still hide a value that is both read and written wrongly, so the second
        // reading is compared as a value too.
        EXPECT_EQ(*again, *document);
    }
}

TEST(WireRasterDocument, ReadsAbsentAndNullMembers) {
    auto empty = read(R"({"version":1,"width":640,"height":480,"objects":[]})");
    ASSERT_TRUE(empty);
    EXPECT_FALSE(empty->crop || empty->mask || empty->history || empty->capture_source);
    Writer writer;
    write_value(writer, *empty);
    // An absent crop or mask is written as null, while an absent history or capture source gets no
    // key.
    EXPECT_EQ(writer.text(), R"({"version":1,"width":640,"height":480,"crop":null,"mask":null,"objects":[]})");

    // A null history is accepted and means none. A null captureSource is not, as the error table
    // shows.
    EXPECT_TRUE(read(R"({"version":1,"width":640,"height":480,"crop":null,"mask":null,"history":null,"objects":[]})"));
    // The key is captureSource; this spelling is unknown and is skipped, so its number raises no
    // type error.
    EXPECT_TRUE(read(R"({"version":1,"width":640,"height":480,"objects":[],"capture_source":5})"));
    // A document may also be an array in field order. Six of the eight elements are enough, since
    // the last two, history and capture source, may be left out; five would lack the objects.
    EXPECT_TRUE(read("[1,100,50,null,null,[]]"));
}

struct ErrorCase {
    const char* name;
    std::string input;
    const char* want;
};

// The text before the commands is 111 characters long, so they begin at column 112. Changing it
// moves the column in all the rows built from it.
std::string with_undo(std::string_view commands) {
    return R"({"version":1,"width":1,"height":1,"objects":[],"history":{"version":1,"ids":[],"nextId":0,"nextGroup":0,"undo":)" +
           std::string(commands) + R"(,"redo":[]}})";
}

TEST(WireRasterDocument, RefusesMalformedDocumentsWithExactMessages) {
    // 130 arrays inside one another, used below as the value of an unknown key, which is skipped
    // and so accepted.
    const std::string deep = std::string(130, '[') + std::string(130, ']');
    // Columns tell where the reader gave up. For [{"index":0}] the closing brace, at column 123,
    // is where a missing kind becomes certain; a repeated kind is reported at the end of the
    // second key. A numeric tag is refused at the top level, but inside a batch it counts as an
    // index from 0 to 8, so 9 is out of range there.
    const ErrorCase cases[] = {
        {"objects missing", R"({"version":1,"width":1,"height":1})", "missing field `objects` at line 1 column 34"},
        {"objects null", R"({"version":1,"width":1,"height":1,"objects":null})", "invalid type: null, expected a sequence at line 1 column 48"},
        {"capture source null", R"({"version":1,"width":1,"height":1,"objects":[],"captureSource":null})",
         "invalid type: null, expected struct CaptureSourceMetadata at line 1 column 67"},
        {"version written 1.0", R"({"version":1.0})", "invalid type: floating point `1.0`, expected u32 at line 1 column 14"},
        {"width -1", R"({"version":1,"width":-1})", "invalid value: integer `-1`, expected u32 at line 1 column 23"},
        {"version twice", R"({"version":1,"version":1})", "duplicate field `version` at line 1 column 22"},
        {"five elements", "[1,100,50,null,null]", "invalid length 5, expected struct WireRasterDocument with 8 elements at line 1 column 20"},
        {"deep unknown key", R"({"version":1,"width":1,"height":1,"objects":[],"junk":)" + deep + "}", "(accepted)"},
        {"history without ids", R"({"version":1,"width":1,"height":1,"objects":[],"history":{"version":1,"nextId":0}})",
         "missing field `ids` at line 1 column 81"},
        {"command without kind", with_undo(R"([{"index":0}])"), "missing field `kind` at line 1 column 123"},
        {"kind twice", with_undo(R"([{"kind":"order","kind":"order"}])"), "duplicate field `kind` at line 1 column 134"},
        {"unknown kind", with_undo(R"([{"kind":"crop_mask"}])"),
         "unknown variant `crop_mask`, expected one of `cropMask`, `insert`, `replace`, `remove`, `clear`, `batch`, "
         "`groups`, `nestedGroups`, `order` at line 1 column 131"},
        {"numeric tag at the top", with_undo(R"([{"kind":1}])"), "invalid type: integer `1`, expected variant identifier at line 1 column 121"},
        {"short positional body", with_undo(R"([["cropMask"]])"),
         "invalid length 0, expected struct variant WireCommand::CropMask with 2 elements at line 1 column 125"},
        {"short positional body with a bad element", with_undo(R"([["order","x"]])"),
         "invalid type: string \"x\", expected a sequence at line 1 column 126"},
        {"long positional body with a bad element", with_undo(R"([["order",[],"x",[]]])"),
         "invalid type: string \"x\", expected a sequence at line 1 column 132"},
        {"long positional body, not last", with_undo(R"([["order",[],[],[]], {"kind":"cropMask"}])"),
         "invalid length 3, expected 2 elements in sequence at line 1 column 132"},
        {"replace lacking index and after", with_undo(R"([{"kind":"replace","before":)" + object("pen") + "}]"), "missing field `index` at line 1 column 889"},
        {"index written 2.0", with_undo(R"([{"kind":"insert","index":2.0,"object":1}])"),
         "invalid type: floating point `2.0`, expected usize at line 1 column 153"},
        {"numeric tag past the end in a batch", with_undo(R"([{"kind":"batch","commands":[{"kind":9}]}])"),
         "invalid value: integer `9`, expected variant index 0 <= i < 9 at line 1 column 153"},
        {"tag with a fraction in a batch", with_undo(R"([{"kind":"batch","commands":[{"kind":1.0}]}])"),
         "invalid type: floating point `1.0`, expected variant identifier at line 1 column 155"},
        {"tag beyond 64 bits in a batch", with_undo(R"([{"kind":"batch","commands":[{"kind":18446744073709551616}]}])"),
         "invalid type: floating point `18446744073709551616.0`, expected variant identifier at line 1 column 172"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The whole message is compared, position included.
        EXPECT_EQ(error_of(c.input), c.want);
    }
}

TEST(WireRasterDocument, CommandTagsMayStandAnywhere) {
    // Three forms in one list: the kind after its fields, a cropMask without its two fields, and
    // an array that starts with the kind and goes on with the fields in order.
    auto late = read(with_undo(R"([{"before":[1],"after":[1],"kind":"order"},{"kind":"cropMask"},["order",[2],[3]]])"));
    ASSERT_TRUE(late) << late.error().text();
    const auto& undo = late->history->undo;
    ASSERT_EQ(undo.size(), 3u);
    EXPECT_TRUE(std::holds_alternative<WireOrderCommand>(undo[0].kind));
    // Both missing masks read as empty, the same as a default command.
    EXPECT_EQ(std::get<WireCropMaskCommand>(undo[1].kind), WireCropMaskCommand{});
    // Position decides in the array form: [2] is before and [3] is after.
    EXPECT_EQ(std::get<WireOrderCommand>(undo[2].kind).after, (std::vector<std::uint64_t>{3}));

    // Inside a batch the tag may be a number that counts the kinds from 0 in the order the
    // unknown-variant message lists them, so 1 is insert. The fields after it are read as usual.
    auto numeric = read(with_undo(R"([{"kind":"batch","commands":[{"kind":1,"index":0,"object":{"id":1,"annotation":)" +
                                  object("pen") + "}}]}]"));
    ASSERT_TRUE(numeric) << numeric.error().text();
    const auto& batch = std::get<WireBatchCommand>(numeric->history->undo[0].kind);
    EXPECT_TRUE(std::holds_alternative<WireInsertCommand>(batch.commands[0].kind));
}

}  // namespace
}  // namespace brivanta::pin
