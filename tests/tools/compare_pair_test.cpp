#include <gtest/gtest.h>

#include <string>

#include "image/decode_corpus.hpp"
#include "support/temp_data_dir.hpp"
#include "tools/compare_pair.hpp"

namespace brivanta::tools {
namespace {

template <class T>
std::string message_of(const core::Result<T>& result) {
    return result ? "ok" : result.error().message().en;
}

TEST(ImagePair, LoadsWithinTheRemainingPixelsAndNamesTheFailingImage) {
    brivanta::testing::TempDataDir dir;
    image::testing::write_png_file(dir.path() / "a.png", image::testing::pattern_image(10, 10));
    const auto first = load_compare_image(dir.path() / "a.png", "a.png", kPairPixelBudget, 0, {});
    ASSERT_TRUE(first) << first.error().message().en;
    EXPECT_EQ(first->pixels, 100u);

    const auto over = load_compare_image(dir.path() / "a.png", "a.png", 99, 0, {});
    ASSERT_FALSE(over);
    EXPECT_EQ(over.error().message().en.rfind("Could not read image \"a.png\": ", 0), 0u);
    const auto missing = load_compare_image(dir.path() / "b.png", "b.png", 1000, 0, {});
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().message().en.rfind("Could not read image \"b.png\": ", 0), 0u);
    EXPECT_EQ(message_of(load_compare_image(dir.path() / "a.png", "a.png", 0, 0, {})),
              "Could not read image \"a.png\": The image pair exceeds the pixel or resident-data budget");

    const std::string name = "a.png";
    const std::uint64_t buffer = 400;
    EXPECT_EQ(*check_pair_resident_budget(1000, {20, 30}, name, name, &buffer, nullptr),
              1000 + 20 + 30 + 2 * name.capacity() + 400);
    EXPECT_EQ(message_of(check_pair_resident_budget(268'435'457, {}, name, name, nullptr, nullptr)),
              "The image pair exceeds the pixel or resident-data budget");
}

} // namespace
} // namespace brivanta::tools
