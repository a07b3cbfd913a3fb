/*
 * Checks the review that finds personal data in recognised text and masks it in the picture.
 * open_sensitive_review lists the matches unticked, Space or toggle_sensitive_finding ticks them,
 * and apply_sensitive_masking turns the ticked ones into an annotation and ends the recognition.
 * The mask is judged by the pixels the host receives from copy and save, and again after an undo.
 * Each test gets a fresh view with the result installed, but has to open the review itself before
 * review() can be read.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "annotation/editor/operations.hpp"
#include "capture_view/output_actions.hpp"
#include "capture_view/recognition/capture_ocr_sensitive.hpp"
#include "capture_view/recognition/ocr_layer_commands.hpp"
#include "capture_view/recognition/ocr_result_layer.hpp"
#include "view_fixture.hpp"

// The sensitive-text review over a hand-made result in the area at (10, 5), 90 × 30: line 0 is
// an e-mail address filling x 0..90, y 2..12 of the area (10 px a character); line 1 holds no
// personal data. Each line is one word, as the engines report them.
namespace brivanta::capture_view {
namespace {

using testing::RecordingHost;

ocr::OcrResult mail_and_words() {
    ocr::OcrResult result;
    result.text = "me@ex.com\nhello";
    ocr::OcrLine first;
    first.text = "me@ex.com";
    first.box = ocr::OcrBox{0, 2, 90, 10};
    ocr::OcrLine second;
    second.text = "hello";
    second.box = ocr::OcrBox{0, 18, 50, 10};
    result.lines = {first, second};
    for (std::uint64_t i = 0; i < 2; ++i) {
        const auto& line = result.lines[i];
        const auto& b = *line.box;
        const auto x0 = float(b.x), y0 = float(b.y), x1 = x0 + float(b.width), y1 = y0 + float(b.height);
        result.words.push_back({line.text, b, i, ocr::OcrQuad{{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}}, false});
        result.boxes.push_back(b);
    }
    return result;
}

ui::KeyDownEvent key(std::string name, ui::Modifiers m = {}) { return {std::move(name), "", m, false}; }

// The distinct colours of rows [top, bottom) of the image.
std::size_t colours_in_rows(const image::BgraImage& image, std::uint32_t top, std::uint32_t bottom) {
    // Packs the first three bytes of a pixel into one number and leaves out the fourth, alpha, so
    // pixels that differ only in alpha count as one colour.
    std::set<std::uint32_t> colours;
    for (std::uint32_t y = top; y < bottom; ++y) {
        for (std::uint32_t x = 0; x < image.width; ++x) {
            const auto* p = &image.pixels[(std::size_t{y} * image.width + x) * 4];
            colours.insert(std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16);
        }
    }
    return colours.size();
}

bool same_rows(const image::BgraImage& a, const image::BgraImage& b, std::uint32_t top, std::uint32_t bottom) {
    // Rows are raw bytes without padding, 90 * 4 = 360 each here, so rows 2 … 12 are bytes 720 …
    // 4320. The widths are compared first; the heights are not, so both images must have all the
    // rows up to bottom.
    const std::size_t row = std::size_t{a.width} * 4;
    return a.width == b.width &&
           std::equal(a.pixels.begin() + static_cast<std::ptrdiff_t>(top * row),
                      a.pixels.begin() + static_cast<std::ptrdiff_t>(bottom * row),
                      b.pixels.begin() + static_cast<std::ptrdiff_t>(top * row));
}

class CaptureOcrSensitive : public ::testing::Test {
protected:
    void SetUp() override {
        install_capture_ocr_result(view_, mail_and_words(), false);
        ASSERT_TRUE(view_.recognised.ocr() && view_.recognised.ocr()->shown.layer);
    }
    bool press(const ui::KeyDownEvent& event) { return handle_ocr_layer_key(view_, event, host_); }
    // Valid only while a review is open: after Escape or a completed masking there is nothing to
    // dereference.
    const ocr::SensitiveReview& review() const { return view_.recognised.ocr()->sensitive->review; }
    CaptureView view_ = testing::pattern_view(PixelRect{10, 5, 90, 30});
    RecordingHost host_;
};

TEST_F(CaptureOcrSensitive, OpeningFindsTheAddressUntickedAndTheKeysTickIt) {
    ASSERT_TRUE(open_sensitive_review(view_));
    EXPECT_EQ(view_.output.status_message(), "请检查敏感候选并逐项勾选，再确认马赛克或模糊；未勾选不处理");
    ASSERT_EQ(review().matches.size(), 1u);
    EXPECT_EQ(review().matches[0].kind, ocr::SensitiveKind::Email);
    EXPECT_EQ(review().ticked, std::vector<bool>{false});
    EXPECT_TRUE(press(key("space")));
    EXPECT_EQ(review().ticked, std::vector<bool>{true});
    // A held Space toggles once; Ctrl+A with everything ticked keeps the token.
    EXPECT_TRUE(press({"space", "", {}, true}));
    EXPECT_EQ(review().ticked, std::vector<bool>{true});
    // Compared before and after to show that a command which changes no tick leaves the review's
    // token as it was.
    const auto token = review().token;
    EXPECT_TRUE(press(key("a", {.control = true})));
    EXPECT_EQ(review().token, token);
    // Escape cancels the review only.
    EXPECT_TRUE(press(key("escape")));
    EXPECT_FALSE(view_.recognised.ocr()->sensitive);
    EXPECT_TRUE(view_.recognised.ocr());
    EXPECT_TRUE(view_.editing.editor().document.entries.empty());
}

TEST_F(CaptureOcrSensitive, AMaskFlattensIntoTheCopiedAndSavedImageAndOneUndoRestoresIt) {
    copy_current_output(view_, host_);
    ASSERT_TRUE(host_.copied);
    // A copy of the pixels, because the next copy_current_output replaces what the host holds.
    const auto original = *host_.copied;
    ASSERT_EQ(original.height, 30u);
    ASSERT_TRUE(open_sensitive_review(view_));
    // Nothing ticked: applying changes nothing.
    EXPECT_FALSE(apply_sensitive_masking(view_, annotation::Tool::Mosaic));
    EXPECT_TRUE(view_.editing.editor().document.entries.empty());
    ASSERT_TRUE(toggle_sensitive_finding(view_, 0));
    // The call returns false here just as it does with nothing ticked, so the outcome is read from
    // the entry count and the ended recognition.
    EXPECT_FALSE(apply_sensitive_masking(view_, annotation::Tool::Mosaic));
    ASSERT_EQ(view_.editing.editor().document.entries.size(), 1u);
    EXPECT_EQ(view_.editing.editor().document.entries[0].object.tool, annotation::Tool::Mosaic);
    EXPECT_FALSE(view_.recognised.ocr());
    EXPECT_EQ(view_.output.status_message(), "敏感文字区域已处理，可一次撤销");

    copy_current_output(view_, host_);
    ASSERT_TRUE(host_.copied);
    const auto masked = *host_.copied;
    // The address's rows lost their detail; the rows below it are untouched.
    EXPECT_GT(colours_in_rows(original, 2, 12), 60u);
    // A mosaic paints whole blocks in one colour, so the more than 60 colours in these ten rows
    // must fall to 24 or fewer.
    EXPECT_LE(colours_in_rows(masked, 2, 12), 24u);
    EXPECT_FALSE(same_rows(original, masked, 2, 12));
    EXPECT_TRUE(same_rows(original, masked, 16, 30));
    // A save writes the same flattened pixels.
    start_capture_save(view_, host_, false);
    ASSERT_TRUE(host_.saved);
    EXPECT_TRUE(same_rows(masked, *host_.saved, 0, 30));

    view_.editing.apply(annotation::editor_undo);
    copy_current_output(view_, host_);
    ASSERT_TRUE(host_.copied);
    EXPECT_TRUE(same_rows(original, *host_.copied, 0, 30));
}

TEST_F(CaptureOcrSensitive, AChangedDrawingCancelsTheReviewWithoutTouchingTheImage) {
    ASSERT_TRUE(open_sensitive_review(view_));
    // Ticked first, so that the refusal below comes from the changed drawing and not from having
    // nothing ticked.
    ASSERT_TRUE(toggle_sensitive_finding(view_, 0));
    view_.editing.apply(annotation::document_insert_object, annotation::AnnotationObject{});
    EXPECT_FALSE(sensitive_review_is_current(view_));
    EXPECT_FALSE(apply_sensitive_masking(view_, annotation::Tool::Blur));
    // The one entry is the object inserted above; a mask would have made it two.
    EXPECT_EQ(view_.editing.editor().document.entries.size(), 1u);
}

}  // namespace
}  // namespace brivanta::capture_view
