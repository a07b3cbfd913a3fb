/*
 * Checks that excluding recognised text lines drops them from the copied text and blanks them in
 * the copied image, and that undo restores both. The fixture installs a three-line result on a
 * patterned capture and keeps a copy of the output as the baseline. Tests then select a byte
 * range, exclude the lines it touches by key press or direct call, and compare the text, the
 * annotation document and freshly copied pixels.
 */
#include <gtest/gtest.h>

#include <string>

#include "capture_view/output_actions.hpp"
#include "capture_view/recognition/capture_ocr_filter.hpp"
#include "capture_view/recognition/ocr_layer_commands.hpp"
#include "capture_view/recognition/ocr_result_layer.hpp"
#include "view_fixture.hpp"

// The line filter over a hand-made result of three lines in the area at (10, 5), 60 × 30: line 0
// "top" at y 1..9, line 1 "mid" at y 11..19, line 2 "end" at y 21..29, each 30 px wide.
namespace brivanta::capture_view {
namespace {

using testing::RecordingHost;

ocr::OcrResult three_lines() {
    ocr::OcrResult result;
    result.text = "top\nmid\nend";
    for (std::uint32_t i = 0; i < 3; ++i) {
        ocr::OcrLine line;
        // Each line is three letters plus a newline, so line i starts at byte 4 * i: "mid" is
        // bytes 4 to 7, "end" 8 to 11.
        line.text = std::string(result.text.substr(i * 4, 3));
        line.box = ocr::OcrBox{0, 1 + 10 * i, 30, 8};
        result.lines.push_back(line);
    }
    return result;
}

ui::KeyDownEvent key(std::string name, ui::Modifiers m = {}) { return {std::move(name), "", m, false}; }

// Rows run from top up to but not including bottom, at four bytes a pixel: 60 pixels make 240
// bytes, so rows 12 to 18 are bytes 2880 to 4320. Only widths are compared, so bottom must lie
// within both images.
bool same_rows(const image::BgraImage& a, const image::BgraImage& b, std::uint32_t top, std::uint32_t bottom) {
    const std::size_t row = std::size_t{a.width} * 4;
    return a.width == b.width &&
           std::equal(a.pixels.begin() + static_cast<std::ptrdiff_t>(top * row),
                      a.pixels.begin() + static_cast<std::ptrdiff_t>(bottom * row),
                      b.pixels.begin() + static_cast<std::ptrdiff_t>(top * row));
}

class CaptureOcrFilter : public ::testing::Test {
protected:
    void SetUp() override {
        install_capture_ocr_result(view_, three_lines(), false);
        ASSERT_TRUE(view_.recognised.ocr() && view_.recognised.ocr()->shown.layer);
        copy_current_output(view_, host_);
        ASSERT_TRUE(host_.copied);
        original_ = *host_.copied;
    }
    bool press(const ui::KeyDownEvent& event) { return handle_ocr_layer_key(view_, event, host_); }
    image::BgraImage copied_image() {
        copy_current_output(view_, host_);
        return host_.copied.value_or(image::BgraImage{});
    }
    CaptureView view_ = testing::pattern_view(PixelRect{10, 5, 60, 30});
    RecordingHost host_;
    image::BgraImage original_;
};

TEST_F(CaptureOcrFilter, DeleteDropsTheSelectedLineFromTextAndImageAndCtrlZBringsBothBack) {
    set_layer_selection(*view_.recognised.ocr(), {5, 6});  // inside "mid"
    ASSERT_TRUE(press(key("delete")));
    EXPECT_EQ(view_.output.status_message(), "已排除 1 行并抹去原图文字；Ctrl+Z 撤销");
    ASSERT_EQ(view_.editing.editor().document.entries.size(), 1u);
    EXPECT_EQ(view_.editing.editor().document.entries[0].object.tool, annotation::Tool::LocalFill);
    // The erase object changed the document, yet the result must still count as current.
    EXPECT_TRUE(ocr_result_is_current(view_));
    EXPECT_EQ(layer_copy_text(*view_.recognised.ocr(), 0), "top\nend");

    // The erased line's rows changed in the copy; the lines around it did not.
    const auto erased = copied_image();
    // False could also mean differing widths; the two checks below rule that out. The ranges leave
    // rows 8 to 12 and 18 to 22 untested, around the edges of "mid".
    EXPECT_FALSE(same_rows(original_, erased, 12, 18));
    EXPECT_TRUE(same_rows(original_, erased, 0, 8));
    EXPECT_TRUE(same_rows(original_, erased, 22, 30));

    ASSERT_TRUE(press(key("z", {.control = true})));
    EXPECT_TRUE(view_.editing.editor().document.entries.empty());
    EXPECT_TRUE(ocr_result_is_current(view_));
    EXPECT_EQ(layer_copy_text(*view_.recognised.ocr(), 0), "top\nmid\nend");
    EXPECT_TRUE(same_rows(original_, copied_image(), 0, 30));
    // Nothing of the filter's is left to undo: Ctrl+Z is the capture's again.
    EXPECT_FALSE(press(key("z", {.control = true})));
}

TEST_F(CaptureOcrFilter, TwoExclusionsShareOneEraseObjectAndTwoUndosRemoveIt) {
    set_layer_selection(*view_.recognised.ocr(), {0, 2});
    ASSERT_TRUE(exclude_selected_ocr_lines(view_));
    // Offsets still count in the full text: "end" starts at byte 8 even though "top" is already
    // excluded.
    set_layer_selection(*view_.recognised.ocr(), {9, 11});
    ASSERT_TRUE(exclude_selected_ocr_lines(view_));
    ASSERT_EQ(view_.editing.editor().document.entries.size(), 1u);
    EXPECT_EQ(view_.editing.editor().document.entries[0].object.fill_geometry.regions->size(), 2u);
    // The selection copies only the kept lines it touches.
    set_layer_selection(*view_.recognised.ocr(), {0, 11});
    EXPECT_EQ(layer_copy_text(*view_.recognised.ocr(), 2), "mid");
    ASSERT_TRUE(undo_ocr_line_filter(view_));
    ASSERT_EQ(view_.editing.editor().document.entries.size(), 1u);
    // The first undo takes back only the latest exclusion, leaving one region in the shared
    // object.
    EXPECT_EQ(view_.editing.editor().document.entries[0].object.fill_geometry.regions->size(), 1u);
    ASSERT_TRUE(undo_ocr_line_filter(view_));
    EXPECT_TRUE(view_.editing.editor().document.entries.empty());
    // Without a selection Delete is not the filter's.
    clear_layer_selection(*view_.recognised.ocr());
    EXPECT_FALSE(exclude_selected_ocr_lines(view_));
}

}  // namespace
}  // namespace brivanta::capture_view
