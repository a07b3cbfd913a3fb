#include "toolbar/popup_placement.hpp"

#include <limits>

#include <gtest/gtest.h>

namespace brivanta::toolbar {
namespace {

TEST(PopupPlacement, BesideTheAnchorWhereThereIsRoom) {
    const float inf = std::numeric_limits<float>::infinity();
    const core::RectF screen{0, 0, 1280, 720};
    struct Case {
        const char* name;
        core::RectF anchor, area;
        float width, height;
        core::RectF want;
    };
    const Case cases[] = {
        {"right, top clamped", {100, 50, 200, 40}, screen, 312, 252, {308, 0, 312, 252}},
        {"left", {1000, 300, 200, 40}, screen, 312, 252, {680, 194, 312, 252}},
        {"neither side", {100, 0, 1000, 40}, {0, 0, 1200, 720}, 312, 252, {888, 0, 312, 252}},
        {"narrow area", {10, 10, 20, 20}, {0, 0, 200, 300}, 312, 252, {0, 0, 200, 252}},
        {"infinite width", {100, 50, 200, 40}, screen, inf, 252, {0, 0, 1280, 252}},
        {"negative width", {100, 50, 200, 40}, screen, -5, 252, {308, 0, 0, 252}},
        {"taller than the area", {100, 50, 200, 40}, {0, 10, 1280, 100}, 312, 252, {308, 10, 312, 100}},
        {"ends exactly at the right edge", {100, 300, 200, 40}, {0, 0, 620, 720}, 312, 252, {308, 194, 312, 252}},
        {"starts exactly at the left edge", {320, 300, 300, 40}, {0, 0, 700, 720}, 312, 252, {0, 194, 312, 252}},
        {"offset area", {1400, 300, 100, 40}, {1280, 100, 640, 480}, 312, 252, {1508, 194, 312, 252}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(place_popup_beside_anchor(c.anchor, c.area, c.width, c.height), c.want);
    }
}

}  // namespace
}  // namespace brivanta::toolbar
