// The recognised text losing the keyboard focus ends its selection drag.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pin_window/pin_ocr_blur.hpp"

namespace brivanta::pin_window {
namespace {

// Each change holds the focus path before and after, outermost element first. Only the last entry
// counts: going from root/ocr to root/ocr/find leaves the text although "ocr" is still on the
// path, and coming from the child back to it is an arrival.
TEST(PinOcrBlur, OnlyTheTextElementLeavingTheInnermostPlaceCounts) {
    struct Case {
        std::string what;
        PinOcrFocusChange change;
        bool left;
    };
    const std::vector<Case> cases{
        {"focus goes nowhere", {{"root", "ocr"}, {}}, true},
        {"focus goes to another element", {{"root", "ocr"}, {"root", "title"}}, true},
        {"focus goes to a child inside it", {{"root", "ocr"}, {"root", "ocr", "find"}}, true},
        {"focus stays", {{"root", "ocr"}, {"root", "ocr"}}, false},
        {"between two other elements", {{"root", "title"}, {"root", "menu"}}, false},
        {"from a child back to it", {{"root", "ocr", "find"}, {"root", "ocr"}}, false},
        {"focus arrives", {{}, {"root", "ocr"}}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(pin_ocr_focus_left(c.change, "ocr"), c.left) << c.what;
}

TEST(PinOcrBlur, CancellingEndsOnlyTheDragOfTheSameRecognition) {
    const auto result = std::make_shared<const ocr::OcrResult>();
    // Builds a fresh state with a drag under way: anchor at byte 2 and a range of 2 to 5. Each
    // part of the test gets its own state but shares the one result object.
    const auto dragging = [&result] {
        PinOcrState state;
        state.result().install(PinOcrResult{result, PinOcrSource::local_text, {}, std::make_shared<ocr::OcrTextLayer>()});
        state.text().set_on(true);
        state.text().start_drag(2);
        state.text().set_range(ocr::TextLayerRange{2, 5});
        return state;
    };
    PinOcrState same = dragging();
    // The result is passed by address, which tells whether the drag still belongs to the
    // recognition that lost the focus.
    EXPECT_TRUE(cancel_pin_ocr_drag(same, result.get()));
    EXPECT_FALSE(same.text().drag_anchor());
    EXPECT_FALSE(same.text().drag_capture());
    EXPECT_FALSE(same.text().range());
    EXPECT_TRUE(same.text().on()) << "the text layer stays";

    // This result is a different object, so the cancel must leave the drag and its range as they
    // were, even though both results are empty.
    const ocr::OcrResult other;
    PinOcrState later = dragging();
    EXPECT_FALSE(cancel_pin_ocr_drag(later, &other));
    EXPECT_TRUE(later.text().drag_anchor());
    EXPECT_EQ(later.text().range(), (ocr::TextLayerRange{2, 5}));

    PinOcrState idle = dragging();
    (void)idle.text().end_drag();
    // Ending the drag first leaves a range without an anchor. The cancel then reports false and
    // must not clear what the user has selected.
    EXPECT_FALSE(cancel_pin_ocr_drag(idle, result.get()));
    EXPECT_EQ(idle.text().range(), (ocr::TextLayerRange{2, 5})) << "a finished selection is not a drag";
}

}  // namespace
}  // namespace brivanta::pin_window
