/*
 * Reads a text pin's stored JSON document and writes it back. The first test sends a document with
 * nested undo commands through reader and writer and expects the same bytes; the second fixes
 * which shapes the reader accepts and how it words its errors. The fixtures are put together from
 * kTextStyle and text_object, which therefore have to follow the writer's key order and number
 * format.
 */
#include <gtest/gtest.h>

#include <string>

#include "pin/text_document.hpp"

namespace brivanta::pin {
namespace {

using core::json::InputKind;
using core::json::read_document;
using core::json::read_value;
using core::json::write_value;

// The order of the keys and the decimal point in values such as 4.0 matter, because the output is
// compared byte for byte. The literals are joined without a separator, so each but the last ends
// with its own comma.
const std::string kTextStyle =
    R"({"color":16730972,"width":4.0,"opacity":1.0,"fontSize":28.5,"bold":true,"fontName":"Microsoft YaHei UI",)"
    R"("italic":false,"underline":false,"strike":false,"alignment":"center","outline":false,"outlineColor":16777215,)"
    R"("outlineWidth":3.0,"background":true,"backgroundColor":16777215,"backgroundOpacity":0.85,"backgroundRadius":4.0,)"
    R"("extras":{"blockSize":16,"filled":false,"radius":0.0,"arrowHead":"open","arrowStart":false,"arrowEnd":true,)"
    R"("dashed":false,"pencilSmooth":true,"polylineSmooth":false,"highlighterBlend":"alpha","highlighterShape":"freehand"}})";

// The text goes in unescaped, so it must not contain quotes or backslashes. The bold run from 0 to
// 2 spans the two letters the fixtures use.
std::string text_object(std::string_view text) {
    return R"({"text":")" + std::string(text) + R"(","start":{"x":10.0,"y":20.0},"end":{"x":110.5,"y":60.0},"rotation":0.0,"style":)" +
           kTextStyle + R"(,"rich":{"runs":[{"start":0,"end":2,"bold":true}]}})";
}

core::json::ReadResult<WireTextDocument> read(std::string_view text) {
    return read_document<WireTextDocument>(text, InputKind::bytes, read_value<WireTextDocument>);
}

TEST(WireTextDocument, RoundTripsWithTextHistoryByteExact) {
    const std::string history_object = R"({"id":2,"group":1,"nestedGroups":[3],"annotation":)" + text_object("hi") + "}";
    // ids, groups and nestedGroups run parallel to objects: the second object, "hi", has id 2,
    // group 1 and nested group 3, the same as in the insert command that added it.
    const std::string fixture =
        R"({"version":2,"width":640,"height":480,"objects":[)" + text_object("ab") + "," + text_object("hi") +
        R"(],"history":{"version":2,"ids":[1,2],"groups":[null,1],"nestedGroups":[[],[3]],"nextId":2,"nextGroup":3,"undo":[)" +
        R"({"kind":"insert","index":1,"object":)" + history_object + "}," +
        R"({"kind":"replace","index":0,"before":)" + text_object("aa") + R"(,"after":)" + text_object("ab") + "}," +
        R"({"kind":"batch","commands":[{"kind":"order","before":[1,2],"after":[2,1]},{"kind":"clear","objects":[]}]},)"
        R"({"kind":"nestedGroups","before":[[2,{"group":1}]],"after":[[2,{"group":1,"nestedGroups":[3]}]]}],"redo":[]}})";
    auto document = read(fixture);
    ASSERT_TRUE(document) << document.error().text();
    Writer writer;
    write_value(writer, *document);
    EXPECT_EQ(writer.text(), fixture);
}

TEST(WireTextDocument, ReadsAndRefusesByItsKeyTables) {
    // An unknown key is skipped along with its nested value, and null stands for no history and no
    // mixed document.
    EXPECT_TRUE(read(R"({"version":1,"width":1,"height":1,"objects":[],"history":null,"mixedDocument":null,"note":[[{}]]})"));
    // The fields may also come as an array in order. Four are enough since the last two are
    // optional, though the error for three names all 6.
    EXPECT_TRUE(read("[1,1,1,[]]"));
    EXPECT_EQ(read("[1,1,1]").error().message, "invalid length 3, expected struct WireTextDocument with 6 elements");
    // objects is absent too, but the error names width, which comes first.
    EXPECT_EQ(read(R"({"version":1,"height":1})").error().message, "missing field `width`");
    // Points are read as an object or as a pair, and whole numbers pass as coordinates, so
    // rotation is the only complaint.
    const std::string no_rotation = R"({"version":1,"width":1,"height":1,"objects":[{"text":"","start":{"x":0,"y":0},"end":[0,0],"style":)" + kTextStyle + "}]}";
    EXPECT_EQ(read(no_rotation).error().message, "missing field `rotation`");
    // The wrong type is reported at once, before the absent rotation and style come up.
    EXPECT_EQ(read(R"({"version":1,"width":1,"height":1,"objects":[{"text":"","start":"x"}]})").error().message,
              "invalid type: string \"x\", expected struct WirePoint");
    EXPECT_EQ(read(R"({"version":1,"width":1,"height":1,"objects":[],"history":{"version":1,"ids":[],"groups":[],"nextId":0,"nextGroup":0,"undo":[{"kind":"cropMask"}],"redo":[]}})")
                  .error()
                  .message,
              "unknown variant `cropMask`, expected one of `insert`, `remove`, `replace`, `clear`, `batch`, `groups`, "
              "`nestedGroups`, `order`");
}

}  // namespace
}  // namespace brivanta::pin
