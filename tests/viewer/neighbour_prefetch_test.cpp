/*
 * Checks the decoding of one neighbouring image ahead of need and the byte budgets that bound it.
 * A real PNG in a temporary folder goes through the decode and comes back as pixels plus a weight;
 * bad requests are told apart by their error text. The budget check is then called alone with
 * plain numbers, so its limits are probed without allocating that memory.
 */
#include <gtest/gtest.h>

#include <string>

#include "image/decode_corpus.hpp"
#include "support/temp_data_dir.hpp"
#include "viewer/neighbour_prefetch.hpp"

namespace brivanta::viewer {
namespace {

// Folds success and failure into one string, so a single comparison covers both and a mismatch
// prints the actual error.
template <class T>
std::string message_of(const core::Result<T>& result) {
    return result ? "ok" : result.error().message().en;
}

TEST(NeighbourPrefetch, DecodesWithinTheEntryAndResidentBudgets) {
    brivanta::testing::TempDataDir dir;
    const auto image = image::testing::pattern_image(6, 5);
    image::testing::write_png_file(dir.path() / "next.png", image);

    const auto entry = decode_neighbor_prefetch({dir.path() / "next.png", {}, 0, 100u << 20});
    ASSERT_TRUE(entry) << entry.error().message().en;
    EXPECT_EQ(entry->image.pixels.pixels, image.pixels);
    // The weight counts capacities rather than sizes, plus a fixed 65,536 bytes, so spare room in
    // the buffers is charged too.
    EXPECT_EQ(entry->weight, entry->image.pixels.pixels.capacity() +
                                 (dir.path() / "next.png").native().capacity() + 65'536);

    const std::string bounded = "Neighbor prefetch requires a bounded absolute file path";
    EXPECT_EQ(message_of(decode_neighbor_prefetch({"next.png", {}, 0, 1u << 20})), bounded);
    EXPECT_NE(message_of(decode_neighbor_prefetch({dir.path() / "gone.png", {}, 0, 1u << 20})), "ok");
    core::CancelSource cancel;
    // The file exists and decoded above, so the cancelled token is what makes this request fail.
    cancel.cancel_and_drop();
    EXPECT_EQ(message_of(decode_neighbor_prefetch({dir.path() / "next.png", cancel.token(), 0, 1u << 20})),
              "Neighbor prefetch canceled");

    // A larger cache does not raise the 48 MiB an entry; the resident sum may reach 256 MiB.
    const std::string budget = "Neighbor prefetch exceeds its cache or shared resident budget";
    // 48 × 1,048,576 = 50,331,648 passes and one byte more fails, although the cache could hold
    // 100 MiB.
    EXPECT_EQ(message_of(check_prefetch_entry_budget(50'331'648, 100u << 20, 0)), "ok");
    EXPECT_EQ(message_of(check_prefetch_entry_budget(50'331'649, 100u << 20, 0)), budget);
    // 65,636 + 266,272,668 = 266,338,304 is accepted; one more resident byte is refused.
    EXPECT_EQ(message_of(check_prefetch_entry_budget(65'636, 100u << 20, 266'272'668)), "ok");
    EXPECT_EQ(message_of(check_prefetch_entry_budget(65'636, 100u << 20, 266'272'669)), budget);
}

} // namespace
} // namespace brivanta::viewer
