/*
 * Checks the text the JSON writer produces: how floats are spelled, that finite ones read back to
 * the same bits, and how chained calls build a compact document.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "core/json/reader.hpp"
#include "core/json/writer.hpp"

namespace brivanta::core::json {
namespace {

std::string f32_text(float value) {
    std::string out;
    append_f32(out, value);
    return out;
}

TEST(JsonWriter, WritesFloatsInTheStoredNumberStyle) {
    struct Case {
        float value;
        const char* want;
    };
    // Whole values keep a .0 unless an exponent is used. 1e-6 and 1e12 are still plain decimals,
    // while 1e-7 and 1e13 switch to an exponent. JSON has no NaN or infinity, so both become null.
    const Case cases[] = {
        {4.0F, "4.0"},           {0.0F, "0.0"},           {-0.0F, "-0.0"},       {0.1F, "0.1"},
        {-2.5F, "-2.5"},         {1e-7F, "1e-7"},         {1e-6F, "0.000001"},   {1.5e-7F, "1.5e-7"},
        {1234567.5F, "1234567.5"}, {1e12F, "1000000000000.0"}, {1e13F, "1e13"},   {3.4028235e38F, "3.4028235e38"},
        {std::numeric_limits<float>::quiet_NaN(), "null"}, {std::numeric_limits<float>::infinity(), "null"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.want);
        EXPECT_EQ(f32_text(c.value), c.want);
    }
}

TEST(JsonWriter, EveryFiniteFloatRoundTrips) {
    const unsigned seed = 20260517;
    std::mt19937 random(seed);
    for (int i = 0; i < 200000; ++i) {
        // Random bits instead of random values reach both signs, subnormals and the whole exponent
        // range.
        const auto bits = static_cast<std::uint32_t>(random());
        float value;
        std::memcpy(&value, &bits, sizeof value);
        // These are written as null, which can't be read back as a float.
        if (!std::isfinite(value)) continue;
        const std::string text = f32_text(value);
        auto back = read_document<float>(text, InputKind::text, [](Reader& r) { return r.read_f32(); });
        ASSERT_TRUE(back) << text << " seed " << seed;
        std::uint32_t back_bits;
        std::memcpy(&back_bits, &*back, sizeof back_bits);
        // Compares bits because == takes 0.0 and -0.0 as equal.
        ASSERT_EQ(back_bits, bits) << text << " seed " << seed;
    }
}

TEST(JsonWriter, WritesCompactEscapedJson) {
    Writer writer;
    writer.begin_object()
        .key("a").integer(16730972)
        .key("b").begin_array().f32(1.0F).signed_integer(-3).null().boolean(true).end_array()
        .key("c").string("q\"\\/\n\x01é")
        .key("d").begin_object().end_object()
        .end_object();
    EXPECT_EQ(writer.text(), R"({"a":16730972,"b":[1.0,-3,null,true],"c":"q\"\\/\n\u0001é","d":{}})");
}

}  // namespace
}  // namespace brivanta::core::json
