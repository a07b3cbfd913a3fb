/*
 * Covers what happens between the answer of a save dialog and the bytes on disk. The complete_*
 * functions compare the answer with the view's present state and return a status, a write target,
 * or neither; write_save_target then carries out a target. The rule linking both halves is that a
 * name the user did not see in full must not replace an existing file.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/file_text.hpp"
#include "support/temp_data_dir.hpp"
#include "toolbar/tool_save_completion.hpp"

namespace brivanta::toolbar {
namespace {

namespace fs = std::filesystem;

// The 7 is matched against the first field of the view state, so a test makes an answer stale by
// changing either side. The format sits fourth among the options.
SaveAnswer chosen(fs::path path, std::uint8_t format = 0) { return {SaveChosen{std::move(path)}, 7, {0, 0, 0, format, 0}}; }

TEST(ToolSaveCompletion, OnlyTheCurrentPreviewIsWritten) {
    const ToolViewSaveState current{7, {0, 0, 0, 3, 0}, true};
    // The number 7 still matches; the first option alone differs, 1 against 0, and that is enough
    // to refuse.
    const auto changed = complete_tool_save(chosen("/tmp/a", 3), {7, {1, 0, 0, 3, 0}, true});
    EXPECT_EQ(changed.status->en, "Options changed; wait for the current preview and save again");
    EXPECT_FALSE(changed.write);
    EXPECT_FALSE(complete_tool_save(chosen("/tmp/a", 3), {7, {0, 0, 0, 3, 0}, false}).write);
    const auto written = complete_tool_save(chosen("/tmp/a", 3), current);
    ASSERT_TRUE(written.write);
    // Format 3 turns a bare "a" into "a.webp", a name the dialog never confirmed, so replacing is
    // off. A typed ".png" is kept despite format 3, and replacing is allowed.
    EXPECT_EQ(written.write->path, fs::path("/tmp/a.webp"));
    EXPECT_FALSE(written.write->replace_allowed);
    const auto named = complete_tool_save(chosen("/tmp/a.png", 3), current);
    EXPECT_EQ(named.write->path, fs::path("/tmp/a.png"));
    EXPECT_TRUE(named.write->replace_allowed);
    EXPECT_EQ(complete_tool_save({SaveCancelled{}, 7, {0, 0, 0, 3, 0}}, current).status->en, "Save cancelled");
    const auto failed = complete_tool_save({SaveFailed{{"坏", "bad"}}, 7, {0, 0, 0, 3, 0}}, current);
    EXPECT_TRUE(failed.error);
    EXPECT_EQ(failed.status->en, "bad");
}

TEST(ToolSaveCompletion, CollageAndPdfRules) {
    const CollageSaveState view{3, {}, false, true, 3};
    EXPECT_EQ(complete_collage_save({chosen("/tmp/c", 1), 2, false}, view).status->en,
              "Sources or options changed; save after the new preview");
    // The number 3 matches and a path was chosen, but the answer's true flag still ends in a
    // cancelled save.
    EXPECT_EQ(complete_collage_save({chosen("/tmp/c", 0), 3, true}, view).status->en, "Save cancelled");
    EXPECT_EQ(complete_collage_save({{SaveChosen{"/tmp/c"}, 0, {}}, 3, false}, view).write->path, fs::path("/tmp/c.png"));
    EXPECT_FALSE(complete_pdf_save(chosen("/tmp/p.pdf"), {7, true}).write);
    // An answer for 7 arriving at a view now at 8 is dropped silently, without even a status.
    EXPECT_FALSE(complete_pdf_save(chosen("/tmp/p.pdf"), {8, false}).status);
    // Unlike the image case above, a PDF path without an extension may replace.
    EXPECT_TRUE(complete_pdf_save(chosen("/tmp/p"), {7, false}).write->replace_allowed);
}

TEST(ToolSaveCompletion, AnAddedExtensionNeverReplacesAFileOrFollowsALink) {
    testing::TempDataDir dir;
    const auto existing = dir.path() / "name.webp";
    testing::write_file(existing, "keep");
    const std::array<std::uint8_t, 3> bytes{1, 2, 3};
    const auto target = final_save_target(dir.path() / "name", 3);
    EXPECT_FALSE(write_save_target(bytes, target));
    EXPECT_EQ(testing::read_file(existing), "keep");
    // A name the dialog confirmed replaces.
    EXPECT_TRUE(write_save_target(bytes, {existing, true}));
    // "keep" is four bytes, so a size of 3 shows the old content is gone, not partly overwritten.
    EXPECT_EQ(fs::file_size(existing), 3u);
    // A link at the final name is refused even where replacing is allowed.
    const auto outside = dir.path() / "outside.png";
    testing::write_file(outside, "outside");
    fs::create_symlink(outside, dir.path() / "link.png");
    EXPECT_FALSE(write_save_target(bytes, {dir.path() / "link.png", true}));
    EXPECT_EQ(testing::read_file(outside), "outside");
    EXPECT_TRUE(write_save_target(bytes, final_save_target(dir.path() / "fresh", 1)));
    EXPECT_TRUE(fs::exists(dir.path() / "fresh.jpg"));
}

}  // namespace
}  // namespace brivanta::toolbar
