/*
 * Checks how JSON is read into TextMetadata: which shapes are accepted, and the exact wording of
 * each refusal. read_document runs the read_value reader over the text and returns either the
 * filled struct or an error whose text ends in a line and column. One test inspects the fields
 * that come back, the other compares error texts through read_error.
 */
#include <gtest/gtest.h>

#include <string>

#include "pin/text_metadata.hpp"

namespace brivanta::pin {
namespace {

using core::json::InputKind;
using core::json::read_document;
using core::json::read_value;

constexpr std::string_view kDocument = R"({"version":1,"width":2,"height":2,"objects":[]})";

// Accepted input gives a marker that equals no expected message, so a refusal case that gets
// through fails with a readable text.
std::string read_error(std::string_view text) {
    auto read = read_document<TextMetadata>(text, InputKind::bytes, read_value<TextMetadata>);
    return read ? std::string("(accepted)") : read.error().text();
}

TEST(TextMetadata, ReadsTheDocumentAndWindowOfAClosedTextPin) {
    // `note` is no field of either record; it is skipped at both levels, whether it holds an array
    // or null.
    const std::string text = R"({"version":1,"note":[{}],"document":)" + std::string(kDocument) +
                             R"(,"window":{"x":-1920,"y":40,"width":300,"height":200,"sizing":"","note":null}})";
    auto read = read_document<TextMetadata>(text, InputKind::bytes, read_value<TextMetadata>);
    ASSERT_TRUE(read) << read.error().text();
    EXPECT_EQ(read->document.width, 2U);
    EXPECT_EQ(read->window, (WirePresentationWindow{-1920, 40, 300, 200, ""}));
    // Records may also be arrays, read by position: version, document, window.
    auto positional = read_document<TextMetadata>(R"([1,[1,2,2,[]],[0,0,1,1,"fit"]])", InputKind::bytes, read_value<TextMetadata>);
    ASSERT_TRUE(positional) << positional.error().text();
    EXPECT_EQ(positional->window.sizing, "fit");
}

TEST(TextMetadata, RefusesWithExactMessages) {
    const struct {
        const char* name;
        std::string input;
        // Columns count from 1 and point at the last character read: `[1,[1,2,2,[]]]` ends at
        // character 14, and column 21 in the negative width case is the 5 of `-5`.
        const char* want;
    } cases[] = {
        {"window missing", R"({"version":1,"document":)" + std::string(kDocument) + "}", "missing field `window` at line 1 column 72"},
        {"two elements", R"([1,[1,2,2,[]]])", "invalid length 2, expected struct TextMetadata with 3 elements at line 1 column 14"},
        {"window short", R"([1,[1,2,2,[]],[0,0,1,1]])", "invalid length 4, expected struct WirePresentationWindow with 5 elements at line 1 column 23"},
        {"window width negative", R"([1,[1,2,2,[]],[0,0,-5,1,""]])", "invalid value: integer `-5`, expected u32 at line 1 column 21"},
        {"window null", R"([1,[1,2,2,[]],null])", "invalid type: null, expected struct WirePresentationWindow at line 1 column 18"},
        {"not a record", R"("meta")", "invalid type: string \"meta\", expected struct TextMetadata at line 1 column 6"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(read_error(c.input), c.want);
    }
}

}  // namespace
}  // namespace brivanta::pin
