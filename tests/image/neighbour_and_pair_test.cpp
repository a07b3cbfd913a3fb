/*
 * Checks two loaders that read images under memory and pixel budgets: the prefetch of a
 * neighbouring image and the loading of images for comparison. Each test writes small PNG files to
 * a temporary directory and loads them back, then probes the budget checks directly with numbers
 * at or just past their limits, so no large image is needed. Errors are told apart by their
 * English text.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "image/decode/image_pair.hpp"
#include "image/decode/neighbour_prefetch.hpp"
#include "image/decode_corpus.hpp"
#include "support/temp_data_dir.hpp"

namespace brivanta::image {
namespace {

namespace fs = std::filesystem;

void write_file(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    // The temporary stream closes at the end of this statement, so the file is complete before a
    // test reads it. Binary mode keeps newline bytes in the PNG unchanged.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

// Gives "ok" for a success, so one string comparison covers both outcomes.
template <class T>
std::string message_of(const core::Result<T>& result) {
    return result ? "ok" : result.error().message().en;
}

TEST(NeighbourPrefetch, DecodesWithinTheEntryAndResidentBudgets) {
    brivanta::testing::TempDataDir dir;
    const auto image = testing::pattern_image(6, 5);
    write_file(dir.path() / "next.png", testing::png_file(image));

    const auto entry = decode_neighbor_prefetch({dir.path() / "next.png", {}, 0, 100u << 20});
    ASSERT_TRUE(entry) << entry.error().message().en;
    EXPECT_EQ(entry->image.pixels.pixels, image.pixels);
    // Capacities are summed, not sizes. The path is built here as in the request because equal
    // text can have a different capacity. The 65,536 is a fixed addition to each entry.
    EXPECT_EQ(entry->weight, entry->image.pixels.pixels.capacity() +
                                 (dir.path() / "next.png").native().capacity() + 65'536);

    const std::string bounded = "Neighbor prefetch requires a bounded absolute file path";
    EXPECT_EQ(message_of(decode_neighbor_prefetch({"next.png", {}, 0, 1u << 20})), bounded);
    EXPECT_NE(message_of(decode_neighbor_prefetch({dir.path() / "gone.png", {}, 0, 1u << 20})), "ok");
    core::CancelSource cancel;
    cancel.cancel_and_drop();
    EXPECT_EQ(message_of(decode_neighbor_prefetch({dir.path() / "next.png", cancel.token(), 0, 1u << 20})),
              "Neighbor prefetch canceled");

    // A larger cache does not raise the 48 MiB an entry; the resident sum may reach 256 MiB.
    const std::string budget = "Neighbor prefetch exceeds its cache or shared resident budget";
    EXPECT_EQ(message_of(check_prefetch_entry_budget(50'331'648, 100u << 20, 0)), "ok");
    EXPECT_EQ(message_of(check_prefetch_entry_budget(50'331'649, 100u << 20, 0)), budget);
    // 65,636 + 266,272,668 is 266,338,304, exactly 2 MiB below 256 MiB: the check keeps that much
    // free, and one more resident byte is refused.
    EXPECT_EQ(message_of(check_prefetch_entry_budget(65'636, 100u << 20, 266'272'668)), "ok");
    EXPECT_EQ(message_of(check_prefetch_entry_budget(65'636, 100u << 20, 266'272'669)), budget);
}

TEST(ImagePair, LoadsWithinTheRemainingPixelsAndNamesTheFailingImage) {
    brivanta::testing::TempDataDir dir;
    write_file(dir.path() / "a.png", testing::png_file(testing::pattern_image(10, 10)));
    const auto first = load_compare_image(dir.path() / "a.png", "a.png", kPairPixelBudget, 0, {});
    ASSERT_TRUE(first) << first.error().message().en;
    EXPECT_EQ(first->pixels, 100u);

    // The image has 100 pixels, one more than the 99 allowed here.
    const auto over = load_compare_image(dir.path() / "a.png", "a.png", 99, 0, {});
    ASSERT_FALSE(over);
    // `rfind` from position 0 can match only at the start, so this tests the prefix and leaves the
    // rest of the message open.
    EXPECT_EQ(over.error().message().en.rfind("Could not read image \"a.png\": ", 0), 0u);
    const auto missing = load_compare_image(dir.path() / "b.png", "b.png", 1000, 0, {});
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().message().en.rfind("Could not read image \"b.png\": ", 0), 0u);
    EXPECT_EQ(message_of(load_compare_image(dir.path() / "a.png", "a.png", 0, 0, {})),
              "Could not read image \"a.png\": The image pair exceeds the pixel or resident-data budget");

    const std::string name = "a.png";
    const std::uint64_t buffer = 400;
    // The name is passed for both images, hence twice its capacity. The null buffer adds nothing.
    EXPECT_EQ(*check_pair_resident_budget(1000, {20, 30}, name, name, &buffer, nullptr),
              1000 + 20 + 30 + 2 * name.capacity() + 400);
    // One byte over 256 MiB, so the first argument alone breaks the budget.
    EXPECT_EQ(message_of(check_pair_resident_budget(268'435'457, {}, name, name, nullptr, nullptr)),
              "The image pair exceeds the pixel or resident-data budget");
}

} // namespace
} // namespace brivanta::image
