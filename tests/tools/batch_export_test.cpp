/*
 * Plans and runs batch exports on temporary folders and checks output names, refusals, saved
 * pixels and message texts. Small builders make the options, plan_batch_export turns them and the
 * sources into a plan, and run_all passes that plan with its own token and the full index list to
 * run_batch_items. Naming is checked on plans whose sources were never written, while the run
 * tests write real PNG files first. Tests that expect a whole run to be refused call
 * run_batch_items themselves, because run_all counts such a refusal as a test failure.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "image/decode/entries.hpp"
#include "image/decode_corpus.hpp"
#include "support/file_text.hpp"
#include "support/pattern_image.hpp"
#include "support/temp_data_dir.hpp"
#include "tools/batch_export.hpp"

namespace brivanta::tools {
namespace {

namespace fs = std::filesystem;

// Replaces just the format, so the other encoding settings keep their defaults.
image::ImageEncoding encoding_of(image::ImageFormat format) {
    image::ImageEncoding encoding;
    encoding.format = format;
    return encoding;
}

// Leaves the naming kind at its default, which builds names from the source stem, this suffix and
// the item number.
BatchExportOptions options_into(const fs::path& folder, image::ImageFormat format, std::string suffix = "") {
    BatchExportOptions options;
    options.folder = folder;
    options.naming.suffix = std::move(suffix);
    options.encoding = encoding_of(format);
    return options;
}

// Gives 0 to n-1 in ascending order, which meets the ordered, unique and in-range rule that
// run_batch_items enforces.
std::vector<std::size_t> all_indices(const BatchExportPlan& plan) {
    std::vector<std::size_t> indices(plan.entries.size());
    for (std::size_t i = 0; i < indices.size(); ++i) indices[i] = i;
    return indices;
}

// Sizes the result slots to one per plan entry and passes the plan's own token back, so the check
// for changed sources or options cannot trip here.
BatchRunReport run_all(const BatchExportPlan& plan, unsigned threads, const core::CancelToken& cancel = {}) {
    BatchResultSlots slots;
    slots.slots.resize(plan.entries.size());
    const std::vector<std::size_t> indices = all_indices(plan);
    auto report = run_batch_items(plan, plan.token, indices, {}, std::nullopt, cancel, slots, threads);
    // EXPECT is used because ASSERT cannot return from a function with a result; a refused run
    // therefore yields an empty report.
    EXPECT_TRUE(report) << report.error().message().en;
    EXPECT_TRUE(slots.changed);
    return report ? *report : BatchRunReport{};
}

TEST(BatchNaming, NamesByStemSuffixOrTemplateAndTheItemNumber) {
    brivanta::testing::TempDataDir dir;
    const std::vector<fs::path> sources = {dir.path() / "a.png", dir.path() / "a.jpg",
                                           dir.path() / "a.photo.png"};
    struct Case {
        image::ImageFormat format;
        std::string suffix;
        std::size_t index;
        std::string name;
    };
    // The number is the index plus one, padded to four digits. Only the last extension is removed:
    // "a.photo.png" at index 2 becomes "a.photo", then "_web", "_0003" and the extension of the
    // output format, ".jpg".
    const std::vector<Case> cases = {
        {image::ImageFormat::Png, "", 0, "a_0001.png"},
        {image::ImageFormat::Png, "", 1, "a_0002.png"},
        {image::ImageFormat::Jpeg, "_web", 2, "a.photo_web_0003.jpg"},
        {image::ImageFormat::Bmp, "-s", 1, "a-s_0002.bmp"},
    };
    for (const Case& c : cases) {
        // None of these sources exists on disk. Planning still succeeds and the names can be
        // computed, as they depend on the path alone.
        const auto plan = plan_batch_export(sources, options_into(dir.path(), c.format, c.suffix), kBatchJobLimits, 1);
        ASSERT_TRUE(plan) << plan.error().message().en;
        // The width and height of 10 do not show up in these names; they matter for templates such
        // as the one below.
        const auto path = batch_output_path(*plan, c.index, 10, 10);
        ASSERT_TRUE(path) << path.error().message().en;
        EXPECT_EQ(*path, dir.path() / c.name);
    }

    BatchExportOptions by_template = options_into(dir.path(), image::ImageFormat::Png);
    by_template.naming = {BatchNamingKind::Template, "", "{date}_{width}x{height}", "yyyy-MM-dd"};
    auto plan = plan_batch_export(sources, by_template, kBatchJobLimits, 1);
    ASSERT_TRUE(plan) << plan.error().message().en;
    // A fixed time replaces the one in the plan, so {date} expands to 2031-02-07 whenever the test
    // runs.
    plan->time = {2031, 2, 7, 9, 5, 3, 0};
    // Copies of the last entry bring the plan to 12, which makes 11 the last valid index. Its name
    // ends in _0012 although the template has no field for a number.
    plan->entries.resize(12, plan->entries.back());
    EXPECT_EQ(*batch_output_path(*plan, 11, 1280, 720), dir.path() / "2031-02-07_1280x720_0012.png");
    // Index 12 equals the entry count, one past the end, and gives an error instead of a name.
    EXPECT_EQ(batch_output_path(*plan, 12, 1, 1).error().message().en, "Invalid batch item index");
}

TEST(BatchPlan, RefusesCountsAndLimitsAndKeepsBadSourcesAsEntries) {
    brivanta::testing::TempDataDir dir;
    const BatchExportOptions options = options_into(dir.path(), image::ImageFormat::Png);
    // These counts lie just outside the accepted range at both ends; 4096 sources are accepted
    // below.
    for (const std::size_t count : {std::size_t{0}, std::size_t{4097}}) {
        const std::vector<fs::path> sources(count, dir.path() / "a.png");
        EXPECT_EQ(plan_batch_export(sources, options, kBatchJobLimits, 1).error().message().en,
                  "Invalid number of batch images");
    }
    // The same missing path 4096 times shows that neither duplicates nor unreadable sources fail
    // the plan; the trouble is stored in the entry's problem.
    const std::vector<fs::path> many(4096, dir.path() / "missing.png");
    const auto plan = plan_batch_export(many, options, kBatchJobLimits, 1);
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->entries.size(), 4096u);
    EXPECT_TRUE(plan->entries[0].problem.has_value());

    // A zero total is refused as an invalid limit, not taken to mean unlimited.
    BatchLimits no_total = kBatchJobLimits;
    no_total.total_output_pixels = 0;
    EXPECT_EQ(plan_batch_export(many, options, no_total, 1).error().message().en,
              "Batch pixel limits must be positive");
    // A missing output folder fails the whole plan, unlike a missing source, which fails just its
    // own entry.
    EXPECT_FALSE(plan_batch_export(many, options_into(dir.path() / "gone", image::ImageFormat::Png),
                                   kBatchJobLimits, 1));
}

TEST(BatchRun, SavesNewFilesPixelForPixelOnEveryThreadCountAndNeverReplaces) {
    for (const unsigned threads : {1U, 4U}) {
        // A fresh folder for each thread count is needed, since files left by the first pass would
        // block the same names in the second.
        brivanta::testing::TempDataDir dir;
        std::vector<fs::path> sources;
        std::vector<image::BgraImage> images;
        for (std::uint32_t i = 0; i < 6; ++i) {
            // Each image has its own size, from 20 × 11 to 25 × 21, so results swapped between
            // threads would fail the pixel comparison.
            images.push_back(brivanta::testing::asymmetric_pattern(20 + i, 11 + 2 * i));
            sources.push_back(dir.path() / ("s" + std::to_string(i) + ".png"));
            image::testing::write_png_file(sources.back(), images.back());
        }
        // Item 4's name is taken already: it must fail and leave that file as it was.
        brivanta::testing::write_file(dir.path() / "s3_0004.png", std::string("keep me"));
        const auto plan = plan_batch_export(sources, options_into(dir.path(), image::ImageFormat::Png),
                                            kBatchJobLimits, 7);
        ASSERT_TRUE(plan);
        const BatchRunReport report = run_all(*plan, threads);
        // Stops the test before the loop indexes a report that is too short.
        ASSERT_EQ(report.items.size(), 6u);
        for (std::size_t i = 0; i < 6; ++i) {
            const BatchItemResult& item = report.items[i];
            // The report is in item order whichever thread finished first.
            EXPECT_EQ(item.index, i);
            const fs::path expected = dir.path() / ("s" + std::to_string(i) + "_" + "000" + std::to_string(i + 1) + ".png");
            // Checked before the failed item is skipped, so a failed item must also report the
            // name it tried to use.
            EXPECT_EQ(item.output, expected);
            if (i == 3) {
                EXPECT_EQ(item.outcome, BatchItemOutcomeKind::Failed);
                continue;
            }
            ASSERT_EQ(item.outcome, BatchItemOutcomeKind::Saved) << item.message.en;
            const auto decoded = image::decode_image_file_blocking(expected);
            ASSERT_TRUE(decoded);
            EXPECT_EQ(decoded->pixels.pixels, images[i].pixels) << threads << " threads, item " << i;
        }
        EXPECT_EQ(brivanta::testing::read_file(dir.path() / "s3_0004.png"), "keep me");
        // Item index 3 is included with its 23 × 17 pixels although it was not saved, as the count
        // covers decoding and not saving. The sum is 2195.
        EXPECT_EQ(report.decoded_pixels, 20u * 11 + 21 * 13 + 22 * 15 + 23 * 17 + 24 * 19 + 25 * 21);
    }
}

TEST(BatchRun, RefusesAnOutputThatIsAnotherSource) {
    brivanta::testing::TempDataDir dir;
    // Item 1 of x.png would be written to x_0001.png, which is the second source. The second
    // source itself becomes x_0001_0002.png and has no conflict.
    const std::vector<fs::path> sources = {dir.path() / "x.png", dir.path() / "x_0001.png"};
    for (const fs::path& source : sources) {
        image::testing::write_png_file(source, brivanta::testing::asymmetric_pattern(5, 4));
    }
    // The bytes are kept from before the run to prove that the refused output did not touch the
    // source.
    const auto before = brivanta::testing::read_file(sources[1]);
    const auto plan = plan_batch_export(sources, options_into(dir.path(), image::ImageFormat::Png), kBatchJobLimits, 1);
    ASSERT_TRUE(plan);
    const BatchRunReport report = run_all(*plan, 2);
    EXPECT_EQ(report.items[0].outcome, BatchItemOutcomeKind::Failed);
    EXPECT_EQ(report.items[0].message.en, "Output name conflicts with a batch source; choose another name or folder");
    // One refused item does not stop the rest of the batch.
    EXPECT_EQ(report.items[1].outcome, BatchItemOutcomeKind::Saved);
    EXPECT_EQ(report.items[1].saved.path, dir.path() / "x_0001_0002.png");
    EXPECT_EQ(brivanta::testing::read_file(sources[1]), before);
}

TEST(BatchRun, RetryIndicesCancelAndTotalBudget) {
    brivanta::testing::TempDataDir dir;
    std::vector<fs::path> sources;
    for (const std::uint32_t side : {10U, 30U, 5U}) {
        sources.push_back(dir.path() / ("p" + std::to_string(side) + ".png"));
        image::testing::write_png_file(sources.back(), brivanta::testing::asymmetric_pattern(side, side));
    }
    const BatchExportOptions options = options_into(dir.path(), image::ImageFormat::Png);
    const auto plan = plan_batch_export(sources, options, kBatchJobLimits, 3);
    ASSERT_TRUE(plan);
    BatchResultSlots slots;
    slots.slots.resize(3);
    // A repeated index, a descending pair, and 3, which is one past the last of three entries. The
    // token 3 matches the plan, so the refusal comes from the indices.
    for (const std::vector<std::size_t>& bad : {std::vector<std::size_t>{2, 2}, {2, 1}, {3}}) {
        EXPECT_EQ(run_batch_items(*plan, 3, bad, {}, std::nullopt, {}, slots, 1).error().message().en,
                  "Retry indices must be ordered, unique, and in range");
    }
    const std::vector<std::size_t> all = {0, 1, 2};
    // A watermark switched on without text ends the run before any item.
    EXPECT_EQ(run_batch_items(*plan, 3, all, {}, WatermarkOptions{" ", 28, 0, 0.5F}, {}, slots, 1).error().message().en,
              "Enter text when the watermark is enabled");
    // The plan was made with token 3; token 4 stands for a state that has moved on, and the run is
    // refused as a whole.
    EXPECT_EQ(run_batch_items(*plan, 4, all, {}, std::nullopt, {}, slots, 1).error().message().en,
              "The source or options changed; wait for the current preview before saving");

    core::CancelSource cancel;
    // Cancelling before the run starts still yields a report with one result per item, not an
    // error for the run.
    ASSERT_TRUE(cancel.cancel());
    // The loop binds to a member of the temporary report, which keeps that report alive until the
    // loop ends.
    for (const BatchItemResult& item : run_all(*plan, 2, cancel).items) {
        EXPECT_EQ(item.outcome, BatchItemOutcomeKind::Cancelled);
    }

    // 100 + 900 + 25 pixels against a total of 200: the 30 × 30 image is refused and does not
    // use up the total, so the small one after it is still saved.
    BatchLimits small = kBatchJobLimits;
    small.total_decoded_pixels = 200;
    // The limit travels inside the plan, as run_batch_items takes none. Planning succeeds even
    // though the sources add up to 1025 pixels.
    const auto tight = plan_batch_export(sources, options, small, 3);
    ASSERT_TRUE(tight);
    const BatchRunReport report = run_all(*tight, 1);
    EXPECT_EQ(report.items[0].outcome, BatchItemOutcomeKind::Saved);
    EXPECT_EQ(report.items[1].outcome, BatchItemOutcomeKind::Failed);
    EXPECT_EQ(report.items[2].outcome, BatchItemOutcomeKind::Saved);
    // 100 + 25: the refused 900 pixels are not counted.
    EXPECT_EQ(report.decoded_pixels, 125u);
}

}  // namespace
}  // namespace brivanta::tools
