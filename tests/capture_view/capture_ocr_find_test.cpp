#include <gtest/gtest.h>

#include <string>

#include "annotation/document.hpp"
#include "annotation/editor/operations.hpp"
#include "capture_view/editor_setup.hpp"
#include "capture_view/recognition/capture_ocr_find.hpp"
#include "capture_view/recognition/ocr_layer_commands.hpp"
#include "capture_view/recognition/ocr_result_layer.hpp"
#include "view_fixture.hpp"

// Find and marks on the capture window's text layer over a hand-made result. The area starts at
// (10, 5) of the canvas; line 0 "ab cd ab" has its box at x 0..80 (10 px a grapheme), line 1
// "xab" at x 0..30 one line below, so "ab" occurs three times: bytes 0, 6 and 10.
namespace brivanta::capture_view {
namespace {

using testing::RecordingHost;

ocr::OcrResult three_matches() {
    ocr::OcrResult result;
    result.text = "ab cd ab\nxab";
    ocr::OcrLine first;
    first.text = "ab cd ab";
    first.box = ocr::OcrBox{0, 2, 80, 10};
    ocr::OcrLine second;
    second.text = "xab";
    second.box = ocr::OcrBox{0, 20, 30, 10};
    result.lines = {first, second};
    return result;
}

ui::KeyDownEvent key(std::string name, ui::Modifiers m = {}, std::string text = {}) {
    return {std::move(name), std::move(text), m, false};
}
ui::KeyDownEvent typed(std::string text) { return key(text, {}, text); }

class CaptureOcrFind : public ::testing::Test {
protected:
    void SetUp() override {
        install_capture_ocr_result(view_, three_matches(), false);
        ASSERT_TRUE(view_.recognised.ocr() && view_.recognised.ocr()->shown.layer);
    }
    bool press(const ui::KeyDownEvent& event) { return handle_ocr_layer_key(view_, event, host_); }
    void search(const std::string& query) {
        ASSERT_TRUE(press(key("f", {.control = true})));
        for (const char c : query) ASSERT_TRUE(press(typed(std::string(1, c))));
    }
    // The current match's first quad's left edge, in area pixels.
    float current_left() const {
        const auto quads = capture_find_current_quads(view_);
        return quads && !quads->empty() ? quads->front()[0].x : -1;
    }
    CaptureView view_ = testing::pattern_view(PixelRect{10, 5, 90, 30});
    RecordingHost host_;
};

TEST_F(CaptureOcrFind, F3AndShiftF3StepThroughTheMatchesAndWrapAround) {
    search("ab");
    ASSERT_TRUE(view_.recognised.ocr()->find);
    EXPECT_EQ(view_.recognised.ocr()->find->query, "ab");
    EXPECT_EQ(capture_find_status(view_).total, 3u);
    // The query lands on the first match; every step locates the new current one on the image.
    struct Step {
        ui::KeyDownEvent key;
        std::uint64_t number;
        float left;
    } steps[] = {{key("f3"), 2, 60},
                 {key("f3"), 3, 10},
                 {key("f3"), 1, 0},
                 {key("f3", {.shift = true}), 3, 10},
                 {key("enter", {.shift = true}), 2, 60},
                 {{"f3", "", {}, true}, 3, 10}};  // F3 repeats while held
    EXPECT_EQ(capture_find_status(view_).current_number, 1u);
    for (const auto& s : steps) {
        SCOPED_TRACE(s.number);
        EXPECT_TRUE(press(s.key));
        EXPECT_EQ(capture_find_status(view_).current_number, s.number);
        EXPECT_FLOAT_EQ(current_left(), s.left);
    }
}

TEST_F(CaptureOcrFind, TheQueryFieldTakesTypedKeysAndEscapeClosesOnlyTheBar) {
    set_layer_selection(*view_.recognised.ocr(), {0, 2});
    search("cx");
    // "c" and "x" went into the query, not to the layer: nothing was marked.
    EXPECT_TRUE(view_.editing.editor().document.entries.empty());
    EXPECT_EQ(capture_find_status(view_).total, 0u);
    EXPECT_TRUE(press(key("backspace")));
    EXPECT_EQ(view_.recognised.ocr()->find->query, "c");
    EXPECT_EQ(capture_find_status(view_).total, 1u);
    EXPECT_TRUE(press(key("escape")));
    EXPECT_FALSE(view_.recognised.ocr()->find);
    EXPECT_TRUE(view_.recognised.ocr());
    // Without a bar F3 and Enter are not the find's.
    EXPECT_FALSE(handle_capture_find_key(view_, key("f3"), host_));
    EXPECT_FALSE(handle_capture_find_key(view_, key("enter"), host_));
}

TEST_F(CaptureOcrFind, MarkAllIsOneUndoStepAndTheResultStaysOverItsMarksAndTheirUndo) {
    search("ab");
    perform_capture_find_action(view_, ocr::FindAction::MarkAll, host_);
    // The marks changed the drawing the bar was opened on: the bar closes, the result stays.
    EXPECT_FALSE(view_.recognised.ocr()->find);
    ASSERT_TRUE(view_.recognised.ocr());
    const auto& entries = view_.editing.editor().document.entries;
    ASSERT_FALSE(entries.empty());
    for (const auto& entry : entries) EXPECT_EQ(entry.object.style.color, 0xFFD54Fu);
    view_.editing.apply(annotation::editor_undo);
    EXPECT_TRUE(view_.editing.editor().document.entries.empty());
    EXPECT_TRUE(ocr_result_is_current(view_));
    view_.editing.apply(annotation::editor_undo);  // nothing more to undo
    EXPECT_TRUE(ocr_result_is_current(view_));
}

TEST_F(CaptureOcrFind, SelectTakesTheCurrentMatchAsTheLayerSelection) {
    search("ab");
    press(key("f3"));
    perform_capture_find_action(view_, ocr::FindAction::Select, host_);
    ASSERT_TRUE(view_.recognised.ocr()->selection.range());
    EXPECT_EQ(*view_.recognised.ocr()->selection.range(), (ocr::TextLayerRange{6, 8}));
    EXPECT_FALSE(capture_find_status(view_).has_current);
    EXPECT_FALSE(view_.recognised.ocr()->find->query_focused);
}

TEST_F(CaptureOcrFind, MarkKeysMarkTheSelectionInTheirKindAndColour) {
    auto style = view_.editing.editor().working_style;
    style.color = 0x378DE5;
    testing::set_working_style(view_.editing, style);
    struct Case {
        std::string key;
        std::uint32_t colour;
    } cases[] = {{"h", 0xFFD54F}, {"u", 0x378DE5}, {"d", 0x378DE5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        set_layer_selection(*view_.recognised.ocr(), {3, 5});  // "cd"
        const auto before = view_.editing.editor().document.entries.size();
        EXPECT_TRUE(press(key(c.key)));
        ASSERT_EQ(view_.editing.editor().document.entries.size(), before + 1);
        EXPECT_EQ(view_.editing.editor().document.entries.back().object.style.color, c.colour);
        EXPECT_TRUE(ocr_result_is_current(view_));
    }
    for (int i = 0; i < 3; ++i) view_.editing.apply(annotation::editor_undo);
    EXPECT_TRUE(view_.editing.editor().document.entries.empty());
    EXPECT_TRUE(ocr_result_is_current(view_));
    // A drawing of the user's own outdates the result.
    view_.editing.apply(annotation::document_insert_object, view_.editing.editor().document.entries.empty()
                                                                  ? annotation::AnnotationObject{}
                                                                  : view_.editing.editor().document.entries.front().object);
    EXPECT_FALSE(ocr_result_is_current(view_));
}

}  // namespace
}  // namespace brivanta::capture_view
