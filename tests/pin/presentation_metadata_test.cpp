/*
 * Fixes how PresentationMetadata is written to JSON and read back. One test demands the exact text
 * for a record with no optional parts, and the other runs tables of accepted and refused inputs.
 * Reading checks structure, required fields and number ranges, while limits on meaning, such as a
 * window with no width, pass through to the store.
 */
#include <gtest/gtest.h>

#include <string>

#include "pin/closed_pins/presentation_metadata.hpp"

namespace brivanta::pin {
namespace {

using core::json::InputKind;

// Serves as expected output and as input, so its key order and its explicit nulls must match the
// writer exactly.
constexpr std::string_view kDocument =
    R"({"version":1,"width":3,"height":2,"crop":null,"mask":null,"objects":[]})";

core::json::ReadResult<PresentationMetadata> read(std::string_view text) {
    return core::json::read_text<PresentationMetadata>(text, InputKind::bytes);
}

// The absent parts are not treated alike: style and window appear as null, while the processing
// history gets no key at all. A null there is refused on reading, so writing one would make the
// record unreadable.
TEST(PresentationMetadata, AbsentPartsAreWrittenAsNullOrLeftOut) {
    PresentationMetadata metadata;
    metadata.document.version = 1;
    metadata.document.width = 3;
    metadata.document.height = 2;
    const std::string text = core::json::write_text(metadata);
    EXPECT_EQ(text, R"({"version":1,"style":null,"document":)" + std::string(kDocument) + R"(,"window":null})");
    auto again = read(text);
    ASSERT_TRUE(again) << again.error().text();
    EXPECT_EQ(*again, metadata);
}

TEST(PresentationMetadata, NullAndMissingKeysReadAsTheStoreExpects) {
    const std::string document = std::string(kDocument);
    const std::string window = R"({"x":-5,"y":7,"width":0,"height":9,"sizing":"GENERAL"})";
    // The two flags say which optional parts must hold a value after reading.
    struct Case {
        const char* name;
        std::string text;
        bool style;
        bool window;
    };
    const Case accepted[] = {
        {"style and window left out", R"({"version":1,"document":)" + document + "}", false, false},
        {"both null", R"({"version":1,"style":null,"document":)" + document + R"(,"window":null})", false, false},
        {"an unknown key of any value is skipped",
         R"({"comment":{"a":[1,{"b":null}]},"version":1,"document":)" + document + R"(,"window":)" + window + "}",
         false, true},
        {"a window of width 0 and any sizing reads (the store refuses it)",
         R"({"version":1,"document":)" + document + R"(,"window":)" + window + "}", false, true},
    };
    for (const auto& c : accepted) {
        SCOPED_TRACE(c.name);
        auto metadata = read(c.text);
        ASSERT_TRUE(metadata) << metadata.error().text();
        EXPECT_EQ(metadata->style.has_value(), c.style);
        EXPECT_EQ(metadata->window.has_value(), c.window);
        // No accepted input carries this key, and leaving it out must read as no value.
        EXPECT_FALSE(metadata->processing_history);
        EXPECT_EQ(metadata->document.width, 3U);
        if (c.window) {
            // Sizing comes back in the capitals it was given in: reading neither changes the text
            // nor matches it against known names.
            EXPECT_EQ(*metadata->window, (WirePresentationWindow{-5, 7, 0, 9, "GENERAL"}));
        }
    }
    // Required keys, repeated keys, trailing text and both ends of the unsigned 32-bit range are
    // covered; 4294967296 is one above the largest value that fits.
    const struct {
        const char* name;
        std::string text;
        const char* fault;
    } refused[] = {
        {"document missing", R"({"version":1,"style":null,"window":null})", "missing field `document`"},
        {"version missing", R"({"document":)" + document + "}", "missing field `version`"},
        {"processing history null",
         R"({"version":1,"document":)" + document + R"(,"processingHistory":null})", "invalid type: null"},
        {"window width -1", R"({"version":1,"document":)" + document +
                                R"(,"window":{"x":0,"y":0,"width":-1,"height":1,"sizing":"general"}})",
         "invalid value: integer `-1`, expected u32"},
        {"window width 2^32", R"({"version":1,"document":)" + document +
                                  R"(,"window":{"x":0,"y":0,"width":4294967296,"height":1,"sizing":"general"}})",
         "expected u32"},
        {"a second record follows", R"({"version":1,"document":)" + document + R"(} {"version":1})",
         "trailing characters"},
        {"version given twice", R"({"version":1,"version":1,"document":)" + document + "}", "duplicate field"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        auto metadata = read(c.text);
        ASSERT_FALSE(metadata);
        // Looks for the fault as a part of the text, since the full message can hold more than the
        // fragment in the table. On failure the whole message is printed.
        EXPECT_NE(metadata.error().text().find(c.fault), std::string::npos) << metadata.error().text();
    }
}

}  // namespace
}  // namespace brivanta::pin
