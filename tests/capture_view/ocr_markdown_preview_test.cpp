#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "capture_view/recognition/ocr_markdown_preview.hpp"
#include "capture_view/recognition/ocr_result_layer.hpp"
#include "markdown/markdown_document.hpp"
#include "support/offscreen_qt.hpp"
#include "view_fixture.hpp"

// The result panel's Markdown preview follows the recognised text and the theme: it is built in the
// background for a text with Markdown structure only, rebuilt when the theme changes, and dropped
// (with the build in flight) as soon as the result no longer belongs to the capture.
namespace brivanta::capture_view {
namespace {

constexpr char kTable[] = "| Name | Qty |\n| --- | --- |\n| Bolt | 12 |";

ocr::OcrResult result_of(std::string text) {
    ocr::OcrResult result;
    result.text = text;
    result.lines = {ocr::OcrLine{std::move(text), ocr::OcrBox{0, 0, 30, 10}, std::nullopt, false, {}}};
    return result;
}

// Builds run when the test says; each keeps its work, its continuation and whether its task lives.
struct Builds {
    struct Build {
        std::function<std::optional<markdown::MarkdownPreview>()> work;
        std::function<void(std::optional<markdown::MarkdownPreview>)> done;
        std::shared_ptr<bool> alive = std::make_shared<bool>(true);
    };
    std::vector<Build> started;
    OcrMarkdownSpawner spawner() {
        return [this](auto work, auto done) {
            started.push_back({std::move(work), std::move(done)});
            return ui::Task(started.back().alive);
        };
    }
    void finish(std::size_t i) {
        if (*started.at(i).alive) started[i].done(started[i].work());
    }
};

TEST(OcrMarkdownPreview, OnlyATextWithMarkdownStructureGetsAPreview) {
    brivanta::testing::start_offscreen_qt();
    EXPECT_FALSE(build_ocr_markdown_preview("Lumetra reads text", false));
    EXPECT_FALSE(build_ocr_markdown_preview("First line\nsecond line", false));
    const auto table = build_ocr_markdown_preview(kTable, true);
    ASSERT_TRUE(table);
    ASSERT_EQ(table->blocks.size(), 1u);
    EXPECT_EQ(table->blocks[0].kind, markdown::PreviewBlock::Kind::Table);
    EXPECT_TRUE(table->dark);
    // A text the parser refuses (over its size budget) gets none, without a message.
    EXPECT_FALSE(build_ocr_markdown_preview(std::string(markdown::kMarkdownSourceLimit + 1, '*'), false));
}

TEST(OcrMarkdownPreview, ATableResultIsShownRenderedAndRebuiltForTheOtherTheme) {
    brivanta::testing::start_offscreen_qt();
    auto view = testing::pattern_view(PixelRect{10, 5, 40, 20});
    install_capture_ocr_result(view, result_of(kTable), false);
    Builds builds;
    int redraws = 0;
    const auto redraw = [&] { ++redraws; };
    sync_ocr_markdown_preview(view, true, builds.spawner(), redraw);
    // Redrawn again before the build ends: nothing new starts.
    sync_ocr_markdown_preview(view, true, builds.spawner(), redraw);
    ASSERT_EQ(builds.started.size(), 1u);
    builds.finish(0);
    EXPECT_EQ(redraws, 1);
    const auto* light = ocr_markdown_preview_for(view, kTable);
    ASSERT_TRUE(light);
    EXPECT_FALSE(light->preview.dark);
    EXPECT_FALSE(ocr_markdown_preview_for(view, "another text"));

    // The theme changes: the preview goes and is built again in the other colours.
    sync_ocr_markdown_preview(view, false, builds.spawner(), redraw);
    EXPECT_FALSE(ocr_markdown_preview_for(view, kTable));
    ASSERT_EQ(builds.started.size(), 2u);
    builds.finish(1);
    ASSERT_TRUE(ocr_markdown_preview_for(view, kTable));
    EXPECT_TRUE(ocr_markdown_preview_for(view, kTable)->preview.dark);
}

TEST(OcrMarkdownPreview, EditingTheCaptureDropsTheWantedTextAndTheBuildInFlight) {
    brivanta::testing::start_offscreen_qt();
    auto view = testing::pattern_view(PixelRect{10, 5, 40, 20});
    install_capture_ocr_result(view, result_of(kTable), false);
    Builds builds;
    sync_ocr_markdown_preview(view, true, builds.spawner(), {});
    ASSERT_EQ(builds.started.size(), 1u);
    // The area moves: the result is stale, nothing is wanted and the build is cancelled.
    set_selection(view, PixelRect{12, 5, 40, 20});
    sync_ocr_markdown_preview(view, true, builds.spawner(), {});
    EXPECT_FALSE(view.recognised.markdown().text());
    EXPECT_FALSE(*builds.started[0].alive);
    // A build that still reported for the old text is dropped.
    EXPECT_FALSE(apply_ocr_markdown_preview(view, kTable, false, build_ocr_markdown_preview(kTable, false)));
    EXPECT_FALSE(view.recognised.markdown().preview());
    EXPECT_EQ(builds.started.size(), 1u);
}

TEST(OcrMarkdownPreview, ThePreviewIsOfTheLinesTheFilterKeeps) {
    auto view = testing::pattern_view(PixelRect{10, 5, 40, 20});
    ocr::OcrResult result;
    result.text = "# Parts\n|||\nBolt";
    result.lines = {ocr::OcrLine{"# Parts", ocr::OcrBox{0, 0, 30, 5}, std::nullopt, false, {}},
                    ocr::OcrLine{"|||", ocr::OcrBox{0, 6, 30, 5}, std::nullopt, false, {}},
                    ocr::OcrLine{"Bolt", ocr::OcrBox{0, 12, 30, 5}, std::nullopt, false, {}}};
    install_capture_ocr_result(view, std::move(result), false);
    auto& filter = view.recognised.ocr()->filter;
    const std::uint64_t noise[] = {1};
    filter.select_filter_lines({}, noise, ocr::SelectionMode::Replace);
    ASSERT_TRUE(filter.exclude_selected_lines());
    const auto wanted = wanted_ocr_markdown_input(view, true);
    ASSERT_TRUE(wanted);
    EXPECT_EQ(wanted->first, "# Parts\nBolt");
}

TEST(OcrMarkdownPreview, ATableRecognitionIsShownAsItsTableNotAsAPreview) {
    auto view = testing::pattern_view(PixelRect{10, 5, 40, 20});
    install_capture_ocr_result(view, result_of(kTable), true);
    EXPECT_FALSE(wanted_ocr_markdown_input(view, true));
    close_capture_ocr_result(view);
    EXPECT_FALSE(wanted_ocr_markdown_input(view, true));
}

}  // namespace
}  // namespace brivanta::capture_view
