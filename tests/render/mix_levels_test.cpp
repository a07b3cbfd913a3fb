/*
 * Checks that mix levels survive the trip through JSON text: reading fills absent fields with
 * defaults, refuses values that do not fit, and takes back exactly what the writer produced.
 */
#include "render/mix_levels.hpp"

#include <gtest/gtest.h>

namespace brivanta::mix_levels {
namespace {

core::json::ReadResult<MixLevels> read(std::string_view text) {
    core::json::Reader reader(text, core::json::InputKind::text);
    return read_mix_levels(reader);
}

TEST(MixLevels, ReadsWithDefaultsAndRefusesBadValues) {
    EXPECT_EQ(*read("{}"), (MixLevels{100, 200}));
    // `system` comes first in MixLevels, so 80 replaces the default 100 there; the unknown key is
    // skipped together with its nested array and object.
    EXPECT_EQ(*read(R"({"system": 80, "other": [1, {"x": 2}]})"), (MixLevels{80, 200}));
    // 4294967295 is the largest 32-bit unsigned value; one more is refused below.
    EXPECT_EQ(*read(R"({"microphone": 4294967295, "system": 0})"), (MixLevels{0, 4294967295u}));
    for (const char* bad : {R"({"system": -1})", R"({"microphone": 4294967296})", R"({"system": 1, "system": 2})",
                            R"({"system": 1.5})", R"("loud")"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(read(bad).has_value());
    }
    EXPECT_NE(read(R"({"system": 1, "system": 2})").error().message.find("duplicate field `system`"), std::string::npos);
    EXPECT_NE(read("7").error().message.find("struct MixLevels"), std::string::npos);
}

TEST(MixLevels, WritesSystemFirstAndRoundTrips) {
    core::json::Writer writer;
    write_mix_levels(writer, {80, 150});
    EXPECT_EQ(writer.text(), R"({"system":80,"microphone":150})");
    EXPECT_EQ(*read(writer.text()), (MixLevels{80, 150}));
}

}  // namespace
}  // namespace brivanta::mix_levels
