#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "core/cancel_token.hpp"
#include "core/checked_math.hpp"

namespace brivanta::core {
namespace {

TEST(CheckedMath, RefusesWrapAndTruncation) {
    constexpr auto kMax32 = std::numeric_limits<std::int32_t>::max();
    EXPECT_EQ(checked_add(kMax32 - 1, 1), kMax32);
    EXPECT_FALSE(checked_add(kMax32, 1));
    EXPECT_FALSE(checked_sub(std::uint32_t{0}, std::uint32_t{1}));
    EXPECT_FALSE(checked_mul(std::int64_t{1} << 32, std::int64_t{1} << 31));
    EXPECT_EQ(checked_cast<std::uint32_t>(std::int64_t{4'294'967'295}), 4'294'967'295u);
    EXPECT_FALSE(checked_cast<std::uint32_t>(std::int64_t{4'294'967'296}));
    EXPECT_FALSE(checked_cast<std::uint8_t>(-1));
    EXPECT_FALSE(checked_cast<std::int32_t>(std::uint64_t{1} << 31));
}

struct ImageBytesCase {
    const char* name;
    std::int64_t width, height, bytes_per_pixel;
    std::optional<std::size_t> want;
};

TEST(CheckedMath, ImageBytes) {
    const ImageBytesCase cases[] = {
        {"empty", 0, 100, 4, 0},
        {"one pixel", 1, 1, 4, 4},
        {"8k BGRA", 7680, 4320, 4, std::size_t{132'710'400}},
        {"beyond 32 bits", 65'536, 65'536, 4, std::size_t{17'179'869'184}},
        {"negative width", -1, 10, 4, std::nullopt},
        {"overflows 64 bits", std::int64_t{1} << 40, std::int64_t{1} << 30, 4, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(checked_image_bytes(c.width, c.height, c.bytes_per_pixel), c.want);
    }
}

TEST(CancelToken, DefaultNeverFiresAndCopiesSeeTheSource) {
    EXPECT_FALSE(CancelToken().is_cancelled());
    CancelSource source;
    const CancelToken token = source.token();
    const CancelToken copy = token;
    EXPECT_FALSE(copy.is_cancelled());
    source.cancel_and_drop();
    EXPECT_TRUE(token.is_cancelled());
    EXPECT_TRUE(copy.is_cancelled());
}

}  // namespace
}  // namespace brivanta::core
