#include "ui/frame_damage.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "support/offscreen_qt.hpp"

namespace brivanta::ui {
namespace {

constexpr int kWidth = 200, kHeight = 100;
const Bounds kWindow{{0, 0}, {kWidth, kHeight}};

Element at(Element e, Bounds bounds) {
    e.bounds = bounds;
    return e;
}

Element box(Bounds bounds) { return at(div().bg(rgb(0x3366CC)), bounds); }

Element root_of(std::vector<Element> children) {
    Element root = at(div(), kWindow);
    root.children = std::move(children);
    return root;
}

// The window pixels some rectangle touches (a pixel whose square it overlaps).
std::vector<bool> covered(const std::vector<Bounds>& rects) {
    std::vector<bool> mask(std::size_t{kWidth} * kHeight, false);
    for (const Bounds& r : rects)
        for (int y = std::max(0, static_cast<int>(std::floor(r.top()))); y < std::min(kHeight, static_cast<int>(std::ceil(r.bottom()))); ++y)
            for (int x = std::max(0, static_cast<int>(std::floor(r.left()))); x < std::min(kWidth, static_cast<int>(std::ceil(r.right()))); ++x)
                mask[static_cast<std::size_t>(y) * kWidth + static_cast<std::size_t>(x)] = true;
    return mask;
}

struct DamageCase {
    const char* name;
    std::function<Element()> before;
    std::function<Element()> after;
    Point pointer_before, pointer_after;
    // Each changed box with the pixel round it that anti-aliased edges touch, and for a shadow its
    // spread, offset, twice its blur and two pixels more.
    std::vector<Bounds> want;
};

Element canvas_in(std::optional<std::uint64_t> key, Bounds extent, std::vector<Bounds> changes = {}) {
    Element c = at(canvas([](const Bounds&, Painter&) {}), kWindow);
    if (key) c = std::move(c).painted_within(*key, extent);
    return std::move(c).changed_only(std::move(changes));
}

const std::vector<DamageCase>& damage_cases() {
    static const std::vector<DamageCase> cases = {
        {"an unchanged tree changes nothing",
         [] { return root_of({box({{10, 20}, {30, 40}})}); },
         [] { return root_of({box({{10, 20}, {30, 40}})}); }, {}, {}, {}},
        {"a moved box changes where it was and where it is",
         [] { return root_of({box({{10, 20}, {30, 40}})}); },
         [] { return root_of({box({{50, 25}, {30, 40}})}); }, {}, {},
         {{{9, 19}, {32, 42}}, {{49, 24}, {32, 42}}}},
        {"a box that paints nothing changes nothing when it moves",
         [] { return root_of({at(div().child(box({{12, 14}, {6, 8}})), {{10, 10}, {50, 50}})}); },
         [] { return root_of({at(div().child(box({{12, 14}, {6, 8}})), {{20, 30}, {50, 50}})}); }, {}, {},
         {}},
        {"the hover background follows the pointer from one box to the other",
         [] {
             return root_of({at(div().hover_bg(rgb(0xFF0000)), {{10, 10}, {20, 20}}),
                             at(div().hover_bg(rgb(0xFF0000)), {{100, 10}, {20, 30}}), box({{150, 60}, {10, 10}})});
         },
         [] {
             return root_of({at(div().hover_bg(rgb(0xFF0000)), {{10, 10}, {20, 20}}),
                             at(div().hover_bg(rgb(0xFF0000)), {{100, 10}, {20, 30}}), box({{150, 60}, {10, 10}})});
         },
         {15, 15}, {105, 35}, {{{9, 9}, {22, 22}}, {{99, 9}, {22, 32}}}},
        {"a clipped child changes only inside its clip",
         [] { return root_of({at(div().overflow_hidden().child(box({{40, 40}, {30, 30}})), {{0, 0}, {50, 50}})}); },
         [] { return root_of({at(div().overflow_hidden().child(box({{30, 42}, {30, 30}})), {{0, 0}, {50, 50}})}); },
         {}, {}, {{{39, 39}, {11, 11}}, {{29, 41}, {21, 9}}}},
        {"a canvas with the same key and extent tells its own changes",
         [] { return root_of({canvas_in(7, kWindow)}); },
         [] { return root_of({canvas_in(7, kWindow, {{{5, 6}, {7, 8}}, {{150, 70}, {3, 4}}})}); }, {}, {},
         {{{4, 5}, {9, 10}}, {{149, 69}, {5, 6}}}},
        {"a canvas whose key changed repaints both its extents",
         [] { return root_of({canvas_in(7, {{10, 10}, {50, 40}})}); },
         [] { return root_of({canvas_in(8, {{120, 15}, {30, 20}})}); }, {}, {},
         {{{9, 9}, {52, 42}}, {{119, 14}, {32, 22}}}},
        {"a canvas that names its parts repaints both frames' parts, not their extents, when its key changes",
         [] {
             return root_of({at(canvas([](const Bounds&, Painter&) {}), kWindow)
                                 .painted_within(3, {{10, 10}, {120, 70}})
                                 .painted_parts({{{10, 10}, {120, 6}}, {{10, 74}, {120, 6}}})});
         },
         [] {
             return root_of({at(canvas([](const Bounds&, Painter&) {}), kWindow)
                                 .painted_within(4, {{13, 12}, {120, 70}})
                                 .painted_parts({{{13, 12}, {5, 70}}})});
         },
         {}, {}, {{{9, 9}, {122, 8}}, {{9, 73}, {122, 8}}, {{12, 11}, {7, 72}}}},
        {"a canvas that paints inside its bounds repaints them when its key changes",
         [] { return root_of({at(canvas([](const Bounds&, Painter&) {}).painted_inside(1), {{30, 40}, {16, 12}})}); },
         [] { return root_of({at(canvas([](const Bounds&, Painter&) {}).painted_inside(2), {{30, 40}, {16, 12}})}); },
         {}, {}, {{{29, 39}, {18, 14}}}},
        {"a canvas without a key repaints all it is seen through",
         [] { return root_of({at(div().overflow_hidden().child(canvas_in(std::nullopt, {})), {{20, 10}, {80, 60}})}); },
         [] { return root_of({at(div().overflow_hidden().child(canvas_in(std::nullopt, {})), {{20, 10}, {80, 60}})}); },
         {}, {}, {{{20, 10}, {80, 60}}}},
        {"a fade laid over a box repaints its children beyond it",
         [] { return root_of({at(div().child(box({{100, 50}, {10, 12}})), {{0, 0}, {20, 20}})}); },
         [] { return root_of({at(div().opacity(0.5f).child(box({{100, 50}, {10, 12}})), {{0, 0}, {20, 20}})}); }, {}, {},
         {{{99, 49}, {12, 14}}}},
        {"an element that comes or goes changes its box",
         [] { return root_of({box({{10, 20}, {30, 40}}), box({{60, 5}, {5, 7}})}); },
         [] { return root_of({box({{10, 20}, {30, 40}}), at(div(), kWindow), box({{150, 80}, {9, 3}})}); }, {}, {},
         {{{59, 4}, {7, 9}}, {{149, 79}, {11, 5}}}},
        {"a shadow widens the change past the box",
         [] { return root_of({at(div().bg(rgb(0x222222)).shadow({rgba(0x00000080), {3, 0}, 0, 1}), {{50, 40}, {20, 10}})}); },
         [] { return root_of({at(div().bg(rgb(0x222222)).shadow({rgba(0x00000080), {3, 0}, 0, 1}), {{51, 40}, {20, 10}})}); },
         {}, {}, {{{43, 33}, {34, 24}}, {{44, 33}, {34, 24}}}},
        {"a text that changes repaints its box",
         [] { return root_of({at(text("ab"), {{10, 10}, {120, 40}})}); },
         [] { return root_of({at(text("abc"), {{10, 10}, {120, 40}})}); }, {}, {}, {{{7, 7}, {126, 46}}}},
    };
    return cases;
}

TEST(FrameDamage, ChangesOfTwoFrames) {
    testing::start_offscreen_qt();
    for (const DamageCase& c : damage_cases()) {
        SCOPED_TRACE(c.name);
        const Element before = c.before(), after = c.after();
        const auto damage = frame_damage({&before, nullptr, c.pointer_before, true}, {&after, nullptr, c.pointer_after, true},
                                         kWindow);
        const auto got = covered(damage), want = covered(c.want);
        std::size_t wrong = 0;
        for (std::size_t i = 0; i < got.size(); ++i) wrong += got[i] != want[i];
        EXPECT_EQ(wrong, 0u);
    }
}

// A tooltip lies over every clip: what it covers in either frame changes.
TEST(FrameDamage, TooltipsOfBothFrames) {
    const Element root = root_of({box({{10, 20}, {30, 40}})});
    const Element before_tip = box({{100, 60}, {40, 12}}), after_tip = box({{104, 66}, {40, 12}});
    const auto damage = frame_damage({&root, &before_tip, {}, false}, {&root, &after_tip, {}, false}, kWindow);
    EXPECT_EQ(covered(damage), covered({{{99, 59}, {42, 14}}, {{103, 65}, {42, 14}}}));
}

}  // namespace
}  // namespace brivanta::ui
