#include <gtest/gtest.h>

#include "annotation/text/layout.hpp"
#include "support/offscreen_qt.hpp"
#include "text/shaped_line.hpp"

namespace brivanta::annotation {
namespace {

// Shaping needs a GUI application for its font database; tests run without a display. The text
// keeps to the default face's own glyphs: Qt leaks the patterns of fallback faces it looks up
// under the offscreen platform.
class CaretStopBreaksTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testing::start_offscreen_qt(); }
};

TEST_F(CaretStopBreaksTest, KeepsBreaksOnCaretStopsAndAtTheEnd) {
    // UTF-16: a 0, the surrogates of U+20BB7 1-2, e 3, the combining acute 4, b 5; length 6.
    const text::ShapedLine shaped = text::shape_line("a\U00020BB7e\u0301b", text::Font({}));
    const text::ShapedLine* t = &shaped;
    const std::vector<BreakCandidate> candidates{
        {0, t}, {1, t}, {2, t}, {3, t}, {4, t}, {5, t}, {6, t}, {7, t}, {4, nullptr},
    };
    EXPECT_EQ(keep_caret_stop_breaks(candidates, &shaped),
              (std::vector<BreakCandidate>{{0, t}, {1, t}, {3, t}, {5, t}, {6, t}, {4, nullptr}}));
    EXPECT_EQ(keep_caret_stop_breaks(candidates, nullptr), candidates);
}

TEST_F(CaretStopBreaksTest, BreakAtTheEndOfAnEmptyTextIsKept) {
    const text::ShapedLine shaped = text::shape_line("", text::Font({}));
    const std::vector<BreakCandidate> candidates{{0, &shaped}, {1, &shaped}};
    EXPECT_EQ(keep_caret_stop_breaks(candidates, &shaped),
              (std::vector<BreakCandidate>{{0, &shaped}}));
}

} // namespace
} // namespace brivanta::annotation
