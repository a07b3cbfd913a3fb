#include <gtest/gtest.h>

#include <QString>
#include <QTextLayout>

#include "annotation/text/layout.hpp"
#include "support/offscreen_qt.hpp"

namespace brivanta::annotation {
namespace {

// Shaping needs a GUI application for its font database; tests run without a display.
class CaretStopBreaksTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testing::start_offscreen_qt(); }
};

TEST_F(CaretStopBreaksTest, KeepsBreaksOnCaretStopsAndAtTheEnd) {
    // UTF-16: a 0, the emoji's surrogates 1-2, e 3, the combining acute 4, b 5; length 6.
    const QString text = QString::fromUtf8("a\U0001F600e\u0301b");
    QTextLayout shaped(text);
    const QString* t = &text;
    const std::vector<BreakCandidate> candidates{
        {0, t}, {1, t}, {2, t}, {3, t}, {4, t}, {5, t}, {6, t}, {7, t}, {4, nullptr},
    };
    EXPECT_EQ(keep_caret_stop_breaks(candidates, &shaped),
              (std::vector<BreakCandidate>{{0, t}, {1, t}, {3, t}, {5, t}, {6, t}, {4, nullptr}}));
    EXPECT_EQ(keep_caret_stop_breaks(candidates, nullptr), candidates);
}

TEST_F(CaretStopBreaksTest, BreakAtTheEndOfAnEmptyTextIsKept) {
    const QString text;
    QTextLayout shaped(text);
    const std::vector<BreakCandidate> candidates{{0, &text}, {1, &text}};
    EXPECT_EQ(keep_caret_stop_breaks(candidates, &shaped),
              (std::vector<BreakCandidate>{{0, &text}}));
}

} // namespace
} // namespace brivanta::annotation
