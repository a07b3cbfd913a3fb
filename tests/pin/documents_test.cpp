/*
 * Checks how the JSON bundle of a pin is read and how strict its parts are. The bundle has
 * optional text, raster and processing members and skips keys it does not know, whereas the
 * processing records refuse unknown keys, missing fields and wrong lengths. Errors are compared by
 * exact wording, and in one case by position.
 */
#include <gtest/gtest.h>

#include <string>

#include "pin/documents.hpp"

namespace brivanta::pin {
namespace {

using core::json::InputKind;
using core::json::read_document;
using core::json::read_value;
using core::json::write_value;

TEST(Documents, ReadsTheBundleOfAPin) {
    auto empty = read_documents("{}");
    ASSERT_TRUE(empty);
    EXPECT_FALSE(empty->text || empty->raster || empty->processing);
    EXPECT_TRUE(read_documents("[]"));
    EXPECT_TRUE(read_documents(R"({"junk":{"a":[[1],[2,{"b":null}]]},"raster":null})"));
    // The first null still counts as the field being seen. Column 23 is the closing quote of the
    // second key, so the repeat is refused before its value is read.
    EXPECT_EQ(read_documents(R"({"raster":null,"raster":null})").error().text(), "duplicate field `raster` at line 1 column 23");

    auto full = read_documents(
        R"({"raster":{"version":1,"width":2,"height":2,"objects":[]},"processing":{"version":1,"originalWidth":2,)"
        R"("originalHeight":2,"width":2,"height":2,"current":{"turns":1,"flipX":false,"flipY":true,"grayscale":false,)"
        R"("invert":false,"brightness":-100},"history":{"version":1,"undo":[],"redo":[]}}})");
    ASSERT_TRUE(full) << full.error().text();
    ASSERT_TRUE(full->processing);
    EXPECT_EQ(full->processing->current.brightness, -100);
    // Writing the record back must give the processing part of the input character for character,
    // which fixes the order of the fields as well as their values.
    Writer writer;
    write_value(writer, *full->processing);
    EXPECT_EQ(writer.text(),
              R"({"version":1,"originalWidth":2,"originalHeight":2,"width":2,"height":2,"current":{"turns":1,"flipX":false,)"
              R"("flipY":true,"grayscale":false,"invert":false,"brightness":-100},"history":{"version":1,"undo":[],"redo":[]}})");
}

TEST(Documents, ProcessingRecordsAreStrict) {
    const auto stacks = [](std::string_view text) {
        return read_document<WireProcessingStacks>(text, InputKind::bytes, read_value<WireProcessingStacks>);
    };
    EXPECT_TRUE(stacks(R"({"version":1,"undo":[],"redo":[]})"));
    // A record may also be an array of its fields in order, here version, undo and redo, but then
    // none may be left out.
    EXPECT_TRUE(stacks("[1,[],[]]"));
    EXPECT_EQ(stacks("[1,[]]").error().message, "invalid length 2, expected struct WireProcessingStacks with 3 elements");
    EXPECT_EQ(stacks(R"({"version":1,"undo":[],"redo":[],"note":1})").error().message,
              "unknown field `note`, expected one of `version`, `undo`, `redo`");
    EXPECT_EQ(stacks(R"({"version":1,"undo":[]})").error().message, "missing field `redo`");

    const auto history = [](std::string_view text) {
        return read_document<WireProcessingHistory>(text, InputKind::text, read_value<WireProcessingHistory>);
    };
    // The other six fields are missing too, yet the null is reported, because a value is checked
    // as it is read and missing fields only at the end.
    EXPECT_EQ(history(R"({"history":null})").error().message, "invalid type: null, expected struct WireProcessingStacks");
    EXPECT_EQ(history("[1,2,2,2,2]").error().message, "invalid length 5, expected struct WireProcessingHistory with 7 elements");
    const auto adjustments = [](std::string_view text) {
        return read_document<WireAdjustments>(text, InputKind::text, read_value<WireAdjustments>);
    };
    // 32768 is one more than an i16 can hold.
    EXPECT_EQ(adjustments("[0,false,false,false,false,32768]").error().message,
              "invalid value: integer `32768`, expected i16");
}

}  // namespace
}  // namespace brivanta::pin
