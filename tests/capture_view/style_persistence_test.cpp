/*
 * Checks when changed tool styles and the selection finish are written to the data folder, and
 * what is kept when the write fails. A view is given a temporary folder, or a path where no folder
 * can be, and saves on an image output, a direct persist call or a cancelled capture. The results
 * are then read back from the files and compared with the view's own record of unsaved changes.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "capture_view/capture_dispatcher.hpp"
#include "capture_view/capture_output.hpp"
#include "capture_view/editor_setup.hpp"
#include "capture_view/finish_operations.hpp"
#include "capture_view/style_persistence.hpp"
#include "core/store/json_file_store.hpp"
#include "selection_finish/style.hpp"
#include "settings/selection_style_memory.hpp"
#include "support/file_text.hpp"
#include "support/temp_data_dir.hpp"
#include "view_fixture.hpp"

namespace brivanta::capture_view {
namespace {

namespace fs = std::filesystem;
using annotation::Tool;

// A view that remembers its styles in `data_dir`, with a plain stored form of tool styles.
CaptureView remembering_view(const fs::path& data_dir) {
    auto view = testing::pattern_view(PixelRect{10, 5, 30, 20});
    view.editing.set_style_data_dir(data_dir);
    // Without this record and the tool form below, the view would have neither a finish to compare
    // with nor a way to turn a tool style into JSON.
    view.editing.set_selection_style_record({selection_finish::list_selection_finish_presets(), {}, 0, false});
    // Only the width goes into the stored form, under a name made of "tool" and the enum's number.
    // A change to another style field would therefore not show in the file.
    view.editing.set_tool_preset_form({[](Tool tool) { return fmt::format("tool{}", static_cast<int>(tool)); },
                                       [](const annotation::AnnotationStyle& style) {
                                           return settings::Json{{"width", style.width}};
                                       }});
    return view;
}

// The style the editor remembers for `tool`; a new one where it remembers none yet.
annotation::AnnotationStyle held_tool_style(const CaptureView& view, Tool tool) {
    const auto& styles = view.editing.editor().tool_styles;
    const auto found = styles.find(tool);
    // Hands out a copy, so a test can edit it freely; the editor changes only once set_tool_style
    // puts it back.
    return found != styles.end() ? found->second : annotation::AnnotationStyle{};
}

// A regular file stands where the folder should be, so nothing can be created beneath it. Unlike
// taking away write permission, this also fails for a privileged user.
fs::path blocked_folder(const fs::path& parent) {
    const auto path = parent / "not-a-folder";
    brivanta::testing::write_file(path, "x");
    return path;
}

TEST(StylePersistence, AnOutputWithNothingChangedTouchesNoFile) {
    brivanta::testing::TempDataDir dir;
    // A save tried here would fail and print to stderr, as the next test shows, so empty output
    // means that none was tried.
    auto view = remembering_view(blocked_folder(dir.path()));
    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(capture_output_image(view));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(view.output.finish_save_state(), settings::kFinishSaved);
}

TEST(StylePersistence, AFailedSaveIsReportedAndTheNextOutputRetries) {
    brivanta::testing::TempDataDir dir;
    auto view = remembering_view(blocked_folder(dir.path()));
    auto arrow = held_tool_style(view, Tool::Arrow);
    arrow.width = 9;
    testing::set_tool_style(view.editing, Tool::Arrow, arrow);
    // The finish is changed as well, so both stores have something to save and both failures must
    // be reported.
    ASSERT_TRUE(set_selection_finish_color(view, 0, 0xFF204060));
    EXPECT_EQ(view.output.finish_save_state(), 0);

    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(capture_output_image(view));  // the output itself goes on
    const auto printed = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(printed.find("工具参数保存失败："), std::string::npos);
    EXPECT_NE(printed.find("选区外观保存失败："), std::string::npos);
    // The failed write leaves Arrow in the changed set, and that is what lets the next output try
    // again.
    EXPECT_EQ(view.editing.tool_presets().changed, std::set<Tool>{Tool::Arrow});
    EXPECT_EQ(view.output.finish_save_state(), 0);

    // Only the folder changes. No style is set again, so the width 9 found below must come from
    // the changes kept after the failure.
    view.editing.set_style_data_dir(dir.path());
    ASSERT_TRUE(capture_output_image(view));
    EXPECT_TRUE(view.editing.tool_presets().changed.empty());
    EXPECT_EQ(view.output.finish_save_state(), settings::kFinishSaved);
    const auto tools = core::parse_store_document(
        brivanta::testing::read_file(dir.path() / "tool-presets.json"));
    ASSERT_TRUE(tools);
    EXPECT_EQ((*tools)["tools"][fmt::format("tool{}", static_cast<int>(Tool::Arrow))]["width"], 9);
    const auto finish = settings::load_selection_style(dir.path(), selection_finish::list_selection_finish_presets());
    EXPECT_EQ(finish.current.shadow, 1);
    EXPECT_EQ(finish.current.shadow_color, 0xFF204060u);
}

TEST(StylePersistence, AToolPutBackToItsDefaultIsRemoved) {
    brivanta::testing::TempDataDir dir;
    auto view = remembering_view(dir.path());
    // Read before any change, so putting it back restores the style the editor started with.
    const auto original = held_tool_style(view, Tool::Arrow);
    auto arrow = held_tool_style(view, Tool::Arrow);
    arrow.width = 9;
    testing::set_tool_style(view.editing, Tool::Arrow, arrow);
    persist_tool_styles(view);
    const auto path = dir.path() / "tool-presets.json";
    const auto name = fmt::format("tool{}", static_cast<int>(Tool::Arrow));
    ASSERT_TRUE(core::parse_store_document(brivanta::testing::read_file(path))->at("tools").contains(name));

    testing::set_tool_style(view.editing, Tool::Arrow, original);
    persist_tool_styles(view);
    // The entry must go from the file; neither the old width 9 nor a copy of the default may stay
    // behind.
    EXPECT_FALSE(core::parse_store_document(brivanta::testing::read_file(path))->at("tools").contains(name));
}

TEST(StylePersistence, ACancelledCaptureStillSavesTheChosenStyles) {
    brivanta::testing::TempDataDir dir;
    auto view = remembering_view(dir.path());
    auto arrow = held_tool_style(view, Tool::Arrow);
    arrow.width = 7;
    testing::set_tool_style(view.editing, Tool::Arrow, arrow);
    testing::RecordingHost host;
    // Cancelling outputs no image, so the style must be saved on the closing path too.
    dispatch_capture_action(view, {CaptureActionKind::Cancel}, host);
    EXPECT_EQ(host.closed, 1);
    const auto tools = core::parse_store_document(
        brivanta::testing::read_file(dir.path() / "tool-presets.json"));
    ASSERT_TRUE(tools);
    EXPECT_EQ((*tools)["tools"][fmt::format("tool{}", static_cast<int>(Tool::Arrow))]["width"], 7);
}

}  // namespace
}  // namespace brivanta::capture_view
