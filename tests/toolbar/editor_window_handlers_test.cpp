/*
 * Checks three small handlers of the editor window: choosing a recording delay, releasing the
 * space key, and painting the corner marker. They share no state; the tests watch them through
 * logging callbacks, a caller-owned flag and the pixels of an offscreen image.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "support/offscreen_qt.hpp"
#include "toolbar/editor_window_handlers.hpp"

namespace brivanta::toolbar {
namespace {

TEST(EditorWindowHandlers, ADelayChoiceSavesEvenWhenUnchanged) {
    std::vector<std::string> log;
    const RecordingDelayHost host{[&](std::uint32_t s) { log.push_back("set " + std::to_string(s)); },
                                  [&] { log.push_back("save"); }, [&] { log.push_back("close"); },
                                  [&] { log.push_back("render"); }};
    // The same choice made twice must run all four callbacks twice, in the order set, save, close,
    // render.
    choose_recording_delay(3, host);
    choose_recording_delay(3, host);
    choose_recording_delay(4, host);  // not offered
    EXPECT_EQ(log, (std::vector<std::string>{"set 3", "save", "close", "render", "set 3", "save", "close", "render"}));
}

TEST(EditorWindowHandlers, SpaceReleaseOnlyAfterSpaceHeld) {
    bool held = false;
    EXPECT_FALSE(release_space({"space", {}}, held));
    held = true;
    // Releasing another key must leave the flag set, or the space release on the next line would
    // return false.
    EXPECT_FALSE(release_space({"a", {}}, held));
    EXPECT_TRUE(release_space({"space", {}}, held));
    EXPECT_FALSE(held);
}

// Black at half opacity over white gives about 255 × 0.5 = 127; the tolerance of 2 allows for
// rounding.
TEST(EditorWindowHandlers, CornerMarkerIsAHalfOpaqueTriangle) {
    testing::start_offscreen_qt();
    QImage image(20, 20, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        // The inner scope ends the painter before the image's pixels are read.
        QPainter qp(&image);
        ui::PaintCache cache;
        ui::Painter painter(qp, cache);
        paint_corner_marker({{8, 8}, {10, 10}}, 0x000000, painter);
    }
    EXPECT_NEAR(qRed(image.pixel(11, 11)), 127, 2);  // inside, by the right angle at (12, 12)
    EXPECT_EQ(image.pixel(8, 8) & 0xFFFFFF, 0xFFFFFFu);  // the other corner of the box stays
    EXPECT_EQ(image.pixel(14, 14) & 0xFFFFFF, 0xFFFFFFu);
}

}  // namespace
}  // namespace brivanta::toolbar
