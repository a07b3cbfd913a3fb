/*
 * Pins the wording of interface texts in English and Chinese, and tests the small checks that
 * compare a plan, a set of previews, a recording or a screen position with what it was made for.
 * The text functions are compared directly with fixed strings, so a changed wording has to be
 * changed here as well. The checks return a result, and the tests look at both sides of it: what
 * is accepted and which message a refusal carries. The recording test is the one that touches the
 * disk.
 */
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "image/interface_notices.hpp"
#include "support/temp_data_dir.hpp"

namespace brivanta::image {
namespace {

TEST(InterfaceNotices, TooltipsFollowTheirState) {
    EXPECT_EQ(copy_table_tooltip(true).en, "Copy the complete OCR result as a table");
    // The inline button shares the available text but has its own for the unavailable state, so
    // the two functions agree for true and differ for false.
    EXPECT_EQ(inline_copy_table_tooltip(true).en, copy_table_tooltip(true).en);
    EXPECT_NE(inline_copy_table_tooltip(false).en, copy_table_tooltip(false).en);
    EXPECT_EQ(copy_table_tooltip(false).zh, "没有识别出完整表格，或正文已修改；仍可复制原文");
    EXPECT_EQ(toolbar_drag_tooltip().en, "Drag to move the toolbar · double-click to reset");
    EXPECT_EQ(sensitive_text_tooltip().zh, "敏感文字");
    EXPECT_EQ(shortcut_tooltip(ShortcutButton::TextSelection, true).en, "Text selection · E");
    // The shortcut state has three values. With none at all, the tooltip asks for the drawing bar
    // to be closed, as it does for false on the other button below.
    EXPECT_EQ(shortcut_tooltip(ShortcutButton::TextSelection, std::nullopt).en,
              "Text selection · close drawing bar for E");
    EXPECT_EQ(shortcut_tooltip(ShortcutButton::AnnotationVisibility, false).en,
              "Show/hide annotations · close drawing bar for H");
    EXPECT_EQ(shortcut_tooltip(ShortcutButton::AnnotationVisibility, true).zh, "标注预览显隐 · H");
}

TEST(InterfaceNotices, ColourNamesAndFixedRefusals) {
    EXPECT_EQ(color_name_text("purple").en, "Purple");
    EXPECT_EQ(color_name_text("green").zh, "绿");
    // A name in capitals is not matched to its colour: it gives Black, the same as the real name
    // black, and no error.
    EXPECT_EQ(color_name_text("RED").en, "Black");
    EXPECT_EQ(color_name_text("black").en, "Black");
    EXPECT_EQ(batch_limit_error().message().en, "Batch images exceed the total pixel limit");
    EXPECT_EQ(qr_encode_error_text("data too long").en,
              "QR content exceeds encoder capacity or cannot be encoded: data too long");
}

TEST(InterfaceNotices, SplitPlansAndRefreshesCheckWhatTheyWereMadeFor) {
    // The picture is 600 × 800. The refused call asks for 800 × 600, which has the same 480,000
    // pixels and the same byte count, so only a comparison of each side can tell them apart.
    BgraImage turned;
    turned.width = 600;
    turned.height = 800;
    turned.pixels.resize(600u * 800u * 4u);
    const ImageLimits limits{32'000'000, 65'535};
    EXPECT_TRUE(check_split_source_unchanged(600, 800, limits, turned));
    const auto refused = check_split_source_unchanged(800, 600, limits, turned);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message().en, "Source dimensions changed; create a new split plan");

    // The same two previews are refused here and accepted, and handed back unchanged, when the
    // first argument is 1, so their number alone does not decide.
    const auto two_for_one = check_refreshed_previews_complete<int>(2, 2, {1, 2});
    ASSERT_FALSE(two_for_one);
    EXPECT_EQ(two_for_one.error().message().en, "Refreshed screen previews are incomplete");
    EXPECT_EQ(*check_refreshed_previews_complete<int>(1, 2, {1, 2}), (std::vector<int>{1, 2}));
    EXPECT_TRUE(check_refreshed_previews_complete<int>(7, 3, {1}));
}

TEST(InterfaceNotices, RecordingFileIdentity) {
    brivanta::testing::TempDataDir dir;
    const auto path = dir.path() / "recording.mp4";
    // The temporary stream closes the file at the end of the statement, so its identity is read
    // from a finished file.
    std::ofstream(path) << "frames";
    const auto recorded = core::read_path_identity(path);
    // There are two layers: the read can fail, and it can succeed without an identity. Both are
    // ruled out here because the calls below dereference twice.
    ASSERT_TRUE(recorded && *recorded);
    EXPECT_TRUE(check_recording_file_unchanged(**recorded, path));

    // Replaced by another file (the old one kept under another name, so its inode stays taken),
    // then by a folder, then gone.
    std::filesystem::rename(path, dir.path() / "old.mp4");
    std::ofstream(path) << "other frames";
    const std::string changed = "The recording file changed; refresh and try again";
    EXPECT_EQ(check_recording_file_unchanged(**recorded, path).error().message().en, changed);
    // The name must be free before a folder can take it. The same call later removes that folder,
    // which works because it is empty.
    std::filesystem::remove(path);
    std::filesystem::create_directory(path);
    EXPECT_EQ(check_recording_file_unchanged(**recorded, path).error().message().en, changed);
    std::filesystem::remove(path);
    // A missing file gives the same message as a replaced one, not a file system error.
    EXPECT_EQ(check_recording_file_unchanged(**recorded, path).error().message().en, changed);
}

TEST(InterfaceNotices, SurfaceScreensInDesktopCoordinates) {
    // Makes a 1920 × 1080 screen whose offset inside the surface is unsigned; the surface's own
    // origin, passed separately, is signed.
    const auto at = [](std::uint32_t left) {
        return core::Rect<std::uint32_t, std::uint32_t>{left, 0, 1920, 1080};
    };
    // 2,147,483,600 + 47 is 2,147,483,647, the largest 32-bit signed value, and is accepted; 48
    // passes it by one and gives no rectangle. Only the origin has to fit: the right edge here
    // already lies beyond that value.
    const auto last = surface_screen_rect_in_desktop(2'147'483'600, 0, at(47));
    ASSERT_TRUE(last);
    EXPECT_EQ(last->x, 2'147'483'647);
    EXPECT_FALSE(surface_screen_rect_in_desktop(2'147'483'600, 0, at(48)));
    // A negative origin is valid, and the sum must stay signed: -1920 + 0 comes out as -1920 with
    // the size unchanged.
    const auto left_of_primary = surface_screen_rect_in_desktop(-1920, 0, at(0));
    ASSERT_TRUE(left_of_primary);
    EXPECT_EQ(*left_of_primary, (core::Rect<std::int32_t, std::uint32_t>{-1920, 0, 1920, 1080}));
}

} // namespace
} // namespace brivanta::image
