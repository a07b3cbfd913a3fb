/*
 * Checks how batch results are kept between runs, first on hand-made item lists and then through a
 * session that writes real files. A list holds one optional result per source; a run covers the
 * items not yet saved, and its results are merged back by index. The session test depends on its
 * order: a partly failed run, a retry, a start with nothing left, then a reset that begins a new
 * batch.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "image/decode_corpus.hpp"
#include "support/pattern_image.hpp"
#include "support/temp_data_dir.hpp"
#include "tools/batch_run.hpp"

namespace brivanta::tools {
namespace {

namespace fs = std::filesystem;

// Fills in what the list functions read; the path stays empty for items that were not saved.
BatchItemResult result(std::size_t index, BatchItemOutcomeKind outcome, const std::string& path = "") {
    BatchItemResult item;
    item.index = index;
    item.outcome = outcome;
    item.saved.path = path;
    return item;
}

TEST(BatchItems, PendingAppliedCountedAndJoined) {
    using K = BatchItemOutcomeKind;
    // The position in the list equals the item's index. The empty slot at 1 is an item that has
    // not run.
    BatchItems items = {result(0, K::Saved, "/o/a_0001.png"), std::nullopt, result(2, K::Failed),
                        result(3, K::Cancelled), result(4, K::Saved, "/o/e_0005.png")};
    // Everything except a saved item is pending, including one that never ran.
    EXPECT_EQ(pending_batch_indices(items), (std::vector<std::size_t>{1, 2, 3}));
    // A result for a saved item is dropped; the others replace what was there.
    const std::vector<BatchItemResult> report = {result(0, K::Failed), result(2, K::Saved, "/o/c_0003.png"),
                                                 result(3, K::Failed), result(9, K::Saved)};
    apply_batch_item_results(items, report);
    const BatchOutcomeCounts counts = count_batch_outcomes(items);
    EXPECT_EQ(counts.saved, 3u);
    EXPECT_EQ(counts.failed, 1u);
    EXPECT_EQ(counts.cancelled, 0u);
    EXPECT_EQ(batch_finish_message(counts).en, "Finished: 3 saved, 1 failed, 0 cancelled");
    EXPECT_EQ(batch_finish_message(counts).zh, "完成：成功 3，失败 1，取消 0");
    // The first dereference opens the result, the second the optional text. Paths come in item
    // order, with no newline after the last.
    EXPECT_EQ(**join_saved_batch_paths(items), "/o/a_0001.png\n/o/c_0003.png\n/o/e_0005.png");
    // With nothing saved the call succeeds but holds no text, which is different from an error.
    EXPECT_FALSE(*join_saved_batch_paths({std::nullopt, result(1, K::Failed)}));
    // Three paths of 1,000,001 bytes and two newlines make 3,000,005 bytes, more than the joined
    // text may hold.
    const BatchItems huge(3, result(0, K::Saved, "/" + std::string(1'000'000, 'p')));
    EXPECT_EQ(join_saved_batch_paths(huge).error().message().en,
              "Saved paths are too long; copy individually or use smaller batches");
}

TEST(BatchSession, RetryRerunsOnlyTheUnsavedItemsUnderTheirNumbers) {
    brivanta::testing::TempDataDir dir;
    const fs::path in = dir.path() / "in", out = dir.path() / "out";
    fs::create_directories(in);
    fs::create_directories(out);
    const std::vector<fs::path> sources = {in / "a.png", in / "b.png", in / "c.png"};
    // b.png is left out on purpose, so the second item fails in the first run.
    image::testing::write_png_file(sources[0], brivanta::testing::asymmetric_pattern(9, 7));
    image::testing::write_png_file(sources[2], brivanta::testing::asymmetric_pattern(5, 6));
    BatchSession session(sources);
    BatchRunSettings settings;
    EXPECT_EQ(session.start(settings, 1, {}).error().message().en, "Choose an output folder first");
    settings.options.folder = out;

    const auto first = session.start(settings, 1, {});
    // A run with any failed item returns an error carrying the summary, even though two files were
    // saved.
    ASSERT_FALSE(first);
    EXPECT_EQ(first.error().message().en, "Finished: 2 saved, 1 failed, 0 cancelled");
    EXPECT_TRUE(session.has_retry());
    // An unchanged write time later shows that the retry did not write this file again.
    const auto saved_before = fs::last_write_time(out / "a_0001.png");

    // The missing source appears; the retry keeps its number 2 and leaves the saved files alone.
    image::testing::write_png_file(sources[1], brivanta::testing::asymmetric_pattern(4, 3));
    settings.options.naming.suffix = "_changed";  // the retry keeps the plan's naming
    const auto retried = session.start(settings, 2, {});
    ASSERT_TRUE(retried) << retried.error().message().en;
    EXPECT_EQ(retried->en, "Finished: 3 saved, 0 failed, 0 cancelled");
    EXPECT_TRUE(fs::exists(out / "b_0002.png"));
    EXPECT_EQ(fs::last_write_time(out / "a_0001.png"), saved_before);
    // With nothing pending, start succeeds with a message and does not fail.
    EXPECT_EQ(session.start(settings, 2, {})->en, "All files in this batch are already saved");

    // A change of options starts a new batch over every item.
    session.reset();
    // Reset forgets the saved results too, so all three items are pending again.
    EXPECT_FALSE(session.has_retry());
    EXPECT_EQ(pending_batch_indices(session.items()).size(), 3u);
    const auto renamed = session.start(settings, 3, {});
    ASSERT_TRUE(renamed) << renamed.error().message().en;
    // The new suffix now takes effect, and its fresh names avoid the files left by the first
    // batch.
    EXPECT_TRUE(fs::exists(out / "c_changed_0003.png"));
}

}  // namespace
}  // namespace brivanta::tools
